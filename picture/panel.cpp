// Drawing the control panel. Coordinates reach the graphics operations as
// 16-bit values, as they did on the original screen, so a centred text that
// is wider than the screen wraps the same way there and here.
#include "picture/panel.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace tess::viewer {
namespace {

// Paints the whole panel in one pass of setupscreen: bars and board area first, the level and
// status texts over them, then the buttons from the two tables. The Graphics object carries
// colours and text size from call to call, so the order counts: button draws at whatever size is
// set, while button2 switches to 2 and leaves 1 behind. Texts are cut to the same length for
// measuring and for drawing, so that centring fits what appears.
constexpr std::size_t longesttext = 255;

// Values up to 32767 pass unchanged; 32768 comes out as -32768.
int coordinate(std::int32_t v) { return static_cast<std::int16_t>(v); }

void fillbar(Graphics& g, std::int32_t colour, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    setfillstyle(g, solidfill, colour);
    bar(g, coordinate(x1), coordinate(y1), coordinate(x2), coordinate(y2));
}

void text(Graphics& g, std::int32_t x, std::int32_t y, std::string_view s)
{
    outtextxy(g, coordinate(x), coordinate(y), s.substr(0, longesttext));
}

// Half the width, the remainder dropped.
std::int32_t halfwidth(const Graphics& g, std::string_view s) { return textwidth(g, s.substr(0, longesttext)) >> 1; }

// The bevel of both large buttons: light top and left, dark bottom and
// right, height h.
void bevel(Graphics& g, std::int32_t x, std::int32_t y, std::int32_t h, std::int32_t face)
{
    // The light bars run through the bottom left and top right 5 x 5 blocks, and corner then
    // darkens half of each, so the corners have to follow the bars. The face fills what the 5
    // pixel edges leave: 120 x 15 for h = 25, 120 x 21 for h = 31.
    fillbar(g, lightgray, x, y, x + 129, y + 4);
    fillbar(g, lightgray, x, y, x + 4, y + h - 1);
    fillbar(g, darkgray, x + 5, y + h - 5, x + 129, y + h - 1);
    fillbar(g, darkgray, x + 125, y + 5, x + 129, y + h - 1);
    corner(g, x, y + h - 5);
    corner(g, x + 125, y);
    fillbar(g, face, x + 5, y + 5, x + 124, y + h - 6);
}

struct LargeButton {
    std::string_view caption;
    std::int32_t y;
    std::int32_t face;
    std::int32_t captioncolour;
};

// The tops lie 29 apart, which leaves 4 pixels between buttons 25 high. EXIT continues the step at
// 409 and, being 31 high, ends at 439, level with the board area.
constexpr std::array<LargeButton, 11> buttons{{
    {"RESET BOARD", 90, black, darkgray},
    {"SAVE BOARD", 119, black, darkgray},
    {"LOAD BOARD", 148, blue, white},
    {"UNDO LAST STEP", 177, black, darkgray},
    {"UNDO LAST MOVE", 206, black, darkgray},
    {"REPLAY CURRENT", 235, black, darkgray},
    {"REPLAY BEST", 264, lightcyan, black},
    {"SCOREBOARD", 293, yellow, black},
    {"SET UP", 322, yellow, black},
    {"HELP", 351, lightgreen, black},
    {"INFO", 380, lightgreen, black},
}};

struct SmallButton {
    std::string_view caption;
    std::int32_t x1;
    std::int32_t x2;
    std::int32_t face;
    // Pixels added to the caption's start; a negative value moves it left.
    std::int32_t nudge;
};

constexpr std::array<SmallButton, 5> smallbuttons{{
    {"<<", 505, 522, red, 1},
    {"<", 524, 541, red, 0},
    {"LEVEL", 543, 596, blue, 0},
    {">", 598, 615, green, 0},
    {">>", 617, 634, green, -1},
}};

}  // namespace

