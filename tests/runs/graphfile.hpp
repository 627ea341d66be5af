// Prepared answer files for whole runs: a graph drawn as a table of nodes
// (tests/support/drawngraph.hpp), each the level with its one piece "A"
// standing somewhere else, written through the position store as the
// explorer would have saved it.
#ifndef TESS_TESTS_RUNS_GRAPHFILE_HPP
#define TESS_TESTS_RUNS_GRAPHFILE_HPP

#include <memory>
#include <string>
#include <vector>

#include "files/answerfile.hpp"
#include "tests/support/drawngraph.hpp"
#include "tests/support/runharness.hpp"

namespace tess::testing {

// The link squares as the panel shows them: where "A" stood, where it went.
inline std::string linksquares(const std::vector<Node>& nodes, int from, int to)
{
    return "(" + square(nodes[from].x, nodes[from].y) + ")-(" + square(nodes[to].x, nodes[to].y) + ")";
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
