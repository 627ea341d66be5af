// The link distance is a breadth-first search over the links taken both
// ways, stopped at the radius.
#include "tessgraph/selection.hpp"

#include <cstddef>
#include <utility>

namespace tess {

namespace {

// The links of every position taken both ways, as lists of neighbour indices.
std::vector<std::vector<int>> neighbours(const StoreGraph& g)
{
    // One list per position, by index. Links whose target is not in the graph are dropped. Double
    // links and links to itself leave repeated entries, which the search below passes over.
    std::vector<std::vector<int>> near(g.positions.size());
    for (std::size_t i = 0; i < g.positions.size(); ++i)
        for (const GraphLink& l : g.positions[i].links)
            if (int t = indexof(g, l.target); t >= 0) {
                near[i].push_back(t);
                near[static_cast<std::size_t>(t)].push_back(static_cast<int>(i));
            }
    return near;
}

// The positions within `radius` links of any of `start` (indices).
std::vector<char> within(const std::vector<std::vector<int>>& near, const std::vector<int>& start, int radius)
{
    // Also the result: radius 0 gives just the start, and an empty start gives no position at all.
    std::vector<char> seen(near.size(), 0);
    std::vector<int> ring;
    for (int i : start)
        if (!seen[static_cast<std::size_t>(i)]) {
            // Marked when queued, not when visited, so that no position enters a ring twice.
            seen[static_cast<std::size_t>(i)] = 1;
            ring.push_back(i);
        }
    // Each round goes one link further: in a chain 0-1-2-3 from 0, radius 2 reaches 1, then 2, and
    // stops before 3.
    for (int step = 0; step < radius && !ring.empty(); ++step) {
        std::vector<int> next;
        for (int i : ring)
            for (int t : near[static_cast<std::size_t>(i)])
                if (!seen[static_cast<std::size_t>(t)]) {
                    seen[static_cast<std::size_t>(t)] = 1;
                    next.push_back(t);
                }
        ring = std::move(next);
    }
    return seen;
}

// these must be at least as long as kept.
void keeponly(std::vector<char>& kept, const std::vector<char>& these)
{
    for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = kept[i] && these[i];
}

}  // namespace

std::vector<char> keptpositions(const StoreGraph& g, const Selection& sel, const std::vector<int>& path)
{
    std::vector<char> kept(g.positions.size(), 1);
    // A negative maxdepth means no limit.
    if (sel.maxdepth >= 0)
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (g.positions[i].moves > sel.maxdepth) kept[i] = 0;
    if (sel.around < 0 && !sel.solution) return kept;
    // Built from the whole graph, so a path may lead through positions the depth limit has
    // removed.
    std::vector<std::vector<int>> near = neighbours(g);
    if (sel.around >= 0) {
        std::vector<int> start;
        // An unknown posnum leaves start empty, and then nothing is kept.
        if (int i = indexof(g, sel.around); i >= 0) start.push_back(i);
        keeponly(kept, within(near, start, sel.radius));
    }
    if (sel.solution) {
        std::vector<int> start;
        for (int n : path)
            if (int i = indexof(g, n); i >= 0) start.push_back(i);
        // The solution's positions and their direct neighbours, in either direction.
        keeponly(kept, within(near, start, 1));
    }
    return kept;
}

int keptlinks(const StoreGraph& g, const std::vector<char>& kept)
{
    // Both ends must be kept; parallel links count separately.
    int links = 0;
    for (std::size_t i = 0; i < g.positions.size(); ++i) {
        if (!kept[i]) continue;
        for (const GraphLink& l : g.positions[i].links)
            if (int t = indexof(g, l.target); t >= 0 && kept[static_cast<std::size_t>(t)]) ++links;
    }
    return links;
}

}  // namespace tess
