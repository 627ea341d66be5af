// The board alone, as tessview --board draws it.
#include "web/page/boardpicture.hpp"

#include "picture/panel.hpp"
#include "picture/positions.hpp"
#include "picture/renderer.hpp"

namespace tess {
namespace {

// The side of a cell on the viewer's screen, its faces included.
constexpr std::int32_t cellpitch = tess::viewer::cellleft(1) - tess::viewer::cellleft(0);

void cut(BoardPicture& p, const tess::viewer::Graphics& g, const tess::Board& b)
{
    p.area = tess::viewer::boardarea(b.boardwidth, b.boardheight);
    p.image = tess::viewer::cutout(g, p.area, 1);
}

// Floor division, for pixels left of or above the first cell.
std::int32_t floordiv(std::int32_t a, std::int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

NoPicture whynopicture(const tess::Board& b)
{
    if (b.boardwidth <= 0 || b.boardheight <= 0) return NoPicture::nocells;
    if (b.boardwidth > tess::viewer::largestlevel || b.boardheight > tess::viewer::largestlevel)
        return NoPicture::toolarge;
    return NoPicture::none;
}

void drawboardpicture(BoardPicture& p, tess::viewer::Graphics& g, tess::viewer::Level& lv, const tess::Board& b)
{
    p.columns = b.boardwidth;
    p.rows = b.boardheight;
    p.why = whynopicture(b);
    p.image = {};
    if (p.why != NoPicture::none) return;
    // The panel's texts lie outside the board's area: none of them shows.
    tess::viewer::boardfromposition(lv, b);
    tess::viewer::setupscreen(g, "", "");
    tess::viewer::drawcells(g, lv);
    cut(p, g, b);
}

void drawwalkpicture(BoardPicture& p, tess::viewer::Graphics& g, tess::viewer::Level& lv, const tess::viewer::Frame& f,
                     std::int32_t moves, const tess::Board& b)
{
    p.columns = b.boardwidth;
    p.rows = b.boardheight;
    p.why = whynopicture(b);
    p.image = {};
    if (p.why != NoPicture::none) return;
    tess::viewer::drawframe(g, lv, "", "", f, moves);
    cut(p, g, b);
}

std::int32_t cellatpixel(const BoardPicture& p, std::int32_t x, std::int32_t y)
{
    if (p.why != NoPicture::none || x < 0 || y < 0 || x >= p.image.width || y >= p.image.height) return -1;
    // Cell i of the viewer (from 1) is the board's column i - 1.
    const std::int32_t column = floordiv(p.area.left + x - tess::viewer::cellleft(0), cellpitch) - 1;
    const std::int32_t row = floordiv(p.area.top + y - tess::viewer::celltop(0), cellpitch) - 1;
    if (column < 0 || row < 0 || column >= p.columns || row >= p.rows) return -1;
    return column + 256 * row;
}

}  // namespace tess
