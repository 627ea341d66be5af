// The graph in Graphviz's DOT language: one node per kept position, labelled
// with its number and move count; position 0 marked as the start (a double
// outline), won positions filled, the shortest known solution's positions
// and moves bold in one colour; one edge per stored link between kept
// positions, labelled with the move as the panel writes it, solid for the
// link a position's parent path runs over and dashed for the others; the
// positions of one move count on one rank. Marks also stand in each
// element's class (start, won, solution, parent), which SVG output keeps.
// A compact graph, for pictures of thousands of positions, draws the
// positions as small dots with their labels as tooltips, and the links
// thin and without their moves.
#ifndef TESS_TESSGRAPH_DOT_HPP
#define TESS_TESSGRAPH_DOT_HPP

#include <string>
#include <string_view>
#include <vector>

#include "tessgraph/storegraph.hpp"

namespace tess {

struct DotStyle {
    std::string name = "tessgraph";  // the graph's name (the level's)
    std::string layout;              // the layout engine to name in the graph; empty names none
    bool compact = false;
};

// `kept` holds one flag per position index, `path` the solution's posnums.
std::string dottext(const StoreGraph& g, const std::vector<char>& kept, const std::vector<int>& path, const DotStyle& style);

// s as a DOT quoted string: quotes and backslashes escaped, any byte that is
// not printable ASCII shown as "?", so that no name can end the string or
// bring in bytes that are not text.
std::string dotquoted(std::string_view s);

}  // namespace tess

#endif
