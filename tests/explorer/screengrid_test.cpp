// The screen read back from the explorer's bytes: what a terminal of 80 x
// 25 cells shows for them, cell by cell, and the whole first screen of a
// session read back from what the explorer wrote.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "explorer/screengrid.hpp"
#include "explorer/terminal.hpp"
#include "tests/support/playsession.hpp"
#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

std::string rowtext(const ScreenGrid& s, int row)
{
    const auto& c = s.characters();
    return std::string(c.begin() + row * screencolumns, c.begin() + (row + 1) * screencolumns);
}

struct CellWanted {
    int column;
    int row;
    unsigned char glyph;
    int attr;
};

struct GridCase {
    const char* name;
    std::vector<std::string> feeds;  // fed one after the other
    std::vector<CellWanted> cells;
    int cursorcolumn;
    int cursorrow;
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class ScreenGridBytes : public ::testing::TestWithParam<GridCase> {};

TEST_P(ScreenGridBytes, ShowsTheCells)
{
    const GridCase& c = GetParam();
    ScreenGrid s;
    for (const std::string& f : c.feeds) s.feed(f);
    for (const CellWanted& w : c.cells) {
        const auto at = static_cast<std::size_t>(w.row * screencolumns + w.column);
        EXPECT_EQ(s.characters()[at], w.glyph) << "column " << w.column << " row " << w.row;
        EXPECT_EQ(s.attributes()[at], w.attr) << "column " << w.column << " row " << w.row;
    }
    EXPECT_EQ(s.cursorcolumn(), c.cursorcolumn);
    EXPECT_EQ(s.cursorrow(), c.cursorrow);
}

const std::string fullrow(screencolumns, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenGridBytes,
    ::testing::Values(
        GridCase{"BlankInPlainColours", {}, {{0, 0, ' ', 7}, {79, 24, ' ', 7}}, 0, 0},
        GridCase{"TextAtTheCursor", {"ab"}, {{0, 0, 'a', 7}, {1, 0, 'b', 7}, {2, 0, ' ', 7}}, 2, 0},
        // Blink, foreground, bold and background, as setattr writes them.
        GridCase{"ColoursOfOneSequence", {sgr(0x80 | 0x20 | 8 | 1) + "Q"}, {{0, 0, 'Q', 0xA9}}, 1, 0},
        GridCase{"ResetIsPlain", {sgr(0x1E) + "\x1b[0mR"}, {{0, 0, 'R', 7}}, 1, 0},
        GridCase{"CursorPosition", {cup(5, 3) + "A"}, {{4, 2, 'A', 7}}, 5, 2},
        GridCase{"PositionClampedToTheScreen", {cup(200, 90) + "Z"}, {{79, 24, 'Z', 7}}, 79, 24},
        GridCase{"WrapAtColumn80", {fullrow + "B"}, {{79, 0, 'x', 7}, {0, 1, 'B', 7}}, 1, 1},
        // The last cell written leaves the cursor on it: no scroll.
        GridCase{"AFullScreenDoesNotScroll",
                 {std::string(ScreenGrid::cells - 1, '.') + "E"},
                 {{0, 0, '.', 7}, {79, 24, 'E', 7}},
                 79,
                 24},
        GridCase{"LineFeedOnTheLastRowScrolls",
                 {"top" + cup(1, 25) + sgr(0x40) + "bottom\nnew"},
                 {{0, 0, ' ', 7}, {0, 23, 'b', 0x40}, {0, 24, 'n', 0x40}, {5, 24, ' ', 0x40}},
                 3,
                 24},
        GridCase{"SequenceSplitBetweenFeeds",
                 {"\x1b[0;3", "2;4", "1mG", "\x1b", "[2;2HH"},
                 {{0, 0, 'G', 0x12}, {1, 1, 'H', 0x12}},
                 2,
                 1},
        GridCase{"BellAndControlsLeaveNothing",
                 {"a\a\x01\x7f"
                  "b"},
                 {{0, 0, 'a', 7}, {1, 0, 'b', 7}},
                 2,
                 0},
        GridCase{"CarriageReturnAndBackspace", {"abc\rX\bY"}, {{0, 0, 'Y', 7}, {1, 0, 'b', 7}}, 1, 0},
        GridCase{"HighBytesKept", {"\xdb\xb0"}, {{0, 0, 0xDB, 7}, {1, 0, 0xB0, 7}}, 2, 0},
        GridCase{"ReverseVideoSwapsColours",
                 {sgr(0x34) + "\x1b[7mr\x1b[27ms"},
                 {{0, 0, 'r', 0x43}, {1, 0, 's', 0x34}},
                 2,
                 0},
        GridCase{
            "EraseInTheBackground", {"abc" + sgr(0x21) + "\x1b[2J"}, {{0, 0, ' ', 0x20}, {79, 24, ' ', 0x20}}, 3, 0},
        GridCase{"UnknownSequencePassedOver", {"\x1b[?25lk\x1b(B"}, {{0, 0, 'k', 7}, {1, 0, ' ', 7}}, 1, 0}),
    [](const auto& info) { return info.param.name; });

// The first screen of a session, read back from the explorer's own bytes.
TEST(ScreenGridSession, ShowsTheExplorersFirstScreen)
{
    testing::TempDir dir;
    dir.write("lvl.TXT", testing::leveltext("#####|#A @#|#####"));
    MemoryTerminal t(testing::Escape);
    testing::playsession(t, dir.at("lvl"));
    ScreenGrid s;
    s.feed(t.output());
    EXPECT_EQ(rowtext(s, 0).substr(0, 7), "  ABCDE");
    EXPECT_EQ(rowtext(s, 2).substr(0, 7), " 2#A @#");
    EXPECT_EQ(rowtext(s, 0).substr(49, 8), "Moves: 0");
    EXPECT_EQ(rowtext(s, 24).substr(49, 4), "(A1)");
    // Row numbers in bold yellow, the letters' header in bold cyan.
    EXPECT_EQ(s.attributes()[2 * screencolumns + 1], highlightattr);
    EXPECT_EQ(s.attributes()[2], headerattr);
}

// What the front end's hook sees each time the loop waits for a key.
struct Seen {
    std::int32_t position;
    bool picked;
    int x;
};

TEST(ExplorerKeyWait, SeesEachStateBeforeTheNextKey)
{
    testing::TempDir dir;
    dir.write("lvl.TXT", testing::leveltext("#####|#A  #|#####"));
    using testing::Enter;
    using testing::Right;
    MemoryTerminal t(testing::Down + Right + Enter + Right + Enter + testing::Escape);
    std::vector<Seen> seen;
    auto piecex = [](const Board& b) {
        for (int x = 0; x < b.areawidth; ++x)
            if (b.board[static_cast<std::size_t>(x)][1] != b.board[0][0] &&
                tilecode(b.board[static_cast<std::size_t>(x)][1]) != emptytile)
                return x;
        return -1;
    };
    EXPECT_EQ(testing::playsession(t, dir.at("lvl"),
                                   [&](const Explorer& e) {
                                       seen.push_back({e.curpos, e.picked != 0, piecex(e.board)});
                                   }),
              0);
    // Start, Down, Right, Enter (picked), Right (pushed, still held), Enter
    // (dropped: position 1), then Escape saves without another wait.
    const std::vector<std::tuple<std::int32_t, bool, int>> wanted{{0, false, 1}, {0, false, 1}, {0, false, 1},
                                                                  {0, true, 1},  {0, true, 2},  {1, false, 2}};
    ASSERT_EQ(seen.size(), wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        EXPECT_EQ(seen[i].position, std::get<0>(wanted[i])) << "wait " << i;
        EXPECT_EQ(seen[i].picked, std::get<1>(wanted[i])) << "wait " << i;
        EXPECT_EQ(seen[i].x, std::get<2>(wanted[i])) << "wait " << i;
    }
}

}  // namespace
}  // namespace tess::testing
