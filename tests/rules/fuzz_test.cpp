// Random small levels played at random: pushes, pick-ups, drops, cursor
// steps and requests at arbitrary cells. The engine must never fail its own
// consistency checks, never touch a cell outside the measured area, and
// never make tiles out of nothing: across a push the walls never become
// fewer and the other tiles never more. Fixed seed, so every run is the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "rules/effects.hpp"
#include "rules/level.hpp"
#include "rules/move.hpp"
#include "rules/relabel.hpp"

namespace tess::testing {
namespace {

constexpr cellword boardsentinel = 0xD00D;
constexpr std::uint8_t masksentinel = 0x77;

struct Dice {
    std::mt19937 random{20240611};
    int below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
};

// Tiles, floors and pieces, the blank and the letters more often.
constexpr std::string_view tilebytes = "#                    ..::**,=-&\"$$++%%//@@ABCDEFG9";

std::string randomlevel(Dice& f, int w, int h, bool walled)
{
    std::vector<std::string> rows(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        // Without ring walls a row may also be short, padded with blanks.
        int length = walled || f.below(4) > 0 ? w : 1 + f.below(w);
        for (int x = 0; x < length; ++x) {
            bool ring = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            rows[y] += walled && ring ? '#' : tilebytes[f.below(static_cast<int>(tilebytes.size()))];
        }
    }
    std::string text;
    for (const std::string& row : rows) text += row + "\r\n";
    text += "!\r\n";
    // Slider lines name pieces mostly, now and then a wall or a floor (which
    // flags every such cell) or no cell at all.
    for (int n = f.below(3); n > 0; --n) {
        int column = 0;
        int row = 0;
        for (int tries = 0; tries < 8; ++tries) {
            column = f.below(w + 2);
            row = f.below(h + 2);
            bool named = row >= 1 && row <= h && column >= 1 && column <= static_cast<int>(rows[row - 1].size());
            if (!named || std::string_view("$+%/@ABCD9").find(rows[row - 1][column - 1]) != std::string_view::npos)
                break;
        }
        text += std::to_string(column) + "," + std::to_string(row) + "\r\n";
    }
    text += "!";
    return text;
}

struct Counts {
    int walls = 0;
    int others = 0;
};

Counts count(const Board& b)
{
    Counts c;
    for (int x = 0; x < b.boardwidth; ++x)
        for (int y = 0; y < b.boardheight; ++y) {
            cellword t = tilecode(b.board[x][y]);
            if (t == walltile)
                ++c.walls;
            else if (t != emptytile)
                ++c.others;
        }
    return c;
}

bool outside(const Board& b, int x, int y) { return x >= b.boardwidth || y >= b.boardheight; }

void putsentinels(Board& b)
{
    for (int x = 0; x < maxside; ++x)
        for (int y = 0; y < maxside; ++y)
            if (outside(b, x, y)) {
                b.board[x][y] = boardsentinel;
                b.piecemask[x][y] = masksentinel;
            }
}

bool sentinelsintact(const Board& b)
{
    for (int x = 0; x < maxside; ++x)
        for (int y = 0; y < maxside; ++y)
            if (outside(b, x, y) && (b.board[x][y] != boardsentinel || b.piecemask[x][y] != masksentinel)) return false;
    return true;
}

// A few pieces start out on floors that the level text cannot put under them.
void scatterfloors(Dice& f, Board& b)
{
    constexpr cellword floors[] = {goalfloor, crumblingfloor, exitfloor, barrierfloor};
    for (int x = 0; x < b.boardwidth; ++x)
        for (int y = 0; y < b.boardheight; ++y)
            if (tilecode(b.board[x][y]) != emptytile && f.below(8) == 0)
                b.board[x][y] = tilecode(b.board[x][y]) | floors[f.below(4)];
}

struct Outcome {
    int pushes = 0;
    int moved = 0;
    int faults = 0;
};

// Checks one push (or performed request) against the tile counts before it.
void checkperformed(const Board& b, MoveResult r, Counts before, Outcome& out, const std::string& level)
{
    ++out.pushes;
    if (r == MoveResult::enterfault || r == MoveResult::leavefault) {
        ++out.faults;
        ADD_FAILURE() << "fault on level\n" << level;
    }
    if (!piecemoved(r)) return;
    ++out.moved;
    Counts after = count(b);
    EXPECT_GE(after.walls, before.walls) << level;
    EXPECT_LE(after.others, before.others) << level;
}

void play(Dice& f, Board& b, const std::string& level, Outcome& out)
{
    for (int step = 0; step < 200; ++step) {
        Direction d = pickorder[static_cast<std::size_t>(f.below(4))];
        int action = f.below(100);
        if (action < 45) {
            Counts before = count(b);
            MoveResult r = push(b, d.dx, d.dy);
            checkperformed(b, r, before, out, level);
            if (dropsitself(r)) dropboard(b);
        } else if (action < 55) {
            pickup(b);
        } else if (action < 63) {
            dropboard(b);
            // A canonical board stays as it is.
            Grid canonical = b.board;
            relabelpieces(b);
            EXPECT_EQ(b.board, canonical) << level;
        } else if (action < 80) {
            // Mostly onto a piece, as a player would.
            for (int tries = f.below(4) == 0 ? 1 : 20; tries > 0; --tries) {
                b.cursorx = static_cast<std::uint8_t>(f.below(b.boardwidth));
                b.cursory = static_cast<std::uint8_t>(f.below(b.boardheight));
                if (movekind(tilecode(b.board[b.cursorx][b.cursory])) != MoveKind::none) break;
            }
        } else if (action < 86) {
            stepcursor(b, d.dx, d.dy);
        } else if (action < 94) {
            // A request at any cell, the area and beyond: a test changes
            // nothing but the cursor and the mask, and only says yes or no.
            Grid board = b.board;
            std::uint8_t cx = b.cursorx;
            std::uint8_t cy = b.cursory;
            int x = f.below(4) == 0 ? f.below(256) : f.below(b.boardwidth);
            int y = f.below(4) == 0 ? f.below(256) : f.below(b.boardheight);
            MoveResult r = movepiece(b, x, y, d.dx, d.dy, MoveMode::test);
            EXPECT_EQ(b.board, board) << level;
            EXPECT_TRUE(r == MoveResult::moved || r == MoveResult::blocked) << level;
            b.cursorx = cx;
            b.cursory = cy;
        } else {
            Counts before = count(b);
            int x = f.below(b.boardwidth);
            int y = f.below(b.boardheight);
            checkperformed(b, movepiece(b, x, y, d.dx, d.dy, MoveMode::perform), before, out, level);
        }
        ASSERT_LT(b.cursorx, b.boardwidth) << level;
        ASSERT_LT(b.cursory, b.boardheight) << level;
    }
}

TEST(RandomPlay, KeepsTheBoardConsistent)
{
    Dice f;
    Outcome out;
    for (int n = 0; n < 400; ++n) {
        bool walled = n % 2 == 0;
        std::string level = randomlevel(f, 4 + f.below(7), 4 + f.below(7), walled);
        Board b;
        setleveltext(b, {reinterpret_cast<const unsigned char*>(level.data()), level.size()});
        measurelevel(b);
        parselevel(b);
        if (f.below(2) == 0) scatterfloors(f, b);
        relabelpieces(b);
        putsentinels(b);
        play(f, b, level, out);
        EXPECT_TRUE(sentinelsintact(b)) << level;
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(out.faults, 0);
    // The levels must give the engine real work.
    EXPECT_GT(out.moved, out.pushes / 10);
}

}  // namespace
}  // namespace tess::testing
