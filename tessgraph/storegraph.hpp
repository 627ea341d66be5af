// The graph of an answer file as tessgraph looks at it: every used slot of
// the position store with its move count, parent, won flag and the links
// that have a target, read out of the records once. Everything else in
// tessgraph works on this copy and never on the record bytes, so the store's
// layout is read in this one place.
#ifndef TESS_TESSGRAPH_STOREGRAPH_HPP
#define TESS_TESSGRAPH_STOREGRAPH_HPP

#include <vector>

#include "graph/posstore.hpp"

namespace tess {

// One stored move: the position it leads to, the pick-up square and the
// final cursor square (board coordinates from 0).
struct GraphLink {
    int target = 0;
    int fromx = 0;
    int fromy = 0;
    int tox = 0;
    int toy = 0;
};

struct GraphPosition {
    int num = 0;  // the posnum
    int moves = 0;
    int parent = 0;
    bool won = false;
    std::vector<GraphLink> links;  // the entries with a target, in entry order
};

struct StoreGraph {
    std::vector<GraphPosition> positions;  // in ascending posnum order
    std::vector<int> where;                // posnum -> index in positions, -1 when not stored
};

// Every used slot of s. The store has passed the answer file's checks, so
// parents and targets name used slots.
StoreGraph readgraph(const PosStore& s);

// The index of posnum n in g.positions, or -1 when n is not stored.
int indexof(const StoreGraph& g, int n);

// The first link of position index i that leads to posnum t, or -1.
int linkto(const StoreGraph& g, int i, int t);

}  // namespace tess

#endif
