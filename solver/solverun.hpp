// One solving run as every front end makes it, between reading the level
// and its answer file and writing the answer file again: the checks that
// leave nothing to solve, and the lines that say how the search went and
// what the answer file could not take. tessolve reads and writes the files
// on disk around these; the web edition's worker is handed the bytes of
// both and gives the new answer file's bytes back. Both say the same.
#ifndef TESS_SOLVER_SOLVERUN_HPP
#define TESS_SOLVER_SOLVERUN_HPP

#include <string>
#include <string_view>

#include "graph/posstore.hpp"
#include "rules/board.hpp"
#include "solver/search.hpp"
#include "solver/solution.hpp"

namespace tess {

// Why the level just measured in b (measurelevel) cannot be searched: its
// grid does not fit the board, or has no row; empty when it can. The level
// is named by levelpath; the refusal reads "PATH: REASON".
std::string levelrefusal(const Board& b, std::string_view levelpath);

// Why the start, position 0 loaded into b, leaves nothing to solve: there
// is no "@" piece, or only a slider one, which never wins; empty when there
// is one that may win.
std::string startrefusal(const Board& b, std::string_view levelpath);

// What the lines after a limit name as the source of each bound, in the
// brackets after it.
struct LimitSources {
    // The bound given on the positions ("--max-positions"); empty when none
    // was given, and the search numbers as many as it can.
    std::string positions;
    // Where the memory bound came from ("--max-memory").
    std::string memory;
};

// The lines after a search, each ended by a line feed: "Solution: N moves",
// the moves in the panel's notation and the positions explored; or what
// ended it without one, and after a limit how far the search was complete
// and which bound of `options` stopped it.
std::string outcometext(const SearchResult& result, const SearchOptions& options, const LimitSources& sources);

// The first line of outcometext without its line feed, for a front end
// that says only that: "Position limit reached: 20 positions explored."
std::string outcomeline(const SearchResult& result);

// What the position store could not take of a solution that recordsolution
// recorded, or that its last board was there already without a win; empty
// when every move went in as a win.
std::string recordingtext(const PosStore& store, const RecordReport& report, const SearchResult& result);

// What storeexplored stored of the search and what it left out.
std::string storedtext(const StoreReport& report);

}  // namespace tess

#endif
