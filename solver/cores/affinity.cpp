// The cores of the scheduler's affinity mask: a process started under
// taskset or in a container limited to a few cores counts only those.
#include <sched.h>

#include <algorithm>
#include <thread>

#include "solver/crew.hpp"

namespace tess {

int corecount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

}  // namespace tess
