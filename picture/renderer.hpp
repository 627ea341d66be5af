// The board renderer: every cell of the 22 x 22 board area drawn once, the
// floors as small squares and every other cell as a raised tile joined to
// its same neighbours, with the ankh icon, the blob marks and the slider
// track on top.
#ifndef TESS_PICTURE_RENDERER_HPP
#define TESS_PICTURE_RENDERER_HPP

#include <cstdint>

#include "picture/graphics.hpp"
#include "picture/loading.hpp"

namespace tess::viewer {

// Pixel column and row of the top-left corner of a cell.
constexpr std::int32_t cellleft(std::int32_t i) { return 19 * i + 32; }
constexpr std::int32_t celltop(std::int32_t j) { return 19 * j + 2; }

// The 13 x 13 floor square at +3..+15 of a cell.
void square(Graphics& g, std::int32_t i, std::int32_t j, std::int32_t colour);

void drawcells(Graphics& g, const Level& lv);

// The pixels a board of that many columns and lines takes, with a margin
// of boardmargin pixels around it, within the screen.
constexpr int boardmargin = 8;
PixelRect boardarea(std::int32_t columns, std::int32_t lines);

}  // namespace tess::viewer

#endif
