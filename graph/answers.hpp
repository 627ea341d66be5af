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
// the used slots are 0 to the highest, each record lies inside the area and
// its header is one the programs write (headerholds in answers.cpp: links
// without gaps to used slots, a parent that links to the record and has
// fewer moves, position 0 at 0 moves and not won, a won position without
// links), and the parents lead back to position 0 (parentsreachzero). What
// the level's rules say of the boards and moves is followsrules'
// (answerrules.hpp).
bool validanswers(const PosStore& s, std::size_t length);

// True when following parents from every used slot ends at position 0 and
// position 0 is its own parent: no chain of parents loops or stops at a slot
// not in use. Linear in the slots, with two bits of scratch per slot.
bool parentsreachzero(const PosStore& s);

// True when position 0 of the store holds, cell for cell as storeboard keeps
// them, the start that freshstore builds from the level text of b. Runs
// parselevel and relabelpieces on b, so that b's board and gate groups are
// then those of that start.
bool startmatches(const PosStore& s, Board& b);

// Position 0 built from the level text of b: the slotmap cleared, the level
// decoded, its pieces lettered canonically and stored in slot 0 with moves 0,
// parent 0, won 0 and no links. Takes the geometry from b's measured size.
void freshstore(PosStore& s, Board& b);

}  // namespace tess

#endif
