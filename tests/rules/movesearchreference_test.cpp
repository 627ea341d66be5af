// The move search against the search it replaced, which copied every
// intermediate board whole (tests/support/wholeboardmoves): over the
// positions a breadth-first walk reaches from each bundled level and from
// random small levels, both must hand over the same moves in the same
// order, each with the same pushes and the same board after its drop, try
// the same number of pushes and leave the position as they found it.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "rules/level.hpp"
#include "rules/movesearch.hpp"
#include "rules/relabel.hpp"
#include "tests/support/leveltext.hpp"
#include "tests/support/testboard.hpp"
#include "tests/support/wholeboardmoves.hpp"

namespace tess::testing {
namespace {

using Cells = std::vector<cellword>;

// The measured area, column by column.
Cells cellsof(const Board& b)
{
    Cells c;
    for (int x = 0; x < b.areawidth; ++x) c.insert(c.end(), b.board[x].begin(), b.board[x].begin() + b.areaheight);
    return c;
}

void putcells(Board& b, const Cells& c)
{
    auto p = c.begin();
    for (int x = 0; x < b.areawidth; ++x, p += b.areaheight) std::copy(p, p + b.areaheight, b.board[x].begin());
}

// One move as a line: the found move's cells, its pushes, and the board
// after its drop.
struct Seen {
    std::string move;
    Cells after;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) { *os << s.move; }

std::string spell(const FoundMove& f, const MoveRoute& r)
{
    std::string s = std::to_string(f.pickx) + "," + std::to_string(f.picky) + " " + std::to_string(f.fromx) + "," +
                    std::to_string(f.fromy) + "-" + std::to_string(f.tox) + "," + std::to_string(f.toy) + " ";
    for (Direction d : r.pushes) s += d.dy < 0 ? 'U' : d.dx > 0 ? 'R' : d.dy > 0 ? 'D' : 'L';
    if (f.autodrop) s += " drop";
    if (f.won) s += " won";
    if (r.autodrop != f.autodrop || r.won != f.won || r.pickx != f.pickx || r.tox != f.tox) s += " route differs";
    return s;
}

struct Enumerated {
    std::vector<Seen> moves;
    MovesEnd end = MovesEnd::done;
    std::int64_t pushes = 0;
};

template <class Search>
Enumerated enumerate(Search& m, Board& b, bool start)
{
    Enumerated e;
    const std::int64_t before = m.pushes;
    e.end = eachmove(m, b, start, [&](const FoundMove& f, const Board& after) {
        e.moves.push_back({spell(f, routeof(m, f)), cellsof(after)});
        return Flow::go;
    });
    e.pushes = m.pushes - before;
    return e;
}

// Walks breadth first from the level's start over at most `limit`
// positions, holding the two searches against each other at every one;
// the positions reached.
std::size_t walkboth(const Board& level, std::size_t limit, const std::string& name)
{
    auto b = std::make_unique<Board>(level);
    relabelpieces(*b);
    MoveSearch now;
    testing::wholeboard::MoveSearch before;
    std::set<Cells> known{cellsof(*b)};
    std::deque<Cells> queue{cellsof(*b)};
    bool start = true;
    while (!queue.empty()) {
        const Cells position = queue.front();
        queue.pop_front();
        putcells(*b, position);
        Enumerated a = enumerate(now, *b, start);
        EXPECT_EQ(cellsof(*b), position) << name << ": the position was not put back";
        putcells(*b, position);
        Enumerated r = enumerate(before, *b, start);
        EXPECT_EQ(a.end, r.end) << name;
        EXPECT_EQ(a.pushes, r.pushes) << name;
        EXPECT_EQ(a.moves, r.moves) << name << " at position " << known.size();
        if (a.moves != r.moves) return known.size();
        start = false;
        for (const Seen& s : a.moves)
            if (known.size() < limit && known.insert(s.after).second) queue.push_back(s.after);
    }
    return known.size();
}

class SameMovesAsWholeBoards : public ::testing::TestWithParam<std::string> {};

TEST_P(SameMovesAsWholeBoards, OnTheBundledLevel)
{
    const std::string text = testing::bundledlevel(GetParam());
    ASSERT_FALSE(text.empty());
    auto level = testing::loadtext(text);
    EXPECT_GT(walkboth(*level, 400, GetParam()), 1u);
}

INSTANTIATE_TEST_SUITE_P(Levels, SameMovesAsWholeBoards, ::testing::ValuesIn(testing::bundledlevels()),
                         [](const auto& info) { return "level" + info.param; });

// Drawn boards for what the bundled levels seldom show: pieces that reach
// the outermost ring through a gap in it, an "@" piece beside gates of
// several groups, blobs that take each other in, a wide room.
struct DrawnCase {
    const char* name;
    const char* rows;
    const char* sliders;
};

void PrintTo(const DrawnCase& c, std::ostream* os) { *os << c.name; }

class SameMovesOnDrawnBoards : public ::testing::TestWithParam<DrawnCase> {};

TEST_P(SameMovesOnDrawnBoards, AtEveryPositionReached)
{
    auto level = testing::loadrows(GetParam().rows, GetParam().sliders);
    EXPECT_GT(walkboth(*level, 300, GetParam().name), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, SameMovesOnDrawnBoards,
    ::testing::Values(DrawnCase{"LetterThroughAGapInTheRing", "## ####|# A   #|# A  B#|#@   B#|##### #", ""},
                      DrawnCase{"PlayerBesideGates", "########|#@ =  .#|#@ # = #|#==#   #|#  =B  #|########", ""},
                      DrawnCase{"PlayerOnTheRing", "#@ ###|#@@  #|#  A #|######", ""},
                      DrawnCase{"BlobsTakeEachOtherIn", "#######|#%  % #|#  / @#|#%%  .#|#######", ""},
                      DrawnCase{"SlidersAndCrumbling", "#######|#@ AA:#|# B  .#|# B : #|#######", "4,2|3,3"},
                      DrawnCase{"ARoomOfOneCellPieces",
                                "############|#@         #|#    A     #|#        B #|#          #|#  $       #|"
                                "#       +  #|############",
                                ""}),
    [](const auto& info) { return info.param.name; });

// Random small levels, walled or open at the edges, with every kind of
// tile and floor; a fixed seed, so every run is the same.
TEST(SameMovesAsWholeBoards, OnRandomLevels)
{
    std::mt19937 random{20261226};
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    constexpr std::string_view tiles = "#              ..::**,=-&\"$+%/@@ABCDE";
    for (int round = 0; round < 60; ++round) {
        const int w = 4 + below(5);
        const int h = 4 + below(4);
        const bool walled = below(3) > 0;
        std::string text;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                bool ring = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                text += walled && ring ? '#' : tiles[static_cast<std::size_t>(below(static_cast<int>(tiles.size())))];
            }
            text += "\r\n";
        }
        text += "!\r\n";
        if (below(2) == 0) text += std::to_string(2 + below(w - 2)) + "," + std::to_string(2 + below(h - 2)) + "\r\n";
        text += "!";
        auto level = testing::loadtext(text);
        walkboth(*level, 60, "random level\n" + text);
    }
}

}  // namespace
}  // namespace tess::testing
