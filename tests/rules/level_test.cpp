// Measuring and decoding level texts: rows and line ends, the slider lines
// behind the grid, gate groups, and texts that do not fit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/testboard.hpp"

namespace tess::testing {
namespace {

TEST(Level, UsualShapeDecodesTilesAndFloors)
{
    auto b = loadtext("#####\r\n#A.:#\r\n#*, #\r\n#####\r\n!\r\n");
    EXPECT_EQ(b->boardwidth, 5);
    EXPECT_EQ(b->boardheight, 4);
    EXPECT_EQ(b->board[0][0], 0x23u);
    EXPECT_EQ(b->board[1][1], 0x41u);
    EXPECT_EQ(b->board[2][1], 0x2020u);
    EXPECT_EQ(b->board[3][1], 0x4020u);
    EXPECT_EQ(b->board[1][2], 0x8020u);
    EXPECT_EQ(b->board[2][2], 0xA020u);
    EXPECT_EQ(b->board[3][2], 0x0020u);
}

struct SizeCase {
    const char* name;
    std::string text;
    int width;
    int height;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class LevelSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(LevelSize, Measures)
{
    auto b = loadtext(GetParam().text);
    EXPECT_EQ(b->boardwidth, GetParam().width);
    EXPECT_EQ(b->boardheight, GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LevelSize,
    ::testing::Values(SizeCase{"FirstByteBang", "!##\r", 0, 0}, SizeCase{"LongestRowCounts", "#\r###\r##\r!", 3, 3},
                      SizeCase{"LfTakesNoColumn", "AB\nCD\r\n!", 4, 1}, SizeCase{"CrAloneEndsRow", "AB\rCD\r!", 2, 2},
                      SizeCase{"LastRowWithoutCrNotCounted", "AB\r\nCDEF!", 2, 1},
                      SizeCase{"LfOnlyEndsNothing", "AB\nCD\n!", 0, 0}, SizeCase{"EmptyText", "", 0, 0},
                      SizeCase{"ControlBytesTakeColumns", std::string("\t\0 x\r!", 6), 4, 1}),
    [](const auto& info) { return info.param.name; });

TEST(Level, ShortRowsArePaddedWithEmptyFloor)
{
    auto b = loadtext("####\r\n#A\r\n####\r\n!");
    EXPECT_EQ(b->board[2][1], emptytile);
    EXPECT_EQ(b->board[3][1], emptytile);
}

TEST(Level, LfInsideRowStoresFourCells)
{
    auto b = loadtext("AB\nCD\r\n!");
    EXPECT_EQ(b->board[0][0], cellword{'A'});
    EXPECT_EQ(b->board[1][0], cellword{'B'});
    EXPECT_EQ(b->board[2][0], cellword{'C'});
    EXPECT_EQ(b->board[3][0], cellword{'D'});
}

// The line-end rule for files without any CR: a CR before every LF, as far
// as the room goes, so that a CR that fits ends the text without its LF.
TEST(Level, LineFeedsAreWidenedToCrLf)
{
    struct Case {
        std::string text;
        std::size_t room;
        std::string widened;
    };
    const Case cases[] = {
        {"#A#\n#.#\n!\n", 100, "#A#\r\n#.#\r\n!\r\n"},
        {"\n\n", 100, "\r\n\r\n"},
        {"", 100, ""},
        {"ab\ncd", 4, "ab\r\n"},
        {"ab\ncd", 3, "ab\r"},
        {"abc\n", 3, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<unsigned char> out(c.room, '?');
        std::size_t n = widenlinefeeds({reinterpret_cast<const unsigned char*>(c.text.data()), c.text.size()}, out);
        EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), c.widened);
    }
}

TEST(Level, BytesAfterLastCrAreIgnored)
{
    auto b = loadtext("AB\r\nCD!");
    EXPECT_EQ(b->boardheight, 1);
    EXPECT_EQ(b->board[0][1], 0u);  // never written: outside the measured area
}

TEST(Level, HighBytesAreUnsignedPieces)
{
    auto b = loadtext("\xE5\xFF\r\n!");
    EXPECT_EQ(b->board[0][0], 0xE5u);
    EXPECT_EQ(b->board[1][0], 0xFFu);
}

// Which cells carry sliderflag after the slider lines, given as a grid of
// the same size: "s" for flagged, "." for not.
struct SliderCase {
    const char* name;
    std::string sliders;  // the text behind the grid's "!"
    const char* flagged;  // rows joined by "|"
};

void PrintTo(const SliderCase& c, std::ostream* os) { *os << c.name; }

class SliderLines : public ::testing::TestWithParam<SliderCase> {};

// Column 3 row 2 is "A" (two cells), column 3 row 4 is "B", column 2 row 3
// is "C".
constexpr const char* slidergrid = "#####\r\n#AA #\r\n#C  #\r\n#DB #\r\n#####\r\n!";

TEST_P(SliderLines, FlagCells)
{
    auto b = loadtext(std::string(slidergrid) + GetParam().sliders);
    std::string got;
    for (int y = 0; y < b->boardheight; ++y) {
        if (y > 0) got += '|';
        for (int x = 0; x < b->boardwidth; ++x) got += (b->board[x][y] & sliderflag) ? 's' : '.';
    }
    EXPECT_EQ(got, GetParam().flagged);
}

INSTANTIATE_TEST_SUITE_P(
    Scan, SliderLines,
    ::testing::Values(
        SliderCase{"NoSliderLines", "!", ".....|.....|.....|.....|....."},
        SliderCase{"NothingBehindGrid", "", ".....|.....|.....|.....|....."},
        SliderCase{"OnePair", "\r\n3,2\r\n!", ".....|.ss..|.....|.....|....."},
        SliderCase{"SecondLineSamePieceChangesNothing", "\r\n3,2\r\n2,2\r\n!", ".....|.ss..|.....|.....|....."},
        SliderCase{"TwoPieces", "\r\n3,2\r\n3,4\r\n!", ".....|.ss..|.....|..s..|....."},
        SliderCase{"LeadingLetterPassedOver", "\r\nx3,4\r\n!", ".....|.....|.....|..s..|....."},
        SliderCase{"BlankAfterComma", "\r\n3, 4\r\n!", ".....|.....|.....|..s..|....."},
        SliderCase{"BlankBeforeCommaFails", "\r\n3 ,4\r\n!", ".....|.....|.....|.....|....."},
        // After 3,4 the 4-byte step passes over the "!" and the CR LF; the
        // scan then reads 2,3 and stops at the final "!".
        SliderCase{"BangRightBehindPair", "\r\n3,4!\r\n2,3\r\n!", ".....|.....|.s...|..s..|....."},
        // A "!" two bytes behind a pair's end is met only by the read,
        // which fails on it; the scan passes it one byte at a time.
        SliderCase{"BangBehindCrLfIsReadPast", "\r\n3,4\r\n!\r\n2,3\r\n!", ".....|.....|.s...|..s..|....."},
        SliderCase{"BangBehindCrEnds", "\r\n3,4\r!\r\n2,3\r\n!", ".....|.....|.....|..s..|....."},
        SliderCase{"OutOfRangeIgnored", "\r\n9,2\r\n0,1\r\n2,-1\r\n3,2\r\n!", ".....|.ss..|.....|.....|....."},
        // A slider line naming a wall flags every wall.
        SliderCase{"WallFlagsEveryWall", "\r\n1,1\r\n!", "sssss|s...s|s...s|s...s|sssss"},
        SliderCase{"SignedNumbersRead", "\r\n+3,+4\r\n!", ".....|.....|.....|..s..|....."},
        // Numbers split across lines are still one read: the read is not
        // bounded by the line.
        SliderCase{"ReadCrossesLines", "\r\n3,\r\n4\r\n!", ".....|.....|.....|..s..|....."},
        SliderCase{"NoTrailingBang", "\r\n2,3", ".....|.....|.s...|.....|....."}),
    [](const auto& info) { return info.param.name; });

// Gate groups drawn as a grid: digits are the expected group numbers of the
// cells, "." no group.
struct GateCase {
    const char* name;
    const char* rows;
    const char* groups;
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class GateGroups : public ::testing::TestWithParam<GateCase> {};

TEST_P(GateGroups, Numbered)
{
    auto b = loadrows(GetParam().rows);
    std::string got;
    for (int y = 0; y < b->boardheight; ++y) {
        if (y > 0) got += '|';
        for (int x = 0; x < b->boardwidth; ++x) {
            int g = b->gategroup[x][y];
            got += g == 0 ? '.' : static_cast<char>(g < 10 ? '0' + g : 'a' + g - 10);
        }
    }
    EXPECT_EQ(got, GetParam().groups);
}

INSTANTIATE_TEST_SUITE_P(Flood, GateGroups,
                         ::testing::Values(GateCase{"RowAndPair", "===  |     |  == ", "111..|.....|..44."},
                                           GateCase{"DiagonalSeparate", "= |  =", "1..|..2"},
                                           GateCase{"LShapeOneGroup", "= |= |==", "1.|1.|11"},
                                           GateCase{"MarkedGateHasNone", "=-=", "1.2"},
                                           GateCase{"WindingGroup", "=== |  = |=== ", "111.|..1.|111."},
                                           GateCase{"UpwardBranch", " =|==", ".1|11"}),
                         [](const auto& info) { return info.param.name; });

TEST(Level, SliderFlaggedGateIsNoGroup)
{
    auto b = loadrows("#=#", "2,1");
    EXPECT_EQ(b->board[1][0], gatetile | sliderflag);
    EXPECT_EQ(b->gategroup[1][0], 0);
}

TEST(Level, GateNumbersWrapWithoutZero)
{
    // 300 separate gate cells: the 255th is group 255, the 256th group 1.
    std::string text;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 50; ++x) text += (x % 2 == 0 && y % 2 == 0) ? '=' : ' ';
        text += "\r\n";
    }
    text += "!";
    auto b = loadtext(text);
    std::vector<int> groups;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 50; ++x)
            if (b->board[x][y] == gatetile) groups.push_back(b->gategroup[x][y]);
    ASSERT_EQ(groups.size(), 150u);
    for (std::size_t i = 0; i < groups.size(); ++i) EXPECT_EQ(groups[i], static_cast<int>(i % 255 + 1));

