// Drawing one stored position off screen.
#include "picture/storedboard.hpp"

#include <memory>

#include "picture/loading.hpp"
#include "picture/panel.hpp"
#include "picture/positions.hpp"
#include "picture/renderer.hpp"

namespace tess::viewer {

Image storedboard(const tess::PosStore& s, const tess::Board& level, std::int32_t n, int scale)
{
    // The board, the level and the frame buffer are too large for the stack.
    auto b = std::make_unique<tess::Board>(level);
    auto lv = std::make_unique<Level>();
    auto g = std::make_unique<Graphics>();
    tess::loadboard(s, *b, n);
    boardfromposition(*lv, *b);
    // The screen as it is opened: black, white drawing and fill colours,
    // text size 1. The panel's texts lie outside the board's area, so none
    // of them shows.
    g->pixels.fill(black);
    g->fillcolour = white;
    g->drawcolour = white;
    g->textsize = 1;
    setupscreen(*g, "", "");
    drawcells(*g, *lv);
    return cutout(*g, boardarea(b->boardwidth, b->boardheight), scale);
}

}  // namespace tess::viewer
