// The keys that walk the graph, on a prepared answer file: F6 to F10,
// Shift+F9, Home, Backspace and the letters. The random jumps are checked
// against draws of the generator the explorer uses, std::mt19937 seeded
// with 34: a slot is the 32-bit value >> 16, a link index the value % 20.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "tests/runs/graphfile.hpp"
#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

// "A" in its room, and the "@" in a niche of the wall beside its goal.
const std::string rows = "##########|#A       #|#        #|####@.####|##########";
const std::string level = leveltext(rows);

// Position 0 leads to a won position (1), into a chain 2 > 4 > 5 that forks
// to a won 6 and through 7 to a won 11, into a chain 3 > 9 that closes into
// the loop 9 <> 10, and to 8 with no moves. Position 5 says 9 moves, more
// than its parent 4 allows, and those below it more again, as counts that
// have not caught up with a shorter path: only a letter key shortens them.
// A won position
// is the one it was won from with the "@" gone onto the goal, "A" where
// it stood.
const std::vector<Node> graph{
    // moves, parent, won, links, and the square of "A"
    {0, 0, 0, {1, 2, 3, 8}, 1, 1},  // 0
    {1, 0, 1, {}, 1, 1},            // 1 won
    {1, 0, 0, {4}, 1, 2},           // 2
    {1, 0, 0, {9}, 3, 1},           // 3
    {2, 2, 0, {5}, 2, 2},           // 4
    {9, 4, 0, {6, 7}, 3, 2},        // 5
    {10, 5, 1, {}, 3, 2},           // 6 won
    {10, 5, 0, {11}, 5, 2},         // 7
    {1, 0, 0, {}, 4, 1},            // 8
    {2, 3, 0, {10}, 5, 1},          // 9
    {3, 9, 0, {9}, 6, 1},           // 10
    {11, 7, 1, {}, 5, 2},           // 11 won
};
constexpr int usedslots = 12;

bool won(int n) { return n >= 0 && n < usedslots && graph[n].won == 1; }

// The draws of one run.
struct Draws {
    std::mt19937 random{34};
    int slot() { return static_cast<int>(random() >> 16); }
    int link() { return static_cast<int>(random() % 20); }
    int usedslot()
    {
        int n;
        do n = slot();
        while (n >= usedslots);
        return n;
    }
    int wonslot()
    {
        int n;
        do n = slot();
        while (!won(n));
        return n;
    }
    // A link index of position 0 for which ok holds.
    int linkof0(const std::function<bool(int)>& ok)
    {
        int k;
        do k = link();
        while (k >= static_cast<int>(graph[0].links.size()) || !ok(k));
        return graph[0].links[k];
    }
};

struct JumpCase {
    const char* what;
    std::string before;  // keys after the level name
    std::string keys;
    std::function<std::vector<int>()> shown;  // the positions the redraws show
    int bells;
    std::vector<int> moves;  // their move counts, when the case is about them
};

const JumpCase jumpcases[] = {
    {"F6 jumps to a used slot", "", F(6), [] { return std::vector<int>{Draws{}.usedslot()}; }, 0, {}},
    {"F6 twice draws on from the same generator",
     "",
     F(6) + F(6),
     [] {
         Draws d;
         int a = d.usedslot();
         return std::vector<int>{a, d.usedslot()};
     },
     0,
     {}},
    {"Backspace after F6 goes to the parent of the position jumped to",
     "",
     F(6) + Backspace,
     [] {
         int n = Draws{}.usedslot();
         return n == 0 ? std::vector<int>{0} : std::vector<int>{n, graph[n].parent};
     },
     0,
     {}},
    {"F7 follows a random explored move",
     "",
     F(7),
     [] { return std::vector<int>{Draws{}.linkof0([](int) { return true; })}; },
     0,
     {}},
    {"F7 without links rings the bell", "D", F(7), [] { return std::vector<int>{8}; }, 1, {}},
    {"F8 follows a random move that leads to a win",
     "",
     F(8),
     [] { return std::vector<int>{Draws{}.linkof0([](int k) { return k <= 1; })}; },
     0,
     {}},
    {"F8 without a winning move rings the bell", "C", F(8), [] { return std::vector<int>{3}; }, 1, {}},
    {"F9 jumps to a random won position", "", F(9), [] { return std::vector<int>{Draws{}.wonslot()}; }, 0, {}},
    {"Shift+F9 goes through the won positions in order and wraps",
     "",
     ShiftF9 + ShiftF9 + ShiftF9 + ShiftF9,
     [] {
         return std::vector<int>{1, 6, 11, 1};
     },
     0,
     {}},
    {"F10 follows single moves to a fork",
     "B",
     F(10),
     [] {
         return std::vector<int>{2, 5};
     },
     0,
     {1, 9}},
    {"F10 stops in a loop on the first position reached twice",
     "C",
     F(10),
     [] {
         return std::vector<int>{3, 9};
     },
     0,
     {}},
    {"F10 counts its own start as reached",
     "C" + F(10),
     F(10),
     [] {
         return std::vector<int>{3, 9, 9};
     },
     0,
     {}},
    {"F10 with several moves rings the bell", "", F(10), [] { return std::vector<int>{}; }, 1, {}},
    {"F10 with no move rings the bell", "D", F(10), [] { return std::vector<int>{8}; }, 1, {}},
    {"letters follow moves and shorten the path",
     "B",
     "aA",
     [] {
         return std::vector<int>{2, 4, 5};
     },
     0,
     {1, 2, 3}},
    {"Home goes to the start",
     "B",
     Home,
     [] {
         return std::vector<int>{2, 0};
     },
     0,
     {}},
    {"Backspace goes to the parent",
     "B",
     Backspace,
     [] {
         return std::vector<int>{2, 0};
     },
     0,
     {}},
};

TEST(Jumps, FirstScreenShowsTheBestSolutionThroughEachMove)
{
    TempDir dir;
    ASSERT_TRUE(writegraph(dir, "jump", level, graph));
    auto r = runtessex(dir, "jump\n");
    // Through A the won 1 (one move); through B the won 6 (ten moves, as
    // its count stands) before the won 11 (eleven); C ends in a loop and D
    // at once.
    Expected e;
    e.text(greeting);
    redraw(e, rows, startlooks,
           Panel(0, 0, "None",
                 {{'A', linksquares(level, graph, 0, 1), "1"},
                  {'B', linksquares(level, graph, 0, 2), "10"},
                  {'C', linksquares(level, graph, 0, 3), ""},
                  {'D', linksquares(level, graph, 0, 8), ""}}));
    label(e, 0, 0);
    EXPECT_EQ(r.out, e.bytes);
}

TEST(Jumps, EachKeyReachesItsPosition)
{
    for (const JumpCase& c : jumpcases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_TRUE(writegraph(dir, "jump", level, graph));
        std::string all = outputafter(dir, "jump\n", c.before + c.keys);
        EXPECT_EQ(positionsshown(all), c.shown());
        if (!c.moves.empty()) {
            EXPECT_EQ(movesshown(all), c.moves);
        }
        ASSERT_TRUE(writegraph(dir, "jump", level, graph));
        EXPECT_EQ(bellsin(outputafter(dir, "jump\n" + c.before, c.keys)), c.bells);
    }
}

}  // namespace
}  // namespace tess::testing
