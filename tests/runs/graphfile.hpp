// Prepared answer files for whole runs: a graph drawn as a table of nodes
// (tests/support/drawngraph.hpp), each the level with its one piece "A"
// standing somewhere else (and a won one without its "@"), written through
// the position store as the explorer would have saved it.
#ifndef TESS_TESTS_RUNS_GRAPHFILE_HPP
#define TESS_TESTS_RUNS_GRAPHFILE_HPP

#include <memory>
#include <string>
#include <vector>

#include "files/answerfile.hpp"
#include "tests/support/drawngraph.hpp"
#include "tests/support/runharness.hpp"

namespace tess::testing {

// The link squares as the panel shows them: the anchor of the piece that
// the move took up and the cursor where it was put down. For "A" alone in
// its room, where "A" stood and where it went.
inline std::string linksquares(const std::string& level, const std::vector<Node>& nodes, int from, int to)
{
    std::optional<MoveRoute> m = nodemove(level, nodes, from, to);
    if (!m) return "no move";
    return "(" + square(m->fromx, m->fromy) + ")-(" + square(m->tox, m->toy) + ")";
}

// Writes NAME.TXT and NAME.AWR of the graph into the run directory.
inline bool writegraph(const TempDir& dir, const std::string& name, const std::string& level,
                       const std::vector<Node>& nodes)
{
    dir.write(name + ".TXT", level);
    auto s = buildstore(level, nodes);
    return s && saveanswers(*s, dir.at(name));
}

}  // namespace tess::testing

#endif