void corner(Graphics& g, std::int32_t x, std::int32_t y)
{
    // Row a starts at column 4 - a, so the rows take 1 to 5 pixels and the diagonal itself is
    // dark.
    for (std::int32_t a = 0; a <= 4; ++a)
        for (std::int32_t b = 4 - a; b <= 4; ++b) putpixel(g, coordinate(x + b), coordinate(y + a), darkgray);
}

void button(Graphics& g, std::int32_t x, std::int32_t y, std::int32_t face, std::int32_t captioncolour,
            std::string_view caption)
{
    bevel(g, x, y, 25, face);
    setcolor(g, captioncolour);
    // x + 65 is the middle of the 130 pixels; a caption 88 wide starts at x + 21.
    text(g, x + 65 - halfwidth(g, caption), y + 9, caption);
}

void bigbutton(Graphics& g, std::int32_t x, std::int32_t y, std::int32_t face, std::int32_t captioncolour,
               std::string_view caption)
{
    bevel(g, x, y, 31, face);
    settextstyle(g, defaultfont, horizdir, 2);
    setcolor(g, captioncolour);
    text(g, x + 65 - halfwidth(g, caption), y + 8, caption);
    settextstyle(g, defaultfont, horizdir, 1);
}

void smallbutton(Graphics& g, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t face,
                 std::int32_t captioncolour, std::string_view caption, std::int32_t nudge)
{
    fillbar(g, lightgray, x1, y1, x2, y1 + 1);
    fillbar(g, lightgray, x1, y1, x1 + 1, y2);
    fillbar(g, darkgray, x1 + 2, y2 - 1, x2, y2);
    fillbar(g, darkgray, x2 - 1, y1 + 2, x2, y2);
    // With edges 2 pixels thick, one dark pixel in each mixed corner does the work of corner.
    putpixel(g, coordinate(x1 + 1), coordinate(y2), darkgray);
    putpixel(g, coordinate(x2), coordinate(y1 + 1), darkgray);
    fillbar(g, face, x1 + 2, y1 + 2, x2 - 2, y2 - 2);
    setcolor(g, captioncolour);
    // For x1 = 505, x2 = 522 and a caption 16 wide, d is 1 / 2 = 0, and a nudge of 1 starts the
    // text at 508.
    const std::int32_t d = (x2 - x1 - static_cast<std::int32_t>(textwidth(g, caption.substr(0, longesttext)))) / 2;
    text(g, x1 + 2 + d + nudge, y1 + 5, caption);
}

void setupscreen(Graphics& g, std::string_view t, std::string_view u, std::string_view status)
{
    fillbar(g, red, 4, 444, 318, 475);
    fillbar(g, green, 323, 444, 635, 475);
    fillbar(g, darkgray, 0, 0, 499, 439);
    settextstyle(g, defaultfont, horizdir, 2);
    setcolor(g, white);
    const std::string leveltext = (std::string("LEVEL: ") + std::string(t)).substr(0, longesttext);
    text(g, 94, 453, leveltext);
    // A status text longer than the level's starts further left, so that it
    // ends inside the bar.
    const auto statuswidth = static_cast<std::int32_t>(textwidth(g, status.substr(0, longesttext)));
    text(g, std::min<std::int32_t>(372, 632 - statuswidth), 453, status);
    settextstyle(g, defaultfont, horizdir, 1);

    for (const LargeButton& b : buttons) button(g, 505, b.y, b.face, b.captioncolour, b.caption);
    bigbutton(g, 505, 409, red, white, "EXIT");

    fillbar(g, red, 505, 60, 634, 80);
    setcolor(g, white);
    text(g, 570 - halfwidth(g, "PLAYER 1"), 66, "PLAYER 1");
    text(g, 570 - halfwidth(g, u), 41, u);

    for (const SmallButton& b : smallbuttons) smallbutton(g, b.x1, 5, b.x2, 22, b.face, white, b.caption, b.nudge);
}

}  // namespace tess::viewer