    std::string big;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 25; ++x) big += (x % 2 == 0 && y % 2 == 0) ? '=' : ' ';
        big += "\r\n";
    }
    big += "!";
    auto c = loadtext(big);
    int count = 0;
    for (int y = 0; y < c->boardheight; ++y)
        for (int x = 0; x < c->boardwidth; ++x)
            if (c->board[x][y] == gatetile) {
                ++count;
                EXPECT_EQ(c->gategroup[x][y], (count - 1) % 255 + 1);
                EXPECT_NE(c->gategroup[x][y], 0);
            }
}

TEST(Level, OversizedGridIsReportedAndNotWrittenOutside)
{
    std::string text;
    for (int y = 0; y < 51; ++y) text += std::string(51, '=') + "\r\n";
    text += "!\r\n51,51\r\n!";
    auto b = loadtext(text);
    EXPECT_EQ(b->boardwidth, 51);
    EXPECT_EQ(b->boardheight, 51);
    EXPECT_FALSE(levelfits(*b));
    auto fits = loadtext(std::string(50, '#') + "\r\n!");
    EXPECT_TRUE(levelfits(*fits));
}

TEST(Level, FullBufferWithoutBangEndsAtBufferEnd)
{
    std::string text;
    while (text.size() < 4000) text += "#ABCDEFGH#\r\n";
    text.resize(5000, '#');  // longer than the buffer: cut to 4000
    auto b = loadtext(text);
    EXPECT_EQ(b->boardwidth, 10);
    EXPECT_EQ(b->boardheight, 4000 / 12);
    EXPECT_FALSE(levelfits(*b));
    EXPECT_EQ(levelbyte(*b, 3999), static_cast<unsigned char>(text[3999]));
    EXPECT_EQ(levelbyte(*b, 4000), '!');
}

TEST(Level, RandomBytesStayInsideTheTables)
{
    std::mt19937 rng(7);
    const std::string alphabet = "#=-.:*, $+%/@&\"AB12!\r\n,0123456789 x";
    for (int round = 0; round < 3000; ++round) {
        std::string text(rng() % 4200, ' ');
        for (char& c : text) c = rng() % 4 == 0 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
        auto b = loadtext(text);
        ASSERT_GE(b->boardwidth, 0);
        ASSERT_GE(b->boardheight, 0);
        for (int x = 0; x < maxside; ++x)
            for (int y = 0; y < maxside; ++y) ASSERT_LE(b->board[x][y], 0xFFFFu);
    }
}

}  // namespace
}  // namespace tess::testing
