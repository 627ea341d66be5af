// Finding the shortest solutions' graph. The positions on them come out of
// one pass over the records; only their boards are decoded and only their
// moves searched, so the work follows the size of the graph drawn, not of
// the table. A move's target is looked up by its key among those positions:
// a position one move nearer a win and one move further from the start is
// on a shortest solution itself. A last move is one that wins, or reaches a
// won position, as the table counts it; where a winning move leaves a board
// that the table holds as not won, that board is the end of its own.
#include "tessgraph/solutiongraph.hpp"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace tess {

namespace {

struct Target {
    int node = -1;  // among the positions on a solution, or -1
    FoundMove first{};
    bool winning = false;  // a move to it wins
    FoundMove firstwin{};
};

std::string keyof(const LevelTable& t, const Board& b)
{
    std::string key(std::max<std::size_t>(keybytes(t.codec), 1), '\0');
    if (!encodeboard(t.codec, b, reinterpret_cast<std::uint8_t*>(key.data()))) key.clear();
    return key;
}

SolutionEdge edgeof(int from, int to, const FoundMove& f, bool wins)
{
    return {from, to, f.fromx, f.fromy, f.tox, f.toy, wins};
}

}  // namespace

SolutionGraph solutiongraph(const LevelTable& t, const Board& start, MoveSearch& m)
{
    SolutionGraph g;
    const std::int64_t shortest = t.figures.shortest;
    if (shortest < 0) {
        g.status = SolutionsMade::nosolution;
        return g;
    }
    struct OnSolution {
        std::int64_t record;
        TableEntry entry;
    };
    std::vector<OnSolution> on;
    for (std::int64_t i = 0; i < t.positions; ++i) {
        const TableEntry e = tablerecord(t, i);
        if (e.distance != nowinmoves && std::int64_t{e.depth} + e.distance == shortest) on.push_back({i, e});
    }
    std::stable_sort(on.begin(), on.end(),
                     [](const OnSolution& a, const OnSolution& b) { return a.entry.depth < b.entry.depth; });

    auto b = std::make_unique<Board>(start);
    std::unordered_map<std::string, int> nodeof;
    for (const OnSolution& o : on) {
        if (!recordboard(t, o.record, *b)) {
            g.status = SolutionsMade::damaged;
            return g;
        }
        SolutionNode n;
        n.depth = o.entry.depth;
        n.towin = o.entry.distance;
        n.start = n.depth == 0;
        n.won = n.towin == 0;
        nodeof.emplace(keyof(t, *b), static_cast<int>(g.nodes.size()));
        g.nodes.push_back(n);
    }

    // The ends that are no won position, by their keys.
    std::unordered_map<std::string, int> endof;
    std::vector<std::vector<int>> out(g.nodes.size());
    const std::size_t onsolution = g.nodes.size();
    for (std::size_t p = 0; p < onsolution; ++p) {
        const SolutionNode here = g.nodes[p];
        if (here.towin == 0) continue;
        recordboard(t, on[p].record, *b);
        std::unordered_map<std::string, std::size_t> seen;
        std::vector<std::pair<std::string, Target>> targets;
        const MovesEnd ended = eachmove(m, *b, here.start, [&](const FoundMove& f, const Board& after) {
            std::string key = keyof(t, after);
            if (key.empty()) return Flow::go;  // a board no position of the table holds: no solution's
            auto [it, added] = seen.emplace(key, targets.size());
            if (added) {
                Target target;
                const auto n = nodeof.find(key);
                target.node = n == nodeof.end() ? -1 : n->second;
                target.first = f;
                targets.emplace_back(std::move(key), target);
            }
            Target& target = targets[it->second].second;
            if (f.won && !target.winning) {
                target.winning = true;
                target.firstwin = f;
            }
            return Flow::go;
        });
        if (ended == MovesEnd::toomany) {
            g.status = SolutionsMade::toomany;
            return g;
        }
        for (auto& [key, target] : targets) {
            const int from = static_cast<int>(p);
            const SolutionNode* to = target.node >= 0 ? &g.nodes[static_cast<std::size_t>(target.node)] : nullptr;
            if (here.towin == 1 && to && to->won) {
                g.edges.push_back(
                    edgeof(from, target.node, target.winning ? target.firstwin : target.first, target.winning));
            } else if (here.towin == 1 && target.winning) {
                auto [e, added] = endof.emplace(key, static_cast<int>(g.nodes.size()));
                if (added) {
                    SolutionNode end;
                    end.depth = here.depth + 1;
                    end.won = true;
                    g.nodes.push_back(end);
                }
                g.edges.push_back(edgeof(from, e->second, target.firstwin, true));
            } else if (to && to->towin + 1 == here.towin && to->depth == here.depth + 1) {
                g.edges.push_back(edgeof(from, target.node, target.first, false));
            } else {
                continue;
            }
            out[p].push_back(static_cast<int>(g.edges.size()) - 1);
        }
        if (out[p].size() == 1) ++g.forced;
    }
    out.resize(g.nodes.size());

    // The ways from the start to each position, in the order of their moves
    // from the start, and on from each to the end of a solution, backwards.
    std::vector<BigCount> fromstart(g.nodes.size());
    std::vector<BigCount> onward(g.nodes.size());
    if (!g.nodes.empty() && g.nodes[0].start) fromstart[0] = BigCount::of(1);
    for (std::size_t p = 0; p < g.nodes.size(); ++p)
        for (int e : out[p])
            addcount(fromstart[static_cast<std::size_t>(g.edges[static_cast<std::size_t>(e)].to)], fromstart[p]);
    for (std::size_t p = g.nodes.size(); p-- > 0;) {
        if (g.nodes[p].won) onward[p] = BigCount::of(1);
        for (int e : out[p])
            addcount(onward[p], onward[static_cast<std::size_t>(g.edges[static_cast<std::size_t>(e)].to)]);
    }
    for (std::size_t p = 0; p < g.nodes.size(); ++p) {
        g.nodes[p].through = multiplied(fromstart[p], onward[p]);
        g.nodes[p].count = decimal(g.nodes[p].through);
    }
    g.solutions = g.nodes.empty() ? "0" : decimal(onward[0]);
    if (g.nodes.empty() || !g.nodes[0].start || g.solutions != t.figures.solutions || g.forced != t.figures.forced)
        g.status = SolutionsMade::mismatch;
    return g;
}

}  // namespace tess
