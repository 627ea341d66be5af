// The graphics operations on the frame buffer: bar and rectangle with
// their corners included, the degenerate rectangles, clipping at the edge
// of the screen, text placed by its top-left corner without background,
// and the text width.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "picture/graphics.hpp"
#include "tests/picture/picturetest.hpp"

namespace tess::viewer {
namespace {

using testing::blankscreen;
using testing::expectpixels;
using testing::pixelsnotof;

TEST(Graphics, BarFillsBothCornersAndNothingAround)
{
    auto g = blankscreen();
    setfillstyle(*g, solidfill, red);
    bar(*g, 10, 20, 12, 21);
    expectpixels(*g, {{10, 20, red},
                      {12, 20, red},
                      {10, 21, red},
                      {12, 21, red},
                      {11, 20, red},
                      {9, 20, black},
                      {13, 21, black},
                      {10, 19, black},
                      {12, 22, black}});
    EXPECT_EQ(pixelsnotof(*g, 0, 0, 639, 479, black), 6);
}

struct RectangleCase {
    // Becomes part of the test's name, so it may hold only letters and digits and has to be unique
    // among the cases.
    const char* name;
    int x1, y1, x2, y2;
    int drawn;  // pixels set
    std::vector<testing::Pixel> pixels;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RectangleCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const RectangleCase& c, std::ostream* os) { *os << c.name; }

class RectangleShape : public ::testing::TestWithParam<RectangleCase> {};

TEST_P(RectangleShape, DrawsItsBorderOnly)
{
    const RectangleCase& c = GetParam();
    auto g = blankscreen();
    setcolor(*g, yellow);
    rectangle(*g, c.x1, c.y1, c.x2, c.y2);
    expectpixels(*g, c.pixels);
    // Pixels shared by two sides count once: the box has 2 x 5 + 2 x 4 - 4 = 14. A row or column
    // collapses to a single line, and of the offscreen case only three pixels of the right side
    // and three of the bottom remain, with (2, 2) in both.
    EXPECT_EQ(pixelsnotof(*g, 0, 0, 639, 479, black), c.drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Graphics, RectangleShape,
    ::testing::Values(
        // A 5 x 4 box: 14 border pixels, the inside untouched.
        RectangleCase{"box",
                      10,
                      10,
                      14,
                      13,
                      14,
                      {{10, 10, yellow},
                       {14, 10, yellow},
                       {10, 13, yellow},
                       {14, 13, yellow},
                       {12, 10, yellow},
                       {10, 12, yellow},
                       {11, 11, black},
                       {13, 12, black},
                       {15, 10, black},
                       {10, 14, black}}},
        RectangleCase{"row", 3, 7, 8, 7, 6, {{3, 7, yellow}, {8, 7, yellow}, {2, 7, black}, {9, 7, black}}},
        RectangleCase{"column", 4, 2, 4, 6, 5, {{4, 2, yellow}, {4, 6, yellow}, {4, 1, black}, {4, 7, black}}},
        RectangleCase{"pixel", 30, 40, 30, 40, 1, {{30, 40, yellow}, {31, 40, black}, {30, 41, black}}},
        // Two pixels wide: the whole area.
        RectangleCase{"twowide", 20, 20, 21, 25, 12, {{20, 22, yellow}, {21, 23, yellow}}},
        // Cut at the screen's edge.
        RectangleCase{"offscreen", -3, -3, 2, 2, 5, {{2, 0, yellow}, {0, 2, yellow}, {1, 1, black}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Graphics, PixelsOutsideTheScreenAreDropped)
{
    auto g = blankscreen();
    putpixel(*g, 640, 0, red);  // would be (0, 1) if rows ran on
    putpixel(*g, -1, 1, red);   // would be (639, 0)
    putpixel(*g, 0, 480, red);
    putpixel(*g, 5, -1, red);
    setfillstyle(*g, solidfill, green);
    bar(*g, 630, 470, 100000, 100000);
    bar(*g, -100000, -100000, -1, -1);
    expectpixels(*g, {{0, 1, black}, {639, 0, black}, {639, 479, green}, {630, 470, green}, {629, 470, black}});
    EXPECT_EQ(pixelsnotof(*g, 0, 0, 639, 479, black), 100);
    putpixel(*g, 639, 479, lightblue);
    EXPECT_EQ(getpixel(*g, 639, 479), lightblue);
}

// The glyph's set bits in the drawing colour, its clear bits untouched.
void expectglyph(const Graphics& g, int x, int y, unsigned char c, int size, int colour, int background)
{
    const auto& rows = glyph(c);
    for (int r = 0; r < 8 * size; ++r)
        for (int col = 0; col < 8 * size; ++col) {
            // The high bit of a row byte is the leftmost pixel, and dividing by size repeats each
            // bit. At size 2, col 5 and r 5 both give index 2, so row 2 is tested with 0x80 >> 2 =
            // 0x20.
            const bool set = (rows[static_cast<std::size_t>(r / size)] & (0x80 >> (col / size))) != 0;
            ASSERT_EQ(static_cast<int>(getpixel(g, x + col, y + r)), set ? colour : background)
                << "'" << c << "' at +" << col << ",+" << r;
        }
}

TEST(Graphics, TextStandsOnItsTopLeftCornerWithoutBackground)
{
    auto g = blankscreen();
    setfillstyle(*g, solidfill, red);
    // A red ground makes clear glyph bits visible: text that painted its own background would turn
    // them another colour.
    bar(*g, 90, 40, 140, 70);
    setcolor(*g, white);
    outtextxy(*g, 100, 50, "Ab");
    expectglyph(*g, 100, 50, 'A', 1, white, red);
    expectglyph(*g, 108, 50, 'b', 1, white, red);
    // Nothing beyond the two 8 x 8 cells changed.
    EXPECT_EQ(pixelsnotof(*g, 90, 40, 140, 49, red), 0);
    // Two characters of 8 pixels from x 100 end at 115, and the cells end at y 57, so these strips
    // start right beside and below them.
    EXPECT_EQ(pixelsnotof(*g, 116, 50, 140, 70, red), 0);
    EXPECT_EQ(pixelsnotof(*g, 90, 58, 140, 70, red), 0);
}

TEST(Graphics, SizeTwoDoublesEveryPixel)
{
    auto g = blankscreen();
    setcolor(*g, yellow);
    settextstyle(*g, defaultfont, horizdir, 2);
    outtextxy(*g, 20, 30, "W7");
    expectglyph(*g, 20, 30, 'W', 2, yellow, black);
    // At size 2 a character advances by 16 pixels, so the second starts at 20 + 16 = 36.
    expectglyph(*g, 36, 30, '7', 2, yellow, black);
}

TEST(Graphics, TextIsCutAtTheEdge)
{
    auto g = blankscreen();
    setcolor(*g, white);
    outtextxy(*g, -4, -3, "HH");
    outtextxy(*g, 636, 476, std::string(300, 'H'));
    // The second "H" of the first text lies wholly on the screen.
    for (int r = 0; r < 5; ++r)
        for (int col = 0; col < 8; ++col)
            EXPECT_EQ(getpixel(*g, 4 + col, r) != black,
                      (glyph('H')[static_cast<std::size_t>(r + 3)] & (0x80 >> col)) != 0);
    EXPECT_EQ(pixelsnotof(*g, 0, 8, 635, 475, black), 0);
}

TEST(Graphics, TextWidthIsEightPixelsTimesSizeAsSixteenBits)
{
    auto g = blankscreen();
    EXPECT_EQ(textwidth(*g, ""), 0);
    EXPECT_EQ(textwidth(*g, "PLAYER 1"), 64);
    settextstyle(*g, defaultfont, horizdir, 2);
    EXPECT_EQ(textwidth(*g, "EXIT"), 64);
    settextstyle(*g, defaultfont, horizdir, 1);
    EXPECT_EQ(textwidth(*g, std::string(8192, 'x')), 0);  // 65536 wraps
    EXPECT_EQ(textwidth(*g, std::string(8193, 'x')), 8);
}

TEST(Graphics, EveryPrintableByteHasItsOwnGlyphAndTheRestAnEmptyBox)
{
    using Glyph = std::array<std::uint8_t, 8>;
    // Byte 0 serves as the reference for the box that every byte without a glyph of its own
    // shares.
    const Glyph& box = glyph(0);
    std::set<Glyph> seen;
    for (int c = 33; c <= 126; ++c) {
        const auto& rows = glyph(static_cast<unsigned char>(c));
        EXPECT_NE(rows, Glyph{}) << "blank glyph " << c;
        EXPECT_NE(rows, box) << c;
        // insert reports false in second when an equal glyph is already in the set.
        EXPECT_TRUE(seen.insert(rows).second) << "glyph " << static_cast<char>(c) << " repeats another";
    }
    EXPECT_EQ(glyph(' '), Glyph{});
    for (int c : {1, 13, 31, 127, 128, 200, 255}) EXPECT_EQ(glyph(static_cast<unsigned char>(c)), box) << c;
    // The box is an outline: a set top row and an open inside.
    EXPECT_NE(box[0], 0);
    EXPECT_NE(box[3] & 0x80, 0);
    // 0x38 covers columns 2 to 4, inside the left edge tested by 0x80.
    EXPECT_EQ(box[3] & 0x38, 0);
}

// A back end without a window: open reports a 640 x 480 screen and returns the result given to the
// constructor, so both success and failure of initgraph can be brought about.
class FixedScreen final : public Screen {
public:
    explicit FixedScreen(int result) : result_(result) {}
    int open(int& maxx, int& maxy) override
    {
        maxx = 639;
        maxy = 479;
        return result_;
    }
    bool waitkey(const Graphics&) override { return true; }
    void close() override {}

private:
    int result_;
};

TEST(Graphics, InitgraphClearsTheScreenAndReportsTheBackEnd)
{
    auto g = blankscreen();
    setfillstyle(*g, solidfill, red);
    bar(*g, 0, 0, 639, 479);
    settextstyle(*g, defaultfont, horizdir, 2);
    setcolor(*g, green);
    FixedScreen fine(graphicsok);
    initgraph(*g, fine);
    EXPECT_EQ(graphresult(*g), graphicsok);
    EXPECT_EQ(getmaxx(*g), 639);
    EXPECT_EQ(getmaxy(*g), 479);
    EXPECT_EQ(pixelsnotof(*g, 0, 0, 639, 479, black), 0);
    EXPECT_EQ(g->textsize, 1);
    FixedScreen broken(nographics);
    initgraph(*g, broken);
    EXPECT_NE(graphresult(*g), graphicsok);
}

}  // namespace
}  // namespace tess::viewer
