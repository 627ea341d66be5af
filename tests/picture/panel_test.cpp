// The control panel: where every caption starts, in which colour and on
// which face, the bevels and their corners, and the black left between
// the parts.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "picture/panel.hpp"
#include "tests/picture/picturetest.hpp"
#include "tests/support/casename.hpp"

namespace tess::viewer {
namespace {

using testing::expectpicture;
using testing::pixelsnotof;

std::unique_ptr<Graphics> panel(std::string_view t, std::string_view u)
{
    auto g = testing::blankscreen();
    setupscreen(*g, t, u);
    return g;
}

struct Box {
    int x1, y1, x2, y2;
};

// The text in the font at (x, y): every set pixel of its glyphs on the
// screen in the caption colour, every clear one that lies inside `face` in
// the face colour (a caption draws no background).
void expecttext(const Graphics& g, int x, int y, std::string_view text, int size, int colour, Box face, int facecolour)
{
    int wrong = 0;
    for (std::size_t n = 0; n < text.size(); ++n) {
        const auto& rows = glyph(static_cast<unsigned char>(text[n]));
        for (int r = 0; r < 8 * size; ++r)
            for (int c = 0; c < 8 * size; ++c) {
                const int px = x + static_cast<int>(n) * 8 * size + c;
                const int py = y + r;
                const bool set = (rows[static_cast<std::size_t>(r / size)] & (0x80 >> (c / size))) != 0;
                if (px < 0 || px >= screenwidth || py < 0 || py >= screenheight) continue;
                const bool inface = px >= face.x1 && px <= face.x2 && py >= face.y1 && py <= face.y2;
                if (set ? getpixel(g, px, py) != colour : inface && getpixel(g, px, py) != facecolour) ++wrong;
            }
    }
    EXPECT_EQ(wrong, 0) << "\"" << text << "\" at (" << x << ", " << y << ")";
}

struct Caption {
    std::string text;
    int x, y, size, colour;
    Box face;
    int facecolour;
};

void PrintTo(const Caption& c, std::ostream* os) { *os << c.text; }

class PanelCaption : public ::testing::TestWithParam<Caption> {};

TEST_P(PanelCaption, StartsAtItsPoint)
{
    const Caption& c = GetParam();
    auto g = panel("1", "NAMELESS");
    expecttext(*g, c.x, c.y, c.text, c.size, c.colour, c.face, c.facecolour);
}

// The face of the large button at row y.
Box face(int y) { return {510, y + 5, 629, y + 19}; }

INSTANTIATE_TEST_SUITE_P(Panel, PanelCaption,
                         ::testing::Values(Caption{"RESET BOARD", 526, 99, 1, darkgray, face(90), black},
                                           Caption{"SAVE BOARD", 530, 128, 1, darkgray, face(119), black},
                                           Caption{"LOAD BOARD", 530, 157, 1, white, face(148), blue},
                                           Caption{"UNDO LAST STEP", 514, 186, 1, darkgray, face(177), black},
                                           Caption{"UNDO LAST MOVE", 514, 215, 1, darkgray, face(206), black},
                                           Caption{"REPLAY CURRENT", 514, 244, 1, darkgray, face(235), black},
                                           Caption{"REPLAY BEST", 526, 273, 1, black, face(264), lightcyan},
                                           Caption{"SCOREBOARD", 530, 302, 1, black, face(293), yellow},
                                           Caption{"SET UP", 546, 331, 1, black, face(322), yellow},
                                           Caption{"HELP", 554, 360, 1, black, face(351), lightgreen},
                                           Caption{"INFO", 554, 389, 1, black, face(380), lightgreen},
                                           Caption{"EXIT", 538, 417, 2, white, {510, 414, 629, 434}, red},
                                           Caption{"<<", 508, 10, 1, white, {507, 7, 520, 20}, red},
                                           Caption{"<", 530, 10, 1, white, {526, 7, 539, 20}, red},
                                           Caption{"LEVEL", 551, 10, 1, white, {545, 7, 594, 20}, blue},
                                           Caption{">", 604, 10, 1, white, {600, 7, 613, 20}, green},
                                           Caption{">>", 618, 10, 1, white, {619, 7, 632, 20}, green},
                                           Caption{"PLAYER 1", 538, 66, 1, white, {505, 60, 634, 80}, red},
                                           Caption{"NAMELESS", 538, 41, 1, white, {505, 23, 634, 59}, black},
                                           Caption{"LEVEL: 1", 94, 453, 2, white, {4, 444, 318, 475}, red},
                                           Caption{"Best: 99 moves", 372, 453, 2, white, {323, 444, 635, 475}, green}),
                         // The arrows spelled out, the words run together: "<<" is LeftLeft,
                         // "LEVEL: 1" Level1.
                         [](const auto& info) {
                             std::string words;
                             for (char c : info.param.text)
                                 words += c == '<' ? " left "
                                          : c == '>'
                                              ? " right "
                                              : std::string(
                                                    1, static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
                             return tess::testing::casename(words);
                         });

TEST(Panel, LargeButtonsHaveTheirBevelCorners)
{
    auto g = panel("1", "NAMELESS");
    // Bottom left of "RESET BOARD" (505, 90): the light left band, the dark
    // bottom band and between them the diagonal joint from (509, 110) to
    // (505, 114); below it the black gap to the next button.
    expectpicture(*g, 505, 108,
                  {
                      "wwwwwkkk",
                      "wwwwwkkk",
                      "wwwwdddd",
                      "wwwddddd",
                      "wwdddddd",
                      "wddddddd",
                      "dddddddd",
                      "kkkkkkkk",
                  });
    // Top right: the light top band meets the dark right band.
    expectpicture(*g, 626, 90,
                  {
                      "wwwwwwwwdk",
                      "wwwwwwwddk",
                      "wwwwwwdddk",
                      "wwwwwddddk",
                      "wwwwdddddk",
                      "kkkkdddddk",
                  });
    // "EXIT" is 31 rows high: its joint starts at row 409 + 26.
    expectpicture(*g, 505, 433,
                  {
                      "wwwwwrrr",
                      "wwwwwrrr",
                      "wwwwdddd",
                      "wwwddddd",
                      "wwdddddd",
                      "wddddddd",
                      "dddddddd",
                  });
}

TEST(Panel, SmallButtonsHaveOnePixelJoints)
{
    auto g = panel("1", "NAMELESS");
    // "<<" fills (505, 5) to (522, 22): its four corners, with the black
    // column 523 beside it.
    expectpicture(*g, 505, 5, {"wwww", "wwww", "wwrr", "wwrr"});
    expectpicture(*g, 505, 19, {"wwrr", "wwrr", "wwdd", "wddd"});
    expectpicture(*g, 519, 5, {"wwwwk", "wwwdk", "rrddk", "rrddk"});
    expectpicture(*g, 519, 19, {"rrddk", "rrddk", "ddddk", "ddddk"});
}

TEST(Panel, TheBoardAreaAndTheBarsHaveTheirColours)
{
    auto g = panel("1", "NAMELESS");
    EXPECT_EQ(pixelsnotof(*g, 0, 0, 499, 439, darkgray), 0);
    EXPECT_EQ(pixelsnotof(*g, 505, 60, 634, 65, red), 0);
    EXPECT_EQ(pixelsnotof(*g, 4, 444, 318, 452, red), 0);
    EXPECT_EQ(pixelsnotof(*g, 323, 444, 635, 452, green), 0);
    EXPECT_EQ(pixelsnotof(*g, 4, 470, 318, 475, red), 0);
    EXPECT_EQ(pixelsnotof(*g, 323, 470, 635, 475, green), 0);
}

TEST(Panel, EverythingBetweenThePartsStaysBlack)
{
    auto g = panel("1", "NAMELESS");
    const std::vector<Box> gaps{
        {500, 0, 504, 443},  // between the board area and the buttons
        {635, 0, 639, 443},  // right of the buttons
        {505, 0, 634, 4},    // above the small buttons
        {523, 5, 523, 22},   // between the small buttons
        {542, 5, 542, 22},    {597, 5, 597, 22},    {616, 5, 616, 22},  {505, 23, 634, 40},  // above the level name
        {505, 49, 634, 59},                                                                  // below it
        {505, 81, 634, 89},                                              // between the player bar and the buttons
        {0, 440, 639, 443},                                              // between the board area and the status bars
        {0, 444, 3, 479},                                                // beside the status bars
        {319, 444, 322, 479}, {636, 444, 639, 479}, {0, 476, 639, 479},  // below them
    };
    for (const Box& b : gaps) EXPECT_EQ(pixelsnotof(*g, b.x1, b.y1, b.x2, b.y2, black), 0) << b.x1 << "," << b.y1;
    // The four-pixel gaps between the large buttons.
    for (int y = 115; y < 409; y += 29) EXPECT_EQ(pixelsnotof(*g, 505, y, 634, y + 3, black), 0) << y;
    // And nothing of the level name's row but the name itself.
    EXPECT_EQ(pixelsnotof(*g, 505, 41, 537, 48, black), 0);
    EXPECT_EQ(pixelsnotof(*g, 602, 41, 634, 48, black), 0);
}

TEST(Panel, TheLevelNameIsCentredOnColumn570)
{
    // Odd widths drop the half pixel: 3 characters, 24 pixels, from 558.
    auto g = panel("1", "ABC");
    expecttext(*g, 558, 41, "ABC", 1, white, {505, 23, 634, 59}, black);
    // An empty name draws nothing.
    auto empty = panel("1", "");
    EXPECT_EQ(pixelsnotof(*empty, 505, 23, 634, 59, black), 0);
    // A long name reaches into the board area.
    auto wide = panel("1", "TWENTY CHARACTERS!!");
    expecttext(*wide, 570 - 76, 41, "TWENTY CHARACTERS!!", 1, white, {0, 0, -1, -1}, black);
}

TEST(Panel, TheLevelNumberIsShownAsTyped)
{
    auto g = panel("0012abcdefgh", "X");
    expecttext(*g, 94, 453, "LEVEL: 0012abcdefgh", 2, white, {4, 444, 318, 475}, red);
    // A name is kept to 255 characters: 2040 pixels centred on 570 start
    // at -450, so the 58th "W" stands at column 6.
    auto huge = panel(std::string(1000, '9'), std::string(1000, 'W'));
    expecttext(*huge, 6, 41, "W", 1, white, {0, 0, -1, -1}, black);
    expecttext(*huge, 94, 453, "LEVEL: 99999999999999999999999999", 2, white, {4, 444, 318, 475}, red);
}

TEST(Panel, SetupscreenLeavesTextSizeOne)
{
    auto g = panel("1", "NAMELESS");
    EXPECT_EQ(g->textsize, 1);
}

}  // namespace
}  // namespace tess::viewer
