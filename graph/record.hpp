// Recording a move at the drop: the canonical board is looked up among the
// stored positions, and the move either comes back to where it began, joins
// a known position (with a link and a shorter path where it makes one), is
// stored as a new position, or is given up for want of room. The command
// loop and the solver record their moves through this one routine.
#ifndef TESS_GRAPH_RECORD_HPP
#define TESS_GRAPH_RECORD_HPP

#include <cstdint>

#include "graph/posstore.hpp"
#include "graph/walks.hpp"
#include "rules/board.hpp"

namespace tess {

enum class DropOutcome {
    samepos,  // the board is the current position's: nothing recorded
    known,    // reached a stored position
    stored,   // stored as a new position
    givenup,  // no room: the store is full, or the position has 20 links
    gameup,   // no free slot although the store was not full
};

struct DropResult {
    DropOutcome outcome;
    std::int32_t pos;  // the position reached (known, stored), else curpos
};

// b holds the canonical board of the move m from curpos; won is true when the
// move won. A shorter path to a known position is walked on with w.
DropResult recordmove(PosStore& s, Walks& w, const Board& b, std::int32_t curpos, const Move& m, bool won);

}  // namespace tess

#endif
