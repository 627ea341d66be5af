// The pictures of a level's table, each in the formats asked for: the heat
// map ("svg", "png"), drawn by tessgraph itself, and the graph of the
// shortest solutions ("dot", "svg", "png"), laid out by Graphviz with its
// labels where they stay readable, else compact. Both at most
// tablepixels a side.
#ifndef TESS_TESSGRAPH_TABLEPICTURES_HPP
#define TESS_TESSGRAPH_TABLEPICTURES_HPP

#include <string>
#include <vector>

#include "graph/tablefigures.hpp"
#include "tessgraph/solutiongraph.hpp"
#include "tessgraph/tablescan.hpp"

namespace tess {

constexpr double tablepixels = 2000;

struct TablePictures {
    bool ok = false;
    std::string error;                  // why they could not be drawn
    std::vector<std::string> pictures;  // one per format, in that order
    std::string drawn;                  // what they show, as the "Wrote" line says it
    std::string layout;                 // how a graph was laid out, empty for the heat map
};

TablePictures drawheatmap(const TableScan& s, const TableFigures& f, const std::string& name,
                          const std::vector<std::string>& formats);

TablePictures drawsolutions(const SolutionGraph& g, const TableFigures& f, const std::string& name,
                            const std::vector<std::string>& formats);

}  // namespace tess

#endif
