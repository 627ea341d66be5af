// The table a hint reads: NAME.TAB beside the level's answer file, opened
// and checked against the level's start; where there is none and the level
// is small, made first with the solver's search and written there for the
// next time. tessolve --hint and tessex --hints take their tables so, and
// say alike what became of them.
#ifndef TESS_SOLVER_HINTTABLE_HPP
#define TESS_SOLVER_HINTTABLE_HPP

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/tablefile.hpp"
#include "graph/leveltable.hpp"
#include "rules/board.hpp"
#include "solver/search.hpp"
#include "solver/solverun.hpp"

namespace tess {

// The most positions a hint makes a missing table of by itself: a search
// and its graph that take a few seconds.
constexpr std::int64_t hinttablepositions = 1'000'000;

enum class HintTableState {
    ready,    // `table` holds the level's table, read or just made
    none,     // there is no table and none was made: the level is larger, or a bound stopped the search
    refused,  // there is a file that may not be used: damaged, another level's, or not to be read
    failed,   // the search that was to make it failed: its disk or its memory
};

// The table and the bytes under it: the mapped file, or a table made here.
struct HintTable {
    MappedFile file;
    std::vector<std::uint8_t> made;
    LevelTable table;
};

struct HintTableReport {
    HintTableState state = HintTableState::ready;
    std::string path;     // NAME.TAB
    std::string problem;  // for every state but ready: what is wrong, with what to run
    // Where a table was made and kept: "made PATH: N positions", or that it
    // could not be written and serves this run alone.
    std::string made;
};

// Where the hint's table comes from and how a missing one is searched for.
struct HintTableRequest {
    std::string answerstem;  // the level's path without its extension
    std::string name;        // the level as the user named it, for "tessolve --table NAME"
    // The search that makes a missing table, its positions bounded by
    // hinttablepositions as well.
    SearchOptions search;
    LimitSources sources;
    bool positionsgiven = false;  // the bound on the positions is the user's own
    // Called as a missing table's search begins; may be empty.
    std::function<void()> making;
    // A table made here is written beside the level, for the next time;
    // false: it serves this run alone.
    bool keep = true;
    // A table that is there is read whole rather than mapped: for a run as
    // long as a session, which another program cutting the file must not end.
    bool readwhole = false;
};

// Opens the level's table for the start (position 0 as freshstore builds
// it), or makes it where there is none; t must stay where it is while the
// table is used. A file that is there is never replaced.
HintTableReport openhinttable(HintTable& t, const HintTableRequest& r, const Board& start);

// What tessolve --table makes the table with, for the hint's words too: why
// a search that stopped at a limit made no table.
std::string tablelimitreason(const SearchResult& r, const SearchOptions& options, const LimitSources& sources);

}  // namespace tess

#endif
