// Prepared answer files for whole runs: a graph drawn as a table of nodes,
// each the level with its one piece "A" standing somewhere else, written
// through the position store as the explorer would have saved it.
#ifndef TESS_TESTS_RUNS_GRAPHFILE_HPP
#define TESS_TESTS_RUNS_GRAPHFILE_HPP

#include <memory>
#include <string>
#include <vector>

#include "files/answerfile.hpp"
#include "graph/answers.hpp"
#include "graph/posstore.hpp"
#include "tests/support/testboard.hpp"
#include "tests/support/runharness.hpp"

namespace tess::testing {

// One position: where its "A" stands, its record fields and the targets of
// its links from entry 0 on. Node 0 must keep "A" where the level has it.
struct Node {
    int x = 0;
    int y = 0;
    int moves = 0;
    int parent = 0;
    int won = 0;
    std::vector<int> links;
};

// The link squares as the panel shows them: where "A" stood, where it went.
inline std::string linksquares(const std::vector<Node>& nodes, int from, int to)
{
    return "(" + square(nodes[from].x, nodes[from].y) + ")-(" + square(nodes[to].x, nodes[to].y) + ")";
}

// The store of the level text with the nodes in slots 0 upward.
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
        setrecword(*s, n, movesoffset, nodes[n].moves);
        setrecword(*s, n, parentoffset, nodes[n].parent);
        setrecbyte(*s, n, wonoffset, nodes[n].won);
        for (int k = 0; k < static_cast<int>(nodes[n].links.size()); ++k) {
            const Node& t = nodes[nodes[n].links[k]];
            addlink(*s, n, k, nodes[n].links[k], nodes[n].x, nodes[n].y, t.x, t.y);
        }
    }
    return s;
}

// Writes NAME.TXT and NAME.AWR of the graph into the run directory.
inline bool writegraph(const TempDir& dir, const std::string& name, const std::string& level,
                       const std::vector<Node>& nodes)
{
    dir.write(name + ".TXT", level);
    auto s = buildstore(level, nodes);
    return saveanswers(*s, dir.at(name));
}

}  // namespace tess::testing

#endif
