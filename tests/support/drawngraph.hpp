// Graphs drawn in a test as tables of nodes. Node n of a table becomes slot
// n of a store, with the node's record fields and links; the two builders
// differ in the positions they give the nodes: buildgraph a 1 x 1 level
// whose cell holds n (for the walks, which look at the records alone),
// buildstore a real level with its one piece "A" moved to the node's square
// and links that are moves of the rules (for answer files that whole runs
// load, which must pass every check a load makes).
#ifndef TESS_TESTS_SUPPORT_DRAWNGRAPH_HPP
#define TESS_TESTS_SUPPORT_DRAWNGRAPH_HPP

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graph/answers.hpp"
#include "graph/posstore.hpp"
#include "rules/movesearch.hpp"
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
    setmoves(s, n, node.moves);
    setparent(s, n, node.parent);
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

// The board of a node of buildstore: the level's start with its one piece
// "A" on the node's square, and for a won node the "@" piece gone, as a
// win on goal floor leaves it.
inline std::unique_ptr<Board> nodeboard(const std::string& level, const Node& node)
{
    auto b = loadtext(level);
    for (int y = 0; y < b->boardheight; ++y)
        for (int x = 0; x < b->boardwidth; ++x) {
            cellword& c = b->board[x][y];
            if (tilecode(c) == 'A' || (node.won == 1 && tilecode(c) == playertile)) c = floorclass(c) | emptytile;
        }
    b->board[node.x][node.y] = 'A';
    return b;
}

// The move of the rules from node `from` to node `to`, as the explorer
// records it (the won flag the target's); none when there is no such move.
inline std::optional<MoveRoute> nodemove(const std::string& level, const std::vector<Node>& nodes, int from, int to)
{
    auto b = nodeboard(level, nodes[static_cast<std::size_t>(from)]);
    auto target = nodeboard(level, nodes[static_cast<std::size_t>(to)]);
    auto search = std::make_unique<MoveSearch>();
    return findmove(*search, *b, from == 0, *target, nodes[static_cast<std::size_t>(to)].won == 1);
}

// The store of the level text with "A" on each node's square (a won node's
// board without the "@"); each link is the move of the rules between the
// two boards, with its squares. The table must be one the explorer could
// have written: position 0 on the level's own square, each other node
// linked from its parent with more moves than it, a won node reached by a
// winning move and with no links of its own. Null when a link is no move.
inline std::unique_ptr<PosStore> buildstore(const std::string& level, const std::vector<Node>& nodes)
{
    auto s = std::make_unique<PosStore>();
    auto b = loadtext(level);
    freshstore(*s, *b);
    for (int n = 0; n < static_cast<int>(nodes.size()); ++n) {
        storeboard(*s, *nodeboard(level, nodes[static_cast<std::size_t>(n)]), n);
        putnodefields(*s, n, nodes[static_cast<std::size_t>(n)]);
    }
    for (int n = 0; n < static_cast<int>(nodes.size()); ++n) {
        const std::vector<int>& links = nodes[static_cast<std::size_t>(n)].links;
        for (int k = 0; k < static_cast<int>(links.size()); ++k) {
            std::optional<MoveRoute> m = nodemove(level, nodes, n, links[static_cast<std::size_t>(k)]);
            if (!m) return nullptr;
            addlink(*s, n, k, links[static_cast<std::size_t>(k)], {{m->fromx, m->fromy}, {m->tox, m->toy}});
        }
    }
    return s;
}

}  // namespace tess::testing

#endif
