// One hash of a run of bytes, for the tables that find boards by their
// cells: the position store's index and the solver's table of seen boards.
#ifndef TESS_RULES_CELLHASH_HPP
#define TESS_RULES_CELLHASH_HPP

#include <cstddef>
#include <cstdint>

namespace tess {

std::uint64_t hashbytes(const std::uint8_t* p, std::size_t length);

}  // namespace tess

#endif
