// The answer image: the used part of the position store's area, exactly as
// the answer file holds it. Here are its length, the checks a loaded image
// must pass before the graph may use it, and the fresh store built from the
// level when there is no file. Nothing here touches a file.
#ifndef TESS_GRAPH_ANSWERS_HPP
#define TESS_GRAPH_ANSWERS_HPP

#include <cstddef>

#include "graph/posstore.hpp"
#include "rules/board.hpp"

namespace tess {

// 8192 + (m + 1) x recbytes for the highest used slot m; 0 when no slot is used.
std::size_t answerlength(const PosStore& s);

// True when an image of `length` bytes read into the area may be used: its
// length is exactly answerlength (so not empty and not longer than the area),
// slot 0 is used, every used record lies inside the area, and every used
// record's parent and every non-zero target of its 20 links name used slots.
bool validanswers(const PosStore& s, std::size_t length);

// Position 0 built from the level text of b: the slotmap cleared, the level
// decoded, its pieces lettered canonically and stored in slot 0 with moves 0,
// parent 0, won 0 and no links. Takes the geometry from b's measured size.
void freshstore(PosStore& s, Board& b);

}  // namespace tess

#endif
