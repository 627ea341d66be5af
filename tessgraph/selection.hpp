// Which positions a picture keeps: those up to a move count, those within a
// number of links of one position, and the shortest known solution with its
// neighbours. Each choice keeps a set of positions; given together, a
// position must be in all of them.
#ifndef TESS_TESSGRAPH_SELECTION_HPP
#define TESS_TESSGRAPH_SELECTION_HPP

#include <vector>

#include "tessgraph/storegraph.hpp"

namespace tess {

struct Selection {
    int maxdepth = -1;  // keep moves <= maxdepth; -1 keeps every depth
    int around = -1;    // keep what lies within `radius` links of this posnum; -1 for no such limit
    int radius = 1;
    bool solution = false;  // keep the solution path and the positions one link off it
};

// One flag per position index. Links count either way: a position is one
// link off another when either links to the other. `path` is the shortest
// known solution's posnums (solutionpath).
std::vector<char> keptpositions(const StoreGraph& g, const Selection& sel, const std::vector<int>& path);

// The links whose two ends are both kept.
int keptlinks(const StoreGraph& g, const std::vector<char>& kept);

}  // namespace tess

#endif
