// Reading the whole table. Its records come sorted by board, not by moves,
// so the counts go into a map keyed by the two counts of moves, as few
// cells as the level has pairs of them.
#include "tessgraph/tablescan.hpp"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace tess {

bool scantable(const LevelTable& t, TableScan& s, std::string& why)
{
    s = TableScan{};
    const TableFigures& f = t.figures;
    std::unordered_map<std::uint64_t, std::int64_t> counts;
    std::vector<std::int64_t> bydistance(f.bydistance.size(), 0);
    std::int64_t dead = 0;
    std::int64_t starts = 0;
    for (std::int64_t i = 0; i < t.positions; ++i) {
        const TableEntry e = tablerecord(t, i);
        if (e.distance != nowinmoves && e.distance >= bydistance.size()) {
            why = "a record's moves to a win pass the most its figures give";
            return false;
        }
        if (e.distance == nowinmoves)
            ++dead;
        else
            ++bydistance[e.distance];
        starts += e.depth == 0;
        s.maxdepth = std::max(s.maxdepth, e.depth);
        ++counts[std::uint64_t{e.depth} << 32 | e.distance];
    }
    if (t.positions != f.positions || dead != f.dead || bydistance != f.bydistance || starts != 1 ||
        f.winnable + f.dead != f.positions || (f.bydistance.empty() ? 0 : f.bydistance[0]) != f.won) {
        why = "its records do not add up to its figures";
        return false;
    }
    s.cells.reserve(counts.size());
    for (const auto& [key, count] : counts)
        s.cells.push_back({static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key), count});
    std::sort(s.cells.begin(), s.cells.end(), [](const HeatCell& a, const HeatCell& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.towin < b.towin;
    });
    s.maxtowin = static_cast<std::int64_t>(f.bydistance.size()) - 1;
    return true;
}

int lookupstored(LevelTable& t, const PosStore& s, const Board& start, const StoreGraph& g,
                 std::vector<TableEntry>& entries)
{
    entries.assign(g.positions.size(), {});
    auto b = std::make_unique<Board>(start);
    for (std::size_t i = 0; i < g.positions.size(); ++i) {
        loadboard(s, *b, g.positions[i].num);
        entries[i] = findposition(t, *b);
        if (!entries[i].found) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace tess
