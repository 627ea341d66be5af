// The hint line in whole sessions played on the memory terminal with
// tessex's own set-up of the hints: at every key it waits for, the line on
// the screen is what the table and a search by hand say. While a piece is
// held, a push is marked where, the held piece pushed on with the command
// loop's own keys over every board it can reach (each kept whole), some drop
// gives a position one move nearer the win; Enter where the drop at once
// does. The keys are drawn at random, the same in every run.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>

#include "explorer/screengrid.hpp"
#include "explorer/terminal.hpp"
#include "rules/move.hpp"
#include "tessex/hintsetup.hpp"
#include "tests/support/keynames.hpp"
#include "tests/support/leveltext.hpp"
#include "tests/support/tempdir.hpp"

namespace tess::testing {
namespace {

// Whether the board after a drop (won: by a push that won) is one move
// nearer the win than d.
bool nearer(LevelTable& t, const Board& after, bool won, std::uint32_t d)
{
    if (won) return d == 1;
    const TableEntry e = findposition(t, after);
    return e.found && (e.distance == 0 ? d == 1 : e.distance + 1 == d);
}

std::string areakey(const Board& b)
{
    std::string s;
    for (int x = 0; x < b.areawidth; ++x)
        for (int y = 0; y < b.areaheight; ++y) s += std::to_string(b.board[x][y]) + ",";
    return s + std::to_string(b.cursorx) + "," + std::to_string(b.cursory);
}

// Whether, from the board under way b, some drop the keys reach is nearer.
bool somedropnearer(LevelTable& t, const Board& b, std::uint32_t d)
{
    std::set<std::string> seen{areakey(b)};
    std::deque<Board> open{b};
    while (!open.empty()) {
        const Board here = open.front();
        open.pop_front();
        Board dropped = here;
        dropboard(dropped);
        if (nearer(t, dropped, false, d)) return true;
        for (Direction dir : pickorder) {
            Board next = here;
            const MoveResult r = push(next, dir.dx, dir.dy);
            if (!piecemoved(r)) continue;
            if (dropsitself(r)) {
                dropboard(next);
                if (nearer(t, next, r == MoveResult::won, d)) return true;
            } else if (seen.insert(areakey(next)).second) {
                open.push_back(next);
            }
        }
    }
    return false;
}

// The line the screen should show, found by hand.
std::string expectedline(const Explorer& e, LevelTable& t)
{
    auto position = std::make_unique<Board>(e.board);
    loadboard(e.store, *position, e.curpos);
    const TableEntry here = findposition(t, *position);
    if (!here.found) return "the position is not in the table";
    const std::uint32_t d = iswon(e.store, e.curpos) ? 0 : here.distance;
    if (d == nowinmoves) return "To a win: none";
    std::string line = "To a win: " + std::to_string(d) + (d == 1 ? " move" : " moves");
    if (!e.picked || d == 0) return line;
    std::string marks;
    const char* arrows[] = {"^", ">", "v", "<"};
    for (std::size_t k = 0; k < pickorder.size(); ++k) {
        Board pushed = e.board;
        const MoveResult r = push(pushed, pickorder[k].dx, pickorder[k].dy);
        if (!piecemoved(r)) continue;
        bool keeps = false;
        if (dropsitself(r)) {
            dropboard(pushed);
            keeps = nearer(t, pushed, r == MoveResult::won, d);
        } else {
            keeps = somedropnearer(t, pushed, d);
        }
        if (keeps) marks += std::string(marks.empty() ? "" : " ") + arrows[k];
    }
    Board dropped = e.board;
    dropboard(dropped);
    if (nearer(t, dropped, false, d)) marks += std::string(marks.empty() ? "" : " ") + "Enter";
    return line + ". On the way: " + (marks.empty() ? "none" : marks);
}

// Line 25 up to column 48 of the screen that the output so far draws.
std::string lastline(ScreenGrid& g, const std::string& output, std::size_t& fed)
{
    g.feed(std::string_view(output).substr(fed));
    fed = output.size();
    std::string s;
    for (int c = 0; c < 48; ++c) s += static_cast<char>(g.characters()[(screenrows - 1) * screencolumns + c]);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Keys at random: mostly pushes and cursor steps, then Enter, now and then
// Backspace, Escape (which leaves only while no piece is held) and Home.
std::string randomkeys(std::uint32_t seed, int count)
{
    std::mt19937 random(seed);
    const std::string keys[] = {Up, Down, Left, Right, Up, Down, Left, Right, Enter, Enter, Enter, Backspace, Home};
    std::string out;
    for (int i = 0; i < count; ++i) out += keys[random() % std::size(keys)];
    return out;
}

struct HintedLevel {
    const char* name;
    std::string text;
};

void PrintTo(const HintedLevel& l, std::ostream* os) { *os << l.name; }

const HintedLevel hintedlevels[] = {
    {"Gates", bundledlevel("05gates")},
    {"Exits", bundledlevel("07exits")},
    {"CrumblingFloor", bundledlevel("08crumble")},
    {"Ankhs", bundledlevel("09ankh")},
    {"Barrier", bundledlevel("11barrier")},
    {"Sliders", leveltext("#######|#@ AA #|#  B  #|#  B .#|#######", "4,3")},
    // A dead end beside the way: pushed into it, the piece is off the way.
    {"ADeadEnd", leveltext("#######|#@  #.#|## #  #|#######")},
};

class HeldPiece : public ::testing::TestWithParam<HintedLevel> {};

TEST_P(HeldPiece, ItsMarkedPushesAreThoseThatASearchByHandFinds)
{
    const HintedLevel& level = GetParam();
    TempDir dir;
    dir.write("lvl.TXT", level.text);
    int held = 0;
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        MemoryTerminal term(randomkeys(seed, 600));
        Session s(term);
        SessionHints h;
        ASSERT_EQ(openexplorer(s, dir.at("lvl")).next, Next::key);
        sethintsup(s, h);
        ASSERT_NE(h.hints.table, nullptr);
        firstscreen(s.explorer);
        ScreenGrid screen;
        std::size_t fed = 0;
        int keys = 0;
        for (Outcome o = nextkey; o.next == Next::key; o = handlekey(s.explorer, getkey(s.con))) {
            const Explorer& e = s.explorer;
            held += e.picked;
            ASSERT_EQ(lastline(screen, term.output(), fed), expectedline(e, h.table.table))
                << "after " << keys << " keys";
            ++keys;
        }
    }
    EXPECT_GT(held, 0) << "no key found a piece held";
}

// A table made at the start is announced on a terminal, before the first
// screen clears it; written to a pipe or a file nothing of it is seen.
TEST(MakingTheTable, IsShownOnATerminalAlone)
{
    for (bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "a terminal" : "no terminal");
        TempDir dir;
        dir.write("lvl.TXT", bundledlevel("05gates"));
        {
            // The session holds the level's lock until it is gone.
            MemoryTerminal term("", terminal);
            term.setwindow(80, 25);
            Session s(term);
            SessionHints h;
            ASSERT_EQ(openexplorer(s, dir.at("lvl")).next, Next::key);
            const std::size_t before = term.output().size();
            sethintsup(s, h);
            EXPECT_EQ(term.output().substr(before), terminal ? "Making the table for the hints..." : "");
            EXPECT_EQ(term.notes(), "tessex: " + dir.at("lvl.TAB") + ": made the table for the hints: 815 positions\n");
        }
        // Read again, it is not made.
        MemoryTerminal again("", terminal);
        Session t(again);
        SessionHints g;
        ASSERT_EQ(openexplorer(t, dir.at("lvl")).next, Next::key);
        const std::size_t start = again.output().size();
        sethintsup(t, g);
        EXPECT_EQ(again.output().size(), start);
        EXPECT_EQ(again.notes(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, HeldPiece, ::testing::ValuesIn(hintedlevels),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tess::testing
