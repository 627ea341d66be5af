// Drawing a graph with Graphviz's own libraries: the DOT text read through
// libcgraph, laid out by libgvc with one of its engines (layered `dot`, or
// the force layout `sfdp` that copes with thousands of positions) and
// rendered into memory, once per picture format.
#ifndef TESS_TESSGRAPH_DRAWING_HPP
#define TESS_TESSGRAPH_DRAWING_HPP

#include <string>
#include <vector>

namespace tess {

struct Drawing {
    bool ok = false;
    std::vector<std::string> pictures;  // one per format asked for, in that order
    std::string error;                  // what Graphviz said when it failed
};

// Lays out `dot` once with the engine `layout` and renders it in each of
// `formats` ("svg", "png"). Graphviz's warnings are kept off standard error;
// its error messages come back in `error`.
Drawing drawdot(const std::string& dot, const std::string& layout, const std::vector<std::string>& formats);

}  // namespace tess

#endif
