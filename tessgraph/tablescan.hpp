// What tessgraph reads from the level's table beyond the figures in its
// header: every record once, the positions counted by their moves from the
// start and to a win (the cells of the heat map) and held against the
// figures the table carries; and the table's word on each stored position
// of the answer file, for the colours of the pictures and the page.
#ifndef TESS_TESSGRAPH_TABLESCAN_HPP
#define TESS_TESSGRAPH_TABLESCAN_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "graph/leveltable.hpp"
#include "graph/posstore.hpp"
#include "rules/board.hpp"
#include "tessgraph/storegraph.hpp"

namespace tess {

// The positions with one count of moves from the start and one to a win
// (nowinmoves: dead).
struct HeatCell {
    std::uint32_t depth = 0;
    std::uint32_t towin = nowinmoves;
    std::int64_t count = 0;
};

struct TableScan {
    std::vector<HeatCell> cells;  // ascending by depth, then by towin, the dead last
    std::uint32_t maxdepth = 0;
    std::int64_t maxtowin = -1;  // -1: no position reaches a win
};

// Reads every record of a table checked whole (checkwholetable); false,
// with why, where the records do not add up to the table's own figures.
bool scantable(const LevelTable& t, TableScan& s, std::string& why);

// The table's entry of each stored position of g, by position index:
// `start` the level's start, boards loaded from s over a copy of it. The
// index of the first position the table does not hold, or -1.
int lookupstored(LevelTable& t, const PosStore& s, const Board& start, const StoreGraph& g,
                 std::vector<TableEntry>& entries);

}  // namespace tess

#endif
