// Helpers for the graph tests: a graph written as a table of nodes becomes a
// store, and stores of many distinct positions are filled in one call.
#ifndef TESS_TESTS_GRAPH_TESTGRAPH_HPP
#define TESS_TESTS_GRAPH_TESTGRAPH_HPP

#include <memory>
#include <string>
#include <vector>

#include "graph/answers.hpp"
#include "graph/posstore.hpp"
#include "tests/support/testboard.hpp"

namespace tess::testing {

// One position of a drawn graph: its fields and the targets of its link
// entries from 0 on (0 for an empty entry).
struct Node {
    int moves = 0;
    int parent = 0;
    int won = 0;
    std::vector<int> links;
};

// Node i becomes slot i of a store for a 1 x 1 level, the cell holding i.
inline std::unique_ptr<PosStore> buildgraph(const std::vector<Node>& nodes)
{
    auto s = std::make_unique<PosStore>();
    auto b = std::make_unique<Board>();
    setgeometry(*s, 1, 1);
    for (int n = 0; n < static_cast<int>(nodes.size()); ++n) {
        b->board[0][0] = static_cast<cellword>(n);
        storeboard(*s, *b, n);
        setrecword(*s, n, movesoffset, nodes[n].moves);
        setrecword(*s, n, parentoffset, nodes[n].parent);
        setrecbyte(*s, n, wonoffset, nodes[n].won);
        for (int k = 0; k < static_cast<int>(nodes[n].links.size()); ++k)
            setrecword(*s, n, targetoffset(k), nodes[n].links[k]);
    }
    return s;
}

inline std::vector<int> movesof(const PosStore& s, int count)
{
    std::vector<int> v;
    for (int n = 0; n < count; ++n) v.push_back(recword(s, n, movesoffset));
    return v;
}

inline std::vector<int> parentsof(const PosStore& s, int count)
{
    std::vector<int> v;
    for (int n = 0; n < count; ++n) v.push_back(recword(s, n, parentoffset));
    return v;
}

// A 10 x 10 level: walls round an empty floor with two pieces and a gate.
inline std::unique_ptr<Board> tenbyten()
{
    return loadrows("##########|#A       #|#  B     #|#        #|#   =    #|"
                    "#        #|#        #|#      @ #|#     .. #|##########");
}

// Positions 1 to count - 1 after the fresh store of b, each reached from the
// one before and told apart by the value of cell (1, 1).
inline void fillchain(PosStore& s, Board& b, int count)
{
    freshstore(s, b);
    for (int n = 1; n < count; ++n) {
        loadboard(s, b, 0);
        b.board[1][1] = static_cast<cellword>(0x100 + n);
        newposition(s, b, n - 1, 1, 1, 2, 1, 0);
    }
}

// The bytes the area holds up to its answer length.
inline std::vector<unsigned char> imageof(const PosStore& s)
{
    return {s.area.begin(), s.area.begin() + static_cast<std::ptrdiff_t>(answerlength(s))};
}

}  // namespace tess::testing

#endif
