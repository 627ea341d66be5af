// Stored positions in the viewer's words, and the walks between them.
#include "picture/positions.hpp"

#include <algorithm>

namespace tess::viewer {

std::uint16_t viewerword(tess::cellword c)
{
    const tess::cellword tile = tess::tilecode(c);
    if (tile == tess::fixedankhtile) return wallcell;
    if (tile != tess::emptytile) return static_cast<std::uint16_t>(tile);
    switch (tess::floorclass(c)) {
        case tess::goalfloor: return goalfloor;
        case tess::crumblingfloor: return crumblingfloor;
        case tess::exitfloor: return exitfloor;
        case tess::barrierfloor: return barrierfloor;
        default: return emptycell;
    }
}

void boardfromposition(Level& lv, const tess::Board& b)
{
    // Callers reuse one Level for several boards, so old cells and the old ankh place must go
    // first.
    for (auto& column : lv.board) column.fill(emptycell);
    lv.ankhx = 0;
    lv.ankhy = 0;
    lv.x = b.boardwidth;
    lv.y = b.boardheight;
    // Column and line 49 are the last the viewer's board holds.
    const int w = std::min(b.areawidth, boardcells - 1);
    const int h = std::min(b.areaheight, boardcells - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const tess::cellword c = b.board[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            lv.board[static_cast<std::size_t>(x + 1)][static_cast<std::size_t>(y + 1)] = viewerword(c);
            // Tested on the stored cell, since the translated word no longer tells an ankh from a
            // wall.
            if (tess::tilecode(c) == tess::fixedankhtile) {
                lv.ankhx = x + 1;
                lv.ankhy = y + 1;
            }
        }
}

std::int32_t bestwon(const tess::PosStore& s)
{
    std::int32_t best = -1;
    for (std::int32_t n = 0; n < tess::slotcount; ++n) {
        if (!tess::slotused(s, n) || !tess::iswon(s, n)) continue;
        if (best < 0 || tess::movesof(s, n) < tess::movesof(s, best)) best = n;
    }
    return best;
}

std::vector<std::int32_t> pathto(const tess::PosStore& s, std::int32_t n)
{
    std::vector<std::int32_t> path{n};
    // A way back longer than the number of slots has passed one twice.
    while (path.back() != 0) {
        if (path.size() > static_cast<std::size_t>(tess::slotcount)) return {};
        path.push_back(tess::parentof(s, path.back()));
    }
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace tess::viewer
