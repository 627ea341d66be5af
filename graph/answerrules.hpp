// The answer image held against the level's rules. The checks of answers.hpp
// say that the graph hangs together; these say that it is a graph of this
// level as the explorer and the solver record one: every board is a board
// the rules can bring about, every link is a move of the rules, and every
// won flag the outcome of such a move.
#ifndef TESS_GRAPH_ANSWERRULES_HPP
#define TESS_GRAPH_ANSWERRULES_HPP

#include "graph/posstore.hpp"
#include "rules/board.hpp"

namespace tess {

// True when, in a store that passes validanswers and whose position 0 is
// the start held in `start` (as startmatches leaves its board: decoded,
// lettered, gate groups numbered):
// - every other board fits the start cell by cell (startcells.hpp), and no
//   two used records hold the same cells;
// - every link is a move that the rules make from the board that holds it,
//   as the command loop makes it (picked up at the link's from-cell, the
//   cursor on its to-cell at the drop) and as the drop stores its board,
//   lettered anew with the gates opened;
// - every position's won flag is the outcome of one of the moves linked to
//   it: the move that stored a position is linked from the position it
//   came from, and its won flag is that move's.
// Since every position's parent links to it, each board is so a move from
// its parent's, and by induction from position 0 every board is one the
// rules reach from the start. A position whose move search passes its bound
// (maxmovebytes) cannot be refuted and is taken as it is.
bool followsrules(const PosStore& s, const Board& start);

}  // namespace tess

#endif
