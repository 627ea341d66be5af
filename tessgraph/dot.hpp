// The graph in Graphviz's DOT language: one node per kept position, labelled
// with its number and move count; position 0 marked as the start (a double
// outline), won positions filled, the shortest known solution's positions
// and moves bold in one colour; one edge for the stored links between two
// kept positions, labelled with their moves as the panel writes them (one a
// line, those the edge's way first), with arrows at both ends when links go
// both ways; an edge is solid when one of its links is one that a parent
// path runs over (it then points that way, and is bold in the solution's
// colour when that link is a step of the solution), dashed otherwise; the
// positions of one move count on one rank. Marks also stand in each
// element's class (start, won, solution, parent, and both for an edge
// either way), which SVG output keeps.
// A compact graph, for pictures of thousands of positions, draws the
// positions as small dots with their labels as tooltips, and the links
// thin and without their moves. A graph for the force layout asks it to
// push overlapping positions apart. Every position is filled (white where
// it is not won), so that no edge crosses its text, and the start, the won
// positions and the solution's are drawn over the others.
// With the level's table, each position is filled by its moves to a win
// and says them in its label, a dead one is grey (class dead), and one
// that can reach a win but has no stored move has a dashed outline (class
// open): it was only not explored.
#ifndef TESS_TESSGRAPH_DOT_HPP
#define TESS_TESSGRAPH_DOT_HPP

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tessgraph/storegraph.hpp"

namespace tess {

struct DotStyle {
    std::string name = "tessgraph";  // the graph's name (the level's)
    std::string layout;              // the layout engine to name in the graph; empty names none
    bool compact = false;
    bool edgelabels = true;  // false: the moves as the edges' tooltips (a force layout has no room for them)
    std::string title;       // a line over the graph; empty for none
    // From the table, by position index: moves to a win, nowinmoves for a
    // dead position; empty without a table.
    std::vector<std::uint32_t> towin;
    std::int64_t maxtowin = 0;  // the most moves to a win of the level's positions
};

// `kept` holds one flag per position index, `path` the solution's posnums.
std::string dottext(const StoreGraph& g, const std::vector<char>& kept, const std::vector<int>& path,
                    const DotStyle& style);

// s as a DOT quoted string: quotes and backslashes escaped, any byte that is
// not printable ASCII shown as "?", so that no name can end the string or
// bring in bytes that are not text.
std::string dotquoted(std::string_view s);

}  // namespace tess

#endif
