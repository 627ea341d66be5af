// The board's own rules: its size and the leave-a-cell rule.
#include "rules/board.hpp"

#include <algorithm>

namespace tess {

void setboardsize(Board& b, std::int32_t w, std::int32_t h)
{
    b.boardwidth = w;
    b.boardheight = h;
    b.areawidth = std::clamp(w, 0, maxside);
    b.areaheight = std::clamp(h, 0, maxside);
}

void leavecell(Board& b, int x, int y)
{
    if (!insidearea(b, x, y)) return;
    cellword f = floorclass(b.board[x][y]);
    b.board[x][y] = f == crumblingfloor ? walltile : (f | emptytile);
}

}  // namespace tess
