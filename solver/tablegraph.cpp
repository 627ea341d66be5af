// The table's graph. Positions are numbered as the search numbered them,
// breadth first, so each one's parent comes before it and its moves from
// the start are its parent's and one. The count of shortest solutions can
// pass any fixed width, so it is counted without a bound (bigcount.hpp).
#include "solver/tablegraph.hpp"

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "graph/leveltable.hpp"
#include "solver/bigcount.hpp"
#include "solver/slotref.hpp"

namespace tess {

void startgraph(TableGraph& g, std::int64_t positions)
{
    g = TableGraph{};
    g.positions = positions;
    const auto n = static_cast<std::size_t>(positions);
    g.depth.assign(n, 0);
    g.movecount.assign(n, 0);
    g.firstsource.assign(n + 1, 0);
}

void takebatch(TableGraph& g, TableBatch& b)
{
    std::size_t at = 0;
    for (std::size_t j = 0; j < b.parents.size(); ++j) {
        const auto i = static_cast<std::size_t>(b.first) + j;
        g.depth[i] = b.parents[j] < 0 ? 0 : g.depth[static_cast<std::size_t>(b.parents[j])] + 1;
        g.maxdepth = std::max(g.maxdepth, g.depth[i]);
        g.movecount[i] = b.counts[j];
        bool wins = false;
        for (std::uint32_t k = 0; k < b.counts[j]; ++k, ++at) wins = wins || (b.targets[at] & winmark) != 0;
        if (wins) g.winners.push_back(static_cast<std::uint32_t>(i));
    }
    g.moves += b.targets.size();
    g.batchfirst.push_back(b.first);
    g.batches.push_back(std::move(b.targets));
    b.targets = {};
}

namespace {

// Runs job(k) for each batch k of the graph's moves on the crew.
template <class Job>
void eachbatch(const TableGraph& g, Crew& crew, Job job)
{
    std::atomic<std::size_t> next{0};
    crew.run([&](int) {
        for (std::size_t k; (k = next.fetch_add(1)) < g.batches.size();) job(k);
    });
}

}  // namespace

void turngraph(TableGraph& g, Crew& crew)
{
    const auto n = static_cast<std::size_t>(g.positions);
    // Each position's sources counted in firstsource[t + 1], then summed up
    // so that t's end is firstsource[t + 1], and put before it, one by one:
    // a position's sources then lie in no order, which nothing that is
    // made of them depends on.
    eachbatch(g, crew, [&](std::size_t k) {
        for (std::uint32_t t : g.batches[k])
            SlotRef<std::uint64_t>(g.firstsource[std::size_t{t & ~winmark} + 1])
                .fetch_add(1, std::memory_order_relaxed);
    });
    for (std::size_t t = 0; t < n; ++t) g.firstsource[t + 1] += g.firstsource[t];
    g.sources.assign(g.moves, 0);
    std::vector<std::uint64_t> end(g.firstsource.begin() + 1, g.firstsource.end());
    eachbatch(g, crew, [&](std::size_t k) {
        const std::vector<std::uint32_t>& targets = g.batches[k];
        std::size_t at = 0;
        for (auto i = static_cast<std::size_t>(g.batchfirst[k]); at < targets.size(); ++i)
            for (std::uint32_t m = 0; m < g.movecount[i]; ++m) {
                const std::uint32_t t = targets[at++];
                const std::uint64_t e =
                    SlotRef<std::uint64_t>(end[t & ~winmark]).fetch_sub(1, std::memory_order_relaxed) - 1;
                g.sources[e] = static_cast<std::uint32_t>(i) | (t & winmark);
            }
        std::vector<std::uint32_t>().swap(g.batches[k]);
    });
    g.batches.clear();
    g.batchfirst.clear();
    std::vector<std::uint32_t>().swap(g.movecount);
}

void workdistances(TableGraph& g, const WonBits& wins, Crew& crew)
{
    const auto n = static_cast<std::size_t>(g.positions);
    g.distance.assign(n, nowinmoves);
    g.nearest.clear();
    for (std::size_t i = 0; i < n; ++i)
        if (wins.has(static_cast<std::int64_t>(i))) {
            g.distance[i] = 0;
            g.nearest.push_back(static_cast<std::uint32_t>(i));
        }
    // One move from a win: a position with a winning move, and one that
    // moves to a won position, which the search below finds.
    std::size_t level = g.nearest.size();
    for (std::uint32_t p : g.winners)
        if (g.distance[p] == nowinmoves) {
            g.distance[p] = 1;
            g.nearest.push_back(p);
        }
    // A depth at a time, its positions shared out among the crew: each
    // position is taken by the member that marks it first.
    constexpr std::size_t part = 1024;
    std::vector<std::vector<std::uint32_t>> found(static_cast<std::size_t>(crew.size()));
    std::size_t from = 0;
    // Without a won position the search starts from the winning moves.
    if (level == 0) level = g.nearest.size();
    while (from < level) {
        const std::uint32_t d = g.distance[g.nearest[from]];
        g.maxdistance = d;
        std::atomic<std::size_t> next{from};
        crew.run([&](int member) {
            std::vector<std::uint32_t>& mine = found[static_cast<std::size_t>(member)];
            for (std::size_t k; (k = next.fetch_add(part)) < level;)
                for (std::size_t q = k; q < std::min(level, k + part); ++q) {
                    const std::uint32_t t = g.nearest[q];
                    for (std::uint64_t e = g.firstsource[t]; e < g.firstsource[std::size_t{t} + 1]; ++e) {
                        const std::uint32_t p = g.sources[e] & ~winmark;
                        SlotRef<std::uint32_t> mark(g.distance[p]);
                        std::uint32_t none = nowinmoves;
                        if (mark.load(std::memory_order_relaxed) == nowinmoves &&
                            mark.compare_exchange_strong(none, d + 1, std::memory_order_relaxed))
                            mine.push_back(p);
                    }
                }
        });
        for (auto& mine : found) {
            g.nearest.insert(g.nearest.end(), mine.begin(), mine.end());
            mine.clear();
        }
        from = level;
        level = g.nearest.size();
    }
    if (!g.nearest.empty()) g.maxdistance = g.distance[g.nearest.back()];
}

TableFigures graphfigures(const TableGraph& g, const WonBits& wins)
{
    TableFigures f;
    const auto n = static_cast<std::size_t>(g.positions);
    f.positions = g.positions;
    f.won = wins.count;
    f.winnable = static_cast<std::int64_t>(g.nearest.size());
    f.dead = f.positions - f.winnable;
    f.bydistance.assign(static_cast<std::size_t>(g.maxdistance + 1), 0);
    for (std::uint32_t p : g.nearest) ++f.bydistance[g.distance[p]];
    // The moves that lead into a dead position from one that reaches a
    // win, and do not win on the way.
    std::vector<std::int64_t> traps(std::size_t{g.maxdepth} + 1, 0);
    for (std::size_t t = 0; t < n; ++t) {
        if (g.distance[t] != nowinmoves) continue;
        for (std::uint64_t k = g.firstsource[t]; k < g.firstsource[t + 1]; ++k)
            if (const std::uint32_t p = g.sources[k]; (p & winmark) == 0 && g.distance[p] != nowinmoves)
                ++traps[g.depth[p]];
    }
    for (std::size_t d = 0; d < traps.size(); ++d)
        if (traps[d] > 0) {
            f.trapsbydepth.push_back({static_cast<std::int64_t>(d), traps[d]});
            f.traps += traps[d];
        }
    if (n == 0 || g.distance[0] == nowinmoves) return f;
    // A position lies on a shortest solution when its moves from the start
    // and to a win add up to the solution's. Such a position's ways to a
    // win are the sum over the positions its moves reach one move nearer
    // to a win: one for a move that wins or reaches a won position, else
    // that position's ways; taken nearest to a win first, each position
    // hands its ways to the positions that move to it.
    const std::uint32_t shortest = g.distance[0];
    f.shortest = shortest;
    auto onsolution = [&](std::uint32_t p) { return g.depth[p] + std::uint64_t{g.distance[p]} == shortest; };
    std::unordered_map<std::uint32_t, BigCount> ways;
    std::unordered_map<std::uint32_t, std::uint32_t> nearer;
    const BigCount one{{1}};
    // The last moves: every target, won or not, of a winning move.
    for (std::size_t t = 0; t < n; ++t)
        for (std::uint64_t k = g.firstsource[t]; k < g.firstsource[t + 1]; ++k) {
            const std::uint32_t entry = g.sources[k];
            const std::uint32_t p = entry & ~winmark;
            if (g.distance[p] != 1 || !onsolution(p) || ((entry & winmark) == 0 && g.distance[t] != 0)) continue;
            ways[p].add(one);
            ++nearer[p];
        }
    for (std::uint32_t t : g.nearest) {
        if (g.distance[t] == 0 || !onsolution(t)) continue;
        for (std::uint64_t k = g.firstsource[t]; k < g.firstsource[std::size_t{t} + 1]; ++k) {
            const std::uint32_t p = g.sources[k] & ~winmark;
            if (g.distance[p] != g.distance[t] + 1 || !onsolution(p)) continue;
            ways[p].add(ways[t]);
            ++nearer[p];
        }
    }
    f.solutions = ways[0].decimal();
    for (const auto& [p, count] : nearer)
        if (count == 1) ++f.forced;
    return f;
}

}  // namespace tess
