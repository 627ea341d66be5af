// A stored position's board as the viewer draws it for a picture of the
// board alone: the whole screen drawn, panel and board, and the board that
// the level takes cut out of it. tessview --position N --board draws the
// same pixels.
#ifndef TESS_PICTURE_STOREDBOARD_HPP
#define TESS_PICTURE_STOREDBOARD_HPP

#include <cstdint>

#include "graph/posstore.hpp"
#include "picture/graphics.hpp"
#include "rules/board.hpp"

namespace tess::viewer {

// The board of position n of s (a used slot), level being the level as the
// explorer reads it, each pixel a scale x scale block.
Image storedboard(const tess::PosStore& s, const tess::Board& level, std::int32_t n, int scale = 1);

}  // namespace tess::viewer

#endif
