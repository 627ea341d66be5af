// The board renderer, pixel by pixel: cell origins, the tile colours and
// the lone-cell rule, joined pieces with their outline and faces, the
// double-quote tile, the ankh icon, the blob marks, the slider track and
// the floors. Each level is drawn on the dark grey board area, and the
// pictures are written from the drawing rules of each cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/renderer.hpp"
#include "tests/picture/picturetest.hpp"

namespace tess::viewer {
namespace {

using testing::expectpicture;
using testing::expectpixels;
using testing::leveltext;
using testing::loadlevel;
using testing::pixelsnotof;

std::unique_ptr<Graphics> drawlevel(const std::string& text)
{
    auto lv = loadlevel(text);
    auto g = testing::blankscreen();
    setfillstyle(*g, solidfill, darkgray);
    bar(*g, 0, 0, 499, 439);
    drawcells(*g, *lv);
    return g;
}

// A tile whose code occurs once: brown, yellow outline, three lines of
// light grey face below and three of black face to the right, each one
// pixel further right and down; the black face is drawn last.
const std::vector<std::string_view> lonetile{
    "YYYYYYYYYYYYYYYY....", "YbbbbbbbbbbbbbbYk...", "YbbbbbbbbbbbbbbYkk..", "YbbbbbbbbbbbbbbYkkk.",
    "YbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbYkkk.",
    "YbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbYkkk.",
    "YbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbYkkk.", "YYYYYYYYYYYYYYYYkkk.",
    ".wwwwwwwwwwwwwwwkkk.", "..wwwwwwwwwwwwwwwkk.", "...wwwwwwwwwwwwwwwk.", "....................",
};

// The double quote: the same shape in yellow with a red outline.
const std::vector<std::string_view> sleepertile{
    "rrrrrrrrrrrrrrrr....", "rYYYYYYYYYYYYYYrk...", "rYYYYYYYYYYYYYYrkk..", "rYYYYYYYYYYYYYYrkkk.",
    "rYYYYYYYYYYYYYYrkkk.", "rYYYYYYYYYYYYYYrkkk.", "rYYYYYYYYYYYYYYrkkk.", "rYYYYYYYYYYYYYYrkkk.",
    "rYYYYYYYYYYYYYYrkkk.", "rYYYYYYYYYYYYYYrkkk.", "rYYYYYYYYYYYYYYrkkk.", "rYYYYYYYYYYYYYYrkkk.",
    "rYYYYYYYYYYYYYYrkkk.", "rYYYYYYYYYYYYYYrkkk.", "rYYYYYYYYYYYYYYrkkk.", "rrrrrrrrrrrrrrrrkkk.",
    ".wwwwwwwwwwwwwwwkkk.", "..wwwwwwwwwwwwwwwkk.", "...wwwwwwwwwwwwwwwk.", "....................",
};

// A 2 x 2 block of one code: one 35 x 35 square, the gaps filled.
const std::vector<std::string_view> twobytwo{
    "YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY....", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYk...",
    "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkk..", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
    "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
    "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
    "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
    "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
    "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
    "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
    "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
    "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
    "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
    "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
    "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
    "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
    "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
    "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
    "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
    "YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYkkk.", ".wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkkk.",
    "..wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkk.", "...wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwk.",
    ".......................................",
};

TEST(Renderer, CellOriginsRunNineteenPixelsApart)
{
    EXPECT_EQ(cellleft(1), 51);
    EXPECT_EQ(celltop(1), 21);
    EXPECT_EQ(cellleft(22), 450);
    EXPECT_EQ(celltop(22), 420);
    std::string rows = "A" + std::string(21, ' ');
    for (int r = 2; r < 22; ++r) rows += "|";
    rows += "|" + std::string(21, ' ') + "Z";
    auto g = drawlevel(leveltext(rows));
    expectpicture(*g, 51, 21, lonetile);
    expectpicture(*g, 450, 420, lonetile);
    // The board ends at pixel column 468 and row 438.
    expectpixels(
        *g, {{468, 438, black}, {469, 430, darkgray}, {460, 439, darkgray}, {50, 21, darkgray}, {51, 20, darkgray}});
    // Nothing else is drawn.
    EXPECT_EQ(pixelsnotof(*g, 71, 0, 449, 439, darkgray), 0);
}

TEST(Renderer, ALoneTileIsBrownWithItsFaces) { expectpicture(*drawlevel(leveltext("Q")), 51, 21, lonetile); }

TEST(Renderer, LoneCellsOfARepeatedCodeAreMagenta)
{
    auto g = drawlevel(leveltext("A A"));
    expectpixels(*g, {{cellleft(1) + 7, celltop(1) + 7, magenta},
                      {cellleft(3) + 7, celltop(1) + 7, magenta},
                      {cellleft(1), celltop(1), yellow},
                      {cellleft(3) + 15, celltop(1) + 15, yellow}});
}

TEST(Renderer, APairIsJoinedAndASeparateCellOfItsCodeIsMagenta)
{
    auto g = drawlevel(leveltext("AA A"));
    expectpicture(*g, 51, 21,
                  {
                      "YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY....", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYk...",
                      "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkk..", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
                      "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
                      "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
                      "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
                      "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
                      "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.",
                      "YbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbYkkk.", "YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYkkk.",
                      ".wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkkk.", "..wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkk.",
                      "...wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwk.", ".......................................",
                  });
    expectpixels(*g, {{cellleft(4) + 7, celltop(1) + 7, magenta}, {cellleft(4), celltop(1), yellow}});
}

TEST(Renderer, ATwoByTwoBlockIsOneSquare) { expectpicture(*drawlevel(leveltext("BB|BB")), 51, 21, twobytwo); }

TEST(Renderer, TheInsideCornerOfAnLGetsItsPixelAndTheFacesMeetOnADiagonal)
{
    // "AA" over "A": the corner is below the right cell and right of the
    // lower one; shown from +14,+14 of the first cell.
    auto g = drawlevel(leveltext("AA|A"));
    expectpicture(*g, cellleft(1) + 14, celltop(1) + 14,
                  {
                      "bbbbbbbb",
                      "bYYYYYYY",
                      "bYwwwwww",
                      "bYkwwwww",
                      "bYkkwwww",
                      "bYkkk...",
                      "bYkkk...",
                      "bYkkk...",
                  });
}

TEST(Renderer, NeighbouringDoubleQuotesStayApart)
{
    auto g = drawlevel(leveltext("\"\""));
    std::vector<std::string_view> first;
    for (std::string_view row : sleepertile) first.push_back(row.substr(0, 19));
    expectpicture(*g, cellleft(1), celltop(1), first);
    expectpicture(*g, cellleft(2), celltop(1), sleepertile);
}

// The ankh icon on a tile of fill f and outline o, the cell's 16 x 16
// square: black ring, crossbar and stem, dark grey strokes beside them.
// The outline runs along the top and bottom, and along the sides too
// when the tile stands alone.
std::vector<std::string> ankhpicture(char f, char o, bool alone)
{
    std::vector<std::string> rows{
        "oooooooooooooooo", "fffffkkkddffffff", "ffffkddfkddfffff", "ffffkddfkddfffff",
        "ffffkddfkddfffff", "fffffkkkddffffff", "ffkkkkkkkkkfffff", "fffdddkdddddffff",
        "ffffffkdffffffff", "ffffffkdffffffff", "ffffffkdffffffff", "ffffffkdffffffff",
        "fffffffdffffffff", "ffffffffffffffff", "ffffffffffffffff", "oooooooooooooooo",
    };
    for (auto& row : rows) {
        for (char& c : row) c = c == 'f' ? f : c == 'o' ? o : c;
        if (alone) row.front() = row.back() = o;
    }
    return rows;
}

std::vector<std::string_view> views(const std::vector<std::string>& rows) { return {rows.begin(), rows.end()}; }

TEST(Renderer, TheAnkhCellIsPartOfItsWallWithTheIcon)
{
    // "#&#": one green piece, open above and below, the icon in the middle.
    auto g = drawlevel(leveltext("#&#"));
    auto middle = ankhpicture('g', 'G', false);
    expectpicture(*g, cellleft(2), celltop(1), views(middle));
    expectpixels(*g, {{cellleft(1) + 6, celltop(1) + 6, green},
                      {cellleft(3) + 6, celltop(1) + 6, green},
                      {cellleft(1) + 17, celltop(1) + 7, green},
                      {cellleft(1), celltop(1) + 7, lightgreen},
                      {cellleft(3) + 15, celltop(1) + 7, lightgreen},
                      {cellleft(3) + 16, celltop(1) + 7, black}});
}

TEST(Renderer, LooseAnkhsCarryTheIconInTheirOwnColour)
{
    // A lone "$" is brown; with a second "$" elsewhere both are magenta.
    auto one = drawlevel(leveltext("$"));
    expectpicture(*one, cellleft(1), celltop(1), views(ankhpicture('b', 'Y', true)));
    auto two = drawlevel(leveltext("$ $"));
    auto magentas = ankhpicture('m', 'Y', true);
    expectpicture(*two, cellleft(1), celltop(1), views(magentas));
    expectpicture(*two, cellleft(3), celltop(1), views(magentas));
}

TEST(Renderer, OnlyTheLastAnkhCellShowsTheIcon)
{
    auto g = drawlevel(leveltext("& &"));
    auto last = ankhpicture('g', 'G', true);
    expectpicture(*g, cellleft(3), celltop(1), views(last));
    expectpixels(*g, {{cellleft(1) + 6, celltop(1) + 6, green}, {cellleft(1) + 4, celltop(1) + 3, green}});
    // Without any "&" no wall cell gets the icon.
    auto walls = drawlevel(leveltext("##"));
    expectpixels(*walls, {{cellleft(1) + 6, celltop(1) + 6, green}, {cellleft(2) + 6, celltop(1) + 6, green}});
}

struct TrackCase {
    const char* name;
    std::string level;
    std::vector<testing::Pixel> pixels;
};

void PrintTo(const TrackCase& c, std::ostream* os) { *os << c.name; }

class SliderTrack : public ::testing::TestWithParam<TrackCase> {};

TEST_P(SliderTrack, RunsThroughTheCellsOfThePiece) { expectpixels(*drawlevel(GetParam().level), GetParam().pixels); }

INSTANTIATE_TEST_SUITE_P(Renderer, SliderTrack,
                         ::testing::Values(
                             // "@@@" named as a slider: brown with a yellow outline, the track
                             // from +9 of the first cell to +6 of the last over rows +6 to +9.
                             TrackCase{"row",
                                       leveltext("@@@", "2,1"),
                                       {{51 + 8, 21 + 6, brown},
                                        {51 + 9, 21 + 6, yellow},
                                        {51 + 9, 21 + 9, yellow},
                                        {51 + 17, 21 + 7, yellow},
                                        {51 + 19, 21 + 7, yellow},
                                        {51 + 26, 21 + 8, yellow},
                                        {51 + 36, 21 + 9, yellow},
                                        {51 + 44, 21 + 6, yellow},
                                        {51 + 45, 21 + 6, brown},
                                        {51 + 20, 21 + 5, brown},
                                        {51 + 20, 21 + 10, brown},
                                        {51, 21 + 7, yellow},
                                        {51 + 38 + 16, 21 + 7, black}}},
                             TrackCase{"column",
                                       leveltext("A|A|A", "1,3"),
                                       {{51 + 6, 21 + 8, brown},
                                        {51 + 6, 21 + 9, yellow},
                                        {51 + 9, 21 + 17, yellow},
                                        {51 + 7, 21 + 26, yellow},
                                        {51 + 6, 21 + 44, yellow},
                                        {51 + 6, 21 + 45, brown},
                                        {51 + 5, 21 + 20, brown},
                                        {51 + 10, 21 + 20, brown}}},
                             // A slider cell with no same neighbour gets no track.
                             TrackCase{
                                 "single", leveltext("B", "1,1"), {{51 + 7, 21 + 7, brown}, {51 + 3, 21 + 7, brown}}},
                             // A bent piece: in the corner cell the bar to the right and the bar
                             // downwards meet at +9,+9 and leave the centre open.
                             TrackCase{"bent",
                                       leveltext("CC|C ", "1,2"),
                                       {{51 + 12, 21 + 7, yellow},
                                        {51 + 7, 21 + 12, yellow},
                                        {51 + 9, 21 + 9, yellow},
                                        {51 + 9, 21 + 6, yellow},
                                        {51 + 6, 21 + 9, yellow},
                                        {51 + 7, 21 + 7, brown},
                                        {51 + 8, 21 + 8, brown},
                                        {51 + 12, 21 + 12, brown},
                                        {51 + 2, 21 + 7, brown},
                                        {51 + 7, 21 + 2, brown}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Renderer, BlobCellsCarryTwoMarksAndStayApart)
{
    auto g = drawlevel(leveltext("%/"));
    expectpicture(*g, cellleft(1), celltop(1),
                  {
                      "YYYYYYYYYYYYYYYY...",
                      "YWWWWWWWLLLLLLLYk..",
                      "YWWWWWWWLLLLLLLYkk.",
                      "YWWWWWWWLLLLLLLYkkk",
                      "YWWWWWWWLLLLLLLYkkk",
                      "YWWWWWWWLLLLLLLYkkk",
                      "YWWWWWWWLLLLLLLYkkk",
                      "YWWWWWWWWWWWWWWYkkk",
                      "YLLLLLLWWWWWWWWYkkk",
                      "YLLLLLLWWWWWWWWYkkk",
                      "YLLLLLLWWWWWWWWYkkk",
                      "YLLLLLLWWWWWWWWYkkk",
                      "YLLLLLLWWWWWWWWYkkk",
                      "YLLLLLLWWWWWWWWYkkk",
                      "YLLLLLLWWWWWWWWYkkk",
                      "YYYYYYYYYYYYYYYYkkk",
                  });
    expectpicture(*g, cellleft(2), celltop(1),
                  {
                      "YYYYYYYYYYYYYYYY",
                      "YMMMMMMMmmmmmmmY",
                      "YMMMMMMMmmmmmmmY",
                      "YMMMMMMMmmmmmmmY",
                      "YMMMMMMMmmmmmmmY",
                      "YMMMMMMMmmmmmmmY",
                      "YMMMMMMMmmmmmmmY",
                      "YMMMMMMMMMMMMMMY",
                      "YmmmmmmMMMMMMMMY",
                      "YmmmmmmMMMMMMMMY",
                      "YmmmmmmMMMMMMMMY",
                      "YmmmmmmMMMMMMMMY",
                      "YmmmmmmMMMMMMMMY",
                      "YmmmmmmMMMMMMMMY",
                      "YmmmmmmMMMMMMMMY",
                      "YYYYYYYYYYYYYYYY",
                  });
}

TEST(Renderer, OwnColoursOfTheSpecialTiles)
{
    auto g = drawlevel(leveltext("+ @ = #"));
    expectpixels(*g, {{cellleft(1) + 7, celltop(1) + 7, cyan},
                      {cellleft(1), celltop(1), yellow},
                      {cellleft(3) + 7, celltop(1) + 7, lightblue},
                      {cellleft(3), celltop(1), yellow},
                      {cellleft(5) + 7, celltop(1) + 7, blue},
                      {cellleft(5), celltop(1), lightblue},
                      {cellleft(7) + 7, celltop(1) + 7, green},
                      {cellleft(7), celltop(1), lightgreen}});
    // Two lone "+" keep their own colour: only brown tiles turn magenta.
    auto pluses = drawlevel(leveltext("+ +"));
    expectpixels(*pluses, {{cellleft(1) + 7, celltop(1) + 7, cyan}, {cellleft(3) + 7, celltop(1) + 7, cyan}});
}

TEST(Renderer, FloorsAreSmallSquaresAndBlanksNothing)
{
    auto g = drawlevel(leveltext("..:*, "));
    expectpicture(*g, cellleft(1), celltop(1),
                  {
                      "................................................................................................"
                      "..................",
                      "................................................................................................"
                      "..................",
                      "................................................................................................"
                      "..................",
                      "...LLLLLLLLLLLLL......LLLLLLLLLLLLL......ggggggggggggg......kkkkkkkkkkkkk......ccccccccccccc...."
                      ".....................",
                  });
    expectpicture(*g, cellleft(1), celltop(1) + 15,
                  {
                      "...LLLLLLLLLLLLL......LLLLLLLLLLLLL......ggggggggggggg......kkkkkkkkkkkkk......ccccccccccccc...."
                      ".....................",
                      "................................................................................................"
                      "..................",
                  });
    EXPECT_EQ(pixelsnotof(*g, cellleft(1), celltop(1) + 3, cellleft(1) + 2, celltop(1) + 15, darkgray), 0);
    EXPECT_EQ(pixelsnotof(*g, cellleft(1) + 3, celltop(1) + 3, cellleft(1) + 15, celltop(1) + 15, lightblue), 0);
}

}  // namespace
}  // namespace tess::viewer
