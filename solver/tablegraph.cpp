// The table's graph. Positions are numbered as the search numbered them,
// breadth first, so each one's parent comes before it and its moves from
// the start are its parent's and one. The count of shortest solutions can
// pass any fixed width, so it is counted in a number of as many 32-bit
// limbs as it needs.
#include "solver/tablegraph.hpp"

#include <algorithm>
#include <unordered_map>

#include "graph/leveltable.hpp"

namespace tess {

namespace {

// A count without a bound: 32-bit limbs, the lowest first.
struct BigCount {
    std::vector<std::uint32_t> limbs;

    void add(const BigCount& o)
    {
        if (limbs.size() < o.limbs.size()) limbs.resize(o.limbs.size(), 0);
        std::uint64_t carry = 0;
        for (std::size_t k = 0; k < limbs.size(); ++k) {
            const std::uint64_t sum = carry + limbs[k] + (k < o.limbs.size() ? o.limbs[k] : 0);
            limbs[k] = static_cast<std::uint32_t>(sum);
            carry = sum >> 32;
        }
        if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
    }

    std::string decimal() const
    {
        std::vector<std::uint32_t> n = limbs;
        std::string digits;
        while (!n.empty()) {
            // Divided by 10^9, the remainder's nine digits taken.
            std::uint64_t rest = 0;
            for (std::size_t k = n.size(); k-- > 0;) {
                const std::uint64_t v = (rest << 32) | n[k];
                n[k] = static_cast<std::uint32_t>(v / 1000000000u);
                rest = v % 1000000000u;
            }
            while (!n.empty() && n.back() == 0) n.pop_back();
            for (int d = 0; d < 9 && (!n.empty() || rest != 0); ++d, rest /= 10)
                digits += static_cast<char>('0' + rest % 10);
        }
        if (digits.empty()) digits = "0";
        std::reverse(digits.begin(), digits.end());
        return digits;
    }
};

}  // namespace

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
    for (std::size_t j = 0; j < b.parents.size(); ++j) {
        const auto i = static_cast<std::size_t>(b.first) + j;
        g.depth[i] = b.parents[j] < 0 ? 0 : g.depth[static_cast<std::size_t>(b.parents[j])] + 1;
        g.maxdepth = std::max(g.maxdepth, g.depth[i]);
        g.movecount[i] = b.counts[j];
    }
    // Each position's sources are counted first, in firstsource[t + 1].
    std::size_t at = 0;
    for (std::size_t j = 0; j < b.parents.size(); ++j) {
        bool wins = false;
        for (std::uint32_t k = 0; k < b.counts[j]; ++k, ++at) {
            const std::uint32_t t = b.targets[at];
            ++g.firstsource[std::size_t{t & ~winmark} + 1];
            wins = wins || (t & winmark) != 0;
        }
        if (wins) g.winners.push_back(static_cast<std::uint32_t>(static_cast<std::size_t>(b.first) + j));
    }
    g.moves += b.targets.size();
    g.batches.push_back(std::move(b.targets));
    b.targets = {};
}

void turngraph(TableGraph& g)
{
    const auto n = static_cast<std::size_t>(g.positions);
    for (std::size_t t = 0; t < n; ++t) g.firstsource[t + 1] += g.firstsource[t];
    g.sources.assign(g.moves, 0);
    // From the last position back to the first, each source is put before
    // those already put: every position's sources come out ascending, and
    // firstsource[t] ends at t's first.
    std::vector<std::uint64_t> end(g.firstsource.begin() + 1, g.firstsource.end());
    std::size_t i = n;
    while (!g.batches.empty()) {
        std::vector<std::uint32_t> targets = std::move(g.batches.back());
        g.batches.pop_back();
        std::size_t at = targets.size();
        while (at > 0) {
            --i;
            for (std::uint32_t k = 0; k < g.movecount[i]; ++k) {
                const std::uint32_t t = targets[--at];
                g.sources[--end[t & ~winmark]] = static_cast<std::uint32_t>(i) | (t & winmark);
            }
        }
    }
    std::vector<std::uint32_t>().swap(g.movecount);
}

void workdistances(TableGraph& g, const WonBits& wins)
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
    const std::size_t won = g.nearest.size();
    for (std::uint32_t p : g.winners)
        if (g.distance[p] == nowinmoves) {
            g.distance[p] = 1;
            g.nearest.push_back(p);
        }
    auto reach = [&](std::uint32_t t) {
        for (std::uint64_t k = g.firstsource[t]; k < g.firstsource[std::size_t{t} + 1]; ++k) {
            const std::uint32_t p = g.sources[k] & ~winmark;
            if (g.distance[p] != nowinmoves) continue;
            g.distance[p] = g.distance[t] + 1;
            g.nearest.push_back(p);
        }
    };
    // The queue holds the won positions, then those one move away, and
    // so on, as a breadth-first search's does.
    for (std::size_t q = 0; q < won; ++q) reach(g.nearest[q]);
    for (std::size_t q = won; q < g.nearest.size(); ++q) {
        g.maxdistance = std::max<std::int64_t>(g.maxdistance, g.distance[g.nearest[q]]);
        reach(g.nearest[q]);
    }
    if (won > 0) g.maxdistance = std::max<std::int64_t>(g.maxdistance, 0);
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
