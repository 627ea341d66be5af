// The heat map of a level's table: every position by its moves from the
// start (across) and to a win (up), each cell shaded by how many positions
// it holds, the dead positions in a band of their own over the rest, the
// start ringed, the cells of wins and of the shortest solutions outlined,
// and the figures in the title. At most maxheatside pixels a side, for any
// level: where the moves are more than the pixels, a cell takes several.
#ifndef TESS_TESSGRAPH_HEATMAP_HPP
#define TESS_TESSGRAPH_HEATMAP_HPP

#include <string>

#include "graph/tablefigures.hpp"
#include "tessgraph/canvas.hpp"
#include "tessgraph/tablescan.hpp"

namespace tess {

constexpr int maxheatside = 2000;

struct HeatMap {
    Canvas canvas;
    int columns = 0;  // the cells across and up, the dead band left out
    int rows = 0;
};

HeatMap heatmap(const TableScan& s, const TableFigures& f, const std::string& name);

// The lines of the figures that the titles of the table's pictures give.
std::string tabletitle(const TableFigures& f);

}  // namespace tess

#endif
