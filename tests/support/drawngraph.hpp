// Graphs drawn in a test as tables of nodes. Node n of a table becomes slot
// n of a store, with the node's record fields and links; the two builders
// differ in the positions they give the nodes: buildgraph a 1 x 1 level
// whose cell holds n (for the walks, which look at the records alone),
// buildstore a real level with its one piece "A" moved to the node's square
// (for answer files that whole runs load).
#ifndef TESS_TESTS_SUPPORT_DRAWNGRAPH_HPP
#define TESS_TESTS_SUPPORT_DRAWNGRAPH_HPP

#include <memory>
#include <string>
#include <vector>

#include "graph/answers.hpp"
#include "graph/posstore.hpp"
#include "tests/support/testboard.hpp"

namespace tess::testing {

struct Node {
    int moves = 0;
    int parent = 0;
    int won = 0;
    std::vector<int> links{};  // the targets of link entries 0 upward, 0 for an empty entry
    int x = 0;                 // where buildstore puts "A"; node 0 must keep
    int y = 0;                 // it where the level has it
};

// The record fields of the node into slot n.
inline void putnodefields(PosStore& s, int n, const Node& node)
{
    setrecword(s, n, movesoffset, node.moves);
    setrecword(s, n, parentoffset, node.parent);
    setrecbyte(s, n, wonoffset, node.won);
}

// The store of a 1 x 1 level, the cell of slot n holding n, except that
// slots 0 and 0x23 trade theirs: position 0 holds "#", the start of the
// one-cell level "#", so that the store is an answer file of that level.
// The links name their targets and no squares.
inline std::unique_ptr<PosStore> buildgraph(const std::vector<Node>& nodes)
{
    auto s = std::make_unique<PosStore>();
    auto b = std::make_unique<Board>();
    setgeometry(*s, 1, 1);
    for (int n = 0; n < static_cast<int>(nodes.size()); ++n) {
        b->board[0][0] = static_cast<cellword>(n == 0 ? walltile : n == walltile ? 0 : n);
        storeboard(*s, *b, n);
        putnodefields(*s, n, nodes[n]);
        for (int k = 0; k < static_cast<int>(nodes[n].links.size()); ++k)
            setrecword(*s, n, targetoffset(k), nodes[n].links[k]);
    }
    return s;
}

// The store of the level text with "A" on each node's square; a link goes
// from the square of its node to the square of its target.
inline std::unique_ptr<PosStore> buildstore(const std::string& level, const std::vector<Node>& nodes)
{
    auto s = std::make_unique<PosStore>();
    auto b = loadtext(level);
    freshstore(*s, *b);
    for (int n = 0; n < static_cast<int>(nodes.size()); ++n) {
        loadboard(*s, *b, 0);
        for (int y = 0; y < b->boardheight; ++y)
            for (int x = 0; x < b->boardwidth; ++x)
                if (b->board[x][y] == 'A') b->board[x][y] = emptytile;
        b->board[nodes[n].x][nodes[n].y] = 'A';
        storeboard(*s, *b, n);
        putnodefields(*s, n, nodes[n]);
        for (int k = 0; k < static_cast<int>(nodes[n].links.size()); ++k) {
            const Node& t = nodes[nodes[n].links[k]];
            addlink(*s, n, k, nodes[n].links[k], {{nodes[n].x, nodes[n].y}, {t.x, t.y}});
        }
    }
    return s;
}

}  // namespace tess::testing

#endif
