// The stored positions of an answer file as the viewer draws them: a board
// of the rules (cellwords with floor classes and the slider flag) turned into
// the viewer's cell words, the won position of the shortest known solution,
// and the way to a position from the start along the parents.
#ifndef TESS_PICTURE_POSITIONS_HPP
#define TESS_PICTURE_POSITIONS_HPP

#include <cstdint>
#include <vector>

#include "graph/posstore.hpp"
#include "picture/loading.hpp"
#include "rules/board.hpp"

namespace tess::viewer {

// The viewer's word for one cell of a stored board. An empty cell shows its
// floor as the level text would have given it; a piece or tile standing on
// any floor is drawn as itself, slider bit included, the floor left out; a
// fixed ankh is the wall it is drawn as. Crumbled floor, opened gates and
// used-up pluses and barriers need nothing of their own: the rules have
// already made them wall or empty floor.
std::uint16_t viewerword(tess::cellword c);

// Fills lv with the measured area of b, as copyleveltoboard fills it from a
// level text: every word 32 first, cell (x, y) of b at board[x + 1][y + 1],
// x and y the measured size, and the last fixed ankh in row order as the ankh
// place (none when the ankhs have all turned to walls).
void boardfromposition(Level& lv, const tess::Board& b);

// The won position with the smallest moves, the lowest number on a tie; -1
// when the store holds none.
std::int32_t bestwon(const tess::PosStore& s);

// The positions from 0 to n, each the parent of the next. Empty when the
// parents lead round in a loop instead of back to 0, which only a damaged
// file can hold.
std::vector<std::int32_t> pathto(const tess::PosStore& s, std::int32_t n);

}  // namespace tess::viewer

#endif
