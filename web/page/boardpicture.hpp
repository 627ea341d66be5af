// The page's picture of the board: the board alone, cut out of the viewer's
// screen as `tessview --board` cuts it, for the board the explorer shows (a
// push under way included) and for each step of the solution's walk; why
// there is none for a board the viewer does not draw; and the board cell
// under a pixel of it, for a click or a tap on the picture.
#ifndef TESS_WEB_PAGE_BOARDPICTURE_HPP
#define TESS_WEB_PAGE_BOARDPICTURE_HPP

#include <cstdint>

#include "picture/graphics.hpp"
#include "picture/loading.hpp"
#include "picture/walk.hpp"
#include "rules/board.hpp"

namespace tess {

// Why a board has no picture; the page says it in its own words.
enum class NoPicture : std::int32_t {
    none = 0,      // the picture is drawn
    noboard = 1,   // the explorer shows no board (it stopped, or nothing is open)
    nocells = 2,   // the level has no cells to draw
    toolarge = 3,  // more than 22 columns or rows
};

struct BoardPicture {
    tess::viewer::Image image;
    tess::viewer::PixelRect area;  // where the image lies on the viewer's screen
    std::int32_t columns = 0;      // the board's measured size
    std::int32_t rows = 0;
    NoPicture why = NoPicture::noboard;
};

// Why the board b has no picture, or none when it has.
NoPicture whynopicture(const tess::Board& b);

// The picture of the board b, drawn on g (cleared as initgraph clears it)
// through lv; no image where whynopicture says why.
void drawboardpicture(BoardPicture& p, tess::viewer::Graphics& g, tess::viewer::Level& lv, const tess::Board& b);

// The picture of one step of a walk on the board b (a board of the level,
// for its size).
void drawwalkpicture(BoardPicture& p, tess::viewer::Graphics& g, tess::viewer::Level& lv, const tess::viewer::Frame& f,
                     std::int32_t moves, const tess::Board& b);

// The board cell under pixel (x, y) of the picture, as x + 256 * y of the
// cell, or -1 where no cell of the board is (the margin, the faces between
// the screen's edge and the board).
std::int32_t cellatpixel(const BoardPicture& p, std::int32_t x, std::int32_t y);

}  // namespace tess

#endif
