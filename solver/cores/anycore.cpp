// The cores where the system has no affinity mask to ask: as many as the
// standard library reports, at least one.
#include <algorithm>
#include <thread>

#include "solver/crew.hpp"

namespace tess {

int corecount() { return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u)); }

}  // namespace tess
