// Reading the records. A won position is one whose won byte is 1, as the
// walks and the panel take it.
#include "tessgraph/storegraph.hpp"

#include <utility>

namespace tess {

StoreGraph readgraph(const PosStore& s)
{
    StoreGraph g;
    g.where.assign(slotcount, -1);
    for (int n = 0; n < slotcount; ++n) {
        if (!slotused(s, n) || !recordfits(s, n)) continue;
        GraphPosition p;
        p.num = n;
        p.moves = movesof(s, n);
        p.parent = parentof(s, n);
        p.won = iswon(s, n);
        for (int k = 0; k < linkslots; ++k) {
            int t = linktarget(s, n, k);
            if (t == 0) continue;
            const Move m = linkmove(s, n, k);
            p.links.push_back({t, m.from.x, m.from.y, m.to.x, m.to.y});
        }
        g.where[static_cast<std::size_t>(n)] = static_cast<int>(g.positions.size());
        g.positions.push_back(std::move(p));
    }
    return g;
}

int indexof(const StoreGraph& g, int n)
{
    if (n < 0 || static_cast<std::size_t>(n) >= g.where.size()) return -1;
    return g.where[static_cast<std::size_t>(n)];
}

// Position index i is not checked: it must come from a successful indexof, never its -1.
int linkto(const StoreGraph& g, int i, int t)
{
    const std::vector<GraphLink>& links = g.positions[static_cast<std::size_t>(i)].links;
    for (std::size_t k = 0; k < links.size(); ++k)
        if (links[k].target == t) return static_cast<int>(k);
    return -1;
}

}  // namespace tess
