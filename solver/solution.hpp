// What the solver does with a solution: records it in the position store
// exactly as the explorer would have recorded those moves played from
// position 0, writes it in the status panel's notation, and spells it as
// the keys that play it in the explorer through a pipe.
#ifndef TESS_SOLVER_SOLUTION_HPP
#define TESS_SOLVER_SOLUTION_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "graph/posstore.hpp"
#include "graph/walks.hpp"
#include "rules/board.hpp"
#include "solver/search.hpp"

namespace tess {

enum class RecordFailure {
    none,
    storefull,  // no room for a new position
    linksfull,  // the position has 20 links and the move needs a new one
    gameup,     // no free slot although the store was not full
    replay,     // the rules did not play the move as the search found it
};

struct RecordReport {
    int recorded = 0;  // moves recorded, from the first on
    RecordFailure failure = RecordFailure::none;
    std::int32_t failedat = 0;  // the position the first unrecorded move starts from
    std::int32_t lastpos = 0;   // the position the last recorded move reached
};

// Plays the moves from position 0 of the store with the rules and records
// each drop through recordmove, as the command loop does. Recording stops
// at the first move that finds no room; the moves after it start from a
// position the store does not have.
RecordReport recordsolution(PosStore& store, Walks& walks, Board& work, const std::vector<SolutionMove>& moves);

// "(B3)-(D3)": the pick-up cell and the cursor cell at the drop.
std::string movenotation(const SolutionMove& m);

// The key bytes that play the moves in the explorer from position 0 with the
// cursor on column 0, row 0: cursor keys to each pick-up cell, Enter, the
// pushes, Enter unless the last push dropped by itself; Escape at the end.
// Extended keys are the byte 224 followed by their code.
std::string solutionkeys(const std::vector<SolutionMove>& moves);

}  // namespace tess

#endif
