// The control panel around the board: the dark grey board area, the
// column of bevelled buttons, the five small level buttons, the level name,
// the "PLAYER 1" bar and the two status bars. It is only drawn; nothing
// reacts to its buttons.
#ifndef TESS_PICTURE_PANEL_HPP
#define TESS_PICTURE_PANEL_HPP

#include <cstdint>
#include <string_view>

#include "picture/graphics.hpp"

namespace tess::viewer {

// The dark half of a 5 x 5 bevel corner with its top left pixel at (x, y).
void corner(Graphics& g, std::int32_t x, std::int32_t y);
// A 130 x 25 bevelled button, caption at the current text size.
void button(Graphics& g, std::int32_t x, std::int32_t y, std::int32_t face, std::int32_t captioncolour,
            std::string_view caption);
// A 130 x 31 bevelled button, caption at text size 2.
void bigbutton(Graphics& g, std::int32_t x, std::int32_t y, std::int32_t face, std::int32_t captioncolour,
               std::string_view caption);
// A small bevelled button filling (x1, y1) to (x2, y2), its caption moved
// right by nudge pixels.
void smallbutton(Graphics& g, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t face,
                 std::int32_t captioncolour, std::string_view caption, std::int32_t nudge);

// What the right status bar says of a level.
constexpr std::string_view beststatus = "Best: 99 moves";

// The whole panel; t is the level number as text, u the level name, status
// the text of the right status bar. Leaves the text size at 1.
void setupscreen(Graphics& g, std::string_view t, std::string_view u, std::string_view status = beststatus);

}  // namespace tess::viewer

#endif
