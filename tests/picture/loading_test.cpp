// Reading a level text into the viewer's board: the measured size, the
// cell words, the "&" place, the slider lines with their two errors, and
// the bounds of the 4000-byte text and the 50 x 50 board.
#include <gtest/gtest.h>

#include <string>

#include "picture/loading.hpp"
#include "tests/picture/picturetest.hpp"

namespace tess::viewer {
namespace {

using testing::leveltext;
using testing::loadlevel;

std::uint16_t at(const Level& lv, int column, int line)
{
    return lv.board[static_cast<std::size_t>(column)][static_cast<std::size_t>(line)];
}

TEST(Loading, CellsTakeTheViewersWords)
{
    auto lv = loadlevel(leveltext(" .:*,|&#=Az|\"$%/+@"));
    EXPECT_EQ(lv->x, 6);
    EXPECT_EQ(lv->y, 3);
    EXPECT_EQ(at(*lv, 1, 1), 32);
    EXPECT_EQ(at(*lv, 2, 1), 8224);
    EXPECT_EQ(at(*lv, 3, 1), 16416);
    EXPECT_EQ(at(*lv, 4, 1), 2080);
    EXPECT_EQ(at(*lv, 5, 1), 2592);
    EXPECT_EQ(at(*lv, 1, 2), 35);  // "&" is a wall with its place kept
    EXPECT_EQ(at(*lv, 2, 2), 35);
    EXPECT_EQ(at(*lv, 3, 2), '=');
    EXPECT_EQ(at(*lv, 4, 2), 'A');
    EXPECT_EQ(at(*lv, 5, 2), 'z');
    EXPECT_EQ(at(*lv, 1, 3), '"');
    EXPECT_EQ(at(*lv, 6, 3), '@');
    EXPECT_EQ(lv->ankhx, 1);
    EXPECT_EQ(lv->ankhy, 2);
    // Column 0, line 0 and everything beyond the level stay empty.
    EXPECT_EQ(at(*lv, 0, 1), 32);
    EXPECT_EQ(at(*lv, 1, 0), 32);
    EXPECT_EQ(at(*lv, 7, 1), 32);
    EXPECT_EQ(at(*lv, 1, 4), 32);
}

TEST(Loading, HighBytesAreTheirOwnCode)
{
    auto lv = loadlevel("\xC8\x01\r\n!");
    EXPECT_EQ(at(*lv, 1, 1), 200);
    EXPECT_EQ(at(*lv, 2, 1), 1);
}

TEST(Loading, LineFeedsTakeNoColumnAndTheLastLineNeedsItsCr)
{
    auto lv = loadlevel("AB\nCD\r\nEFGHIJ!");
    EXPECT_EQ(lv->x, 4);
    EXPECT_EQ(lv->y, 1);
    EXPECT_EQ(at(*lv, 3, 1), 'C');
    EXPECT_EQ(at(*lv, 4, 1), 'D');
    // Decoded, but not measured.
    EXPECT_EQ(at(*lv, 6, 2), 'J');
}

TEST(Loading, TheLaterAnkhIsKept)
{
    auto lv = loadlevel(leveltext("&  |  &"));
    EXPECT_EQ(at(*lv, 1, 1), 35);
    EXPECT_EQ(at(*lv, 3, 2), 35);
    EXPECT_EQ(lv->ankhx, 3);
    EXPECT_EQ(lv->ankhy, 2);
    auto none = loadlevel(leveltext("#$#"));
    EXPECT_EQ(none->ankhx, 0);
    EXPECT_EQ(none->ankhy, 0);
}

TEST(Loading, TwentyTwoSquareFitsAndOneMoreDoesNot)
{
    const std::string row(22, '#');
    std::string rows = row;
    for (int r = 1; r < 22; ++r) rows += "|" + row;
    EXPECT_TRUE(levelfitsviewer(*loadlevel(leveltext(rows))));
    EXPECT_FALSE(levelfitsviewer(*loadlevel(leveltext(rows + "|#"))));                 // a 23rd CR
    EXPECT_FALSE(levelfitsviewer(*loadlevel(leveltext("#|" + row + "#"))));            // a 23rd column
    EXPECT_TRUE(levelfitsviewer(*loadlevel(leveltext(rows) + std::string(30, 'X'))));  // behind the "!"
    // A last line without a CR is decoded but not measured.
    const std::string grid = leveltext(rows);  // ends with CR LF "!" CR LF
    auto lv = loadlevel(grid.substr(0, grid.size() - 3) + std::string(30, 'X') + "!");
    EXPECT_TRUE(levelfitsviewer(*lv));
    EXPECT_EQ(at(*lv, 30, 23), 'X');
}

// The level
//   #AB
//   #AC
// with the slider section given, and what each kind of cell became.
struct SliderCase {
    const char* name;
    std::string sliders;  // the bytes behind the grid's "!"
    std::string_view message;
    std::uint16_t a;      // the two "A" cells
    std::uint16_t wall;   // the two "#" cells
    std::uint16_t empty;  // every cell the level does not set
};

void PrintTo(const SliderCase& c, std::ostream* os) { *os << c.name; }

class SliderLines : public ::testing::TestWithParam<SliderCase> {};

TEST_P(SliderLines, MarkTheNamedPiece)
{
    const SliderCase& c = GetParam();
    Level lv;
    setleveltext(lv, "#AB\r\n#AC\r\n!" + c.sliders);
    determinexy(lv);
    EXPECT_EQ(copyleveltoboard(lv), c.message);
    if (!c.message.empty()) return;
    EXPECT_EQ(at(lv, 2, 1), c.a);
    EXPECT_EQ(at(lv, 2, 2), c.a);
    EXPECT_EQ(at(lv, 1, 1), c.wall);
    EXPECT_EQ(at(lv, 1, 2), c.wall);
    EXPECT_EQ(at(lv, 3, 1), 'B');
    EXPECT_EQ(at(lv, 0, 0), c.empty);
    EXPECT_EQ(at(lv, 49, 49), c.empty);
    EXPECT_EQ(at(lv, 4, 1), c.empty);
}

constexpr std::uint16_t A = 'A';
constexpr std::uint16_t W = '#';
constexpr std::uint16_t E = 32;
constexpr std::uint16_t S = 4096;

INSTANTIATE_TEST_SUITE_P(
    Loading, SliderLines,
    ::testing::Values(SliderCase{"none", "", "", A, W, E}, SliderCase{"onepair", "\r\n2,1\r\n!", "", A + S, W, E},
                      SliderCase{"samepiecetwice", "\r\n2,1\r\n2,2\r\n!", "", A + 2 * S, W, E},
                      SliderCase{"twopieces", "\r\n2,2\r\n1,1\r\n!", "", A + S, W + S, E},
                      SliderCase{"emptylinesbetween", "\r\n\r\n2,1\r\n\r\n\n1,2\r\n!", "", A + S, W + S, E},
                      SliderCase{"restofthelineskipped", "\r\n2,1 and more\r\n1,1\r\n!", "", A + S, W + S, E},
                      SliderCase{"firstnumberzero", "\r\n0,7\r\n2,1\r\n!", "", A, W, E},
                      SliderCase{"startswithaletter", "\r\nx2,1\r\n1,1\r\n!", "", A, W, E},
                      SliderCase{"bangends", "\r\n2,1\r\n!\r\n1,1\r\n!", "", A + S, W, E},
                      SliderCase{"textends", "\r\n2,1", "", A + S, W, E},
                      SliderCase{"emptycell", "\r\n9,9\r\n!", "", A, W, E + S},
                      SliderCase{"linezero", "\r\n5,0\r\n!", "", A, W, E + S},
                      SliderCase{"nosecondnumber", "\r\n5,\r\n!", "", A, W, E + S},
                      SliderCase{"largestinrange", "\r\n49,49\r\n!", "", A, W, E + S},
                      SliderCase{"semicolon", "\r\n5;3\r\n!", sliderdefinitionerror, A, W, E},
                      SliderCase{"numberalone", "\r\n5\r\n!", sliderdefinitionerror, A, W, E},
                      SliderCase{"blankbeforecomma", "\r\n2 ,1\r\n!", sliderdefinitionerror, A, W, E},
                      SliderCase{"errorafterapair", "\r\n2,1\r\n3-1\r\n!", sliderdefinitionerror, A, W, E},
                      SliderCase{"columnfifty", "\r\n50,1\r\n!", sliderrangeerror, A, W, E},
                      SliderCase{"linefifty", "\r\n1,50\r\n!", sliderrangeerror, A, W, E},
                      SliderCase{"hugenumber", "\r\n99999999999999999999999,1\r\n!", sliderrangeerror, A, W, E},
                      SliderCase{"hugesecond", "\r\n1,99999999999999999999999\r\n!", sliderrangeerror, A, W, E}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Loading, LongLinesAndManyLinesStayInsideTheBoard)
{
    // Cells at column or line 50 and beyond are not stored; an "&" there
    // still names its place.
    std::string text = std::string(60, 'Q') + "&\r\n";
    for (int line = 2; line <= 70; ++line) text += "R\r\n";
    text += "!";
    auto lv = loadlevel(text);
    EXPECT_EQ(lv->x, 61);
    EXPECT_EQ(lv->y, 70);
    EXPECT_EQ(at(*lv, 49, 1), 'Q');
    EXPECT_EQ(at(*lv, 1, 49), 'R');
    EXPECT_EQ(at(*lv, 0, 0), 32);
    EXPECT_EQ(lv->ankhx, 61);
    EXPECT_EQ(lv->ankhy, 1);
}

TEST(Loading, TheTextEndsAfter4000BytesAsIfABangStoodThere)
{
    // No "!" at all: every scan stops at the end of the buffer.
    std::string text;
    while (text.size() < 5000) text += "ABCDEFGHIJ\r\n";
    auto lv = loadlevel(text);
    EXPECT_EQ(lv->x, 10);
    EXPECT_EQ(lv->y, 4000 / 12);
    EXPECT_EQ(levelbyte(*lv, 3999), text[3999]);
    EXPECT_EQ(levelbyte(*lv, 4000), '!');
    // Slider digits running into the end of the buffer.
    Level sliders;
    setleveltext(sliders, "A\r\n!\r\n" + std::string(3994, '1'));
    determinexy(sliders);
    EXPECT_EQ(copyleveltoboard(sliders), sliderdefinitionerror);
    setleveltext(sliders, "A\r\n!\r\n" + std::string(3990, '\n') + "1,1");
    determinexy(sliders);
    EXPECT_EQ(copyleveltoboard(sliders), "");
    EXPECT_EQ(at(sliders, 1, 1), 'A' + 4096);
}

TEST(Loading, ABangFirstIsAnEmptyLevel)
{
    auto lv = loadlevel("!");
    EXPECT_EQ(lv->x, 0);
    EXPECT_EQ(lv->y, 0);
    EXPECT_EQ(at(*lv, 1, 1), 32);
}

}  // namespace
}  // namespace tess::viewer
