// The graph of the shortest solutions in Graphviz's DOT language, drawn in
// layers from left to right: the start, then the positions one move from
// it, and so on to the wins. Each position is labelled with how many
// shortest solutions pass through it and filled by its moves to a win, the
// start with a double outline, the ends filled gold; each move is an edge,
// labelled with its notation, or with it as its tooltip where there is no
// room. A compact graph, for a picture too large for
// its labels, draws the positions as dots with their labels as tooltips.
#ifndef TESS_TESSGRAPH_SOLUTIONDOT_HPP
#define TESS_TESSGRAPH_SOLUTIONDOT_HPP

#include <string>

#include "tessgraph/solutiongraph.hpp"

namespace tess {

struct SolutionStyle {
    std::string name = "solutions";  // the graph's name (the level's)
    std::string title;               // the lines over the graph
    bool compact = false;
    bool edgelabels = true;     // false: the moves as the edges' tooltips
    std::int64_t shortest = 0;  // the solutions' moves, the far end of the colours
};

std::string solutiondot(const SolutionGraph& g, const SolutionStyle& style);

}  // namespace tess

#endif
