// The walks over small drawn graphs: which move counts improvepath and
// fixdepths lower, in which order they see the positions, and what windepth
// answers. Node i of each table is slot i; links list the targets of the
// entries from 0 on, 0 being an empty entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/walks.hpp"
#include "tests/graph/testgraph.hpp"

namespace tess {
namespace {

using testing::buildgraph;
using testing::movesof;
using testing::Node;
using testing::parentsof;

struct ImproveCase {
    std::string name;
    std::vector<Node> graph;
    int from, to;
    std::vector<int> moves, parents;  // expected afterwards
};

TEST(Improvepath, LowersWhatItsParentsAllow)
{
    const std::vector<ImproveCase> cases = {
        {"a difference of one changes nothing, not even the parent",
         {{0, 0, 0, {1, 2}}, {1, 0, 0, {3}}, {1, 0, 0, {3}}, {2, 1, 0, {}}},
         2, 3,
         {0, 1, 1, 2},
         {0, 0, 0, 1}},
        {"position 0 never changes",
         {{0, 0, 0, {1}}, {1, 0, 0, {2}}, {2, 1, 0, {}}},
         2, 0,
         {0, 1, 2},
         {0, 0, 1}},
        {"a shorter path lowers the chain of children below it",
         {{0, 0, 0, {1, 5}}, {1, 0, 0, {2}}, {2, 1, 0, {3}}, {3, 2, 0, {4}}, {4, 3, 0, {}}, {1, 0, 0, {3}}},
         5, 3,
         {0, 1, 2, 2, 3, 1},
         {0, 0, 1, 5, 3, 0}},
        {"a position whose parent the walk cannot reach keeps its count",
         // 4 is reachable from 5 but its parent 2 is not: it stays at 3
         // although the path through 5 would now give 2.
         {{0, 0, 0, {1, 3}}, {1, 0, 0, {2}}, {2, 1, 0, {4}}, {1, 0, 0, {5}}, {3, 2, 0, {}}, {2, 3, 0, {4}}},
         0, 5,
         {0, 1, 2, 1, 3, 1},
         {0, 0, 1, 0, 2, 0}},
        {"a loop is walked through and left",
         {{0, 0, 0, {1}}, {3, 0, 0, {2}}, {4, 1, 0, {1}}},
         0, 1,
         {0, 1, 2},
         {0, 0, 1}},
        {"a child met before its parent keeps the count its parent had then",
         // 3 is lowered to 2; its link 0 leads to 5 whose parent 4 still
         // says 4, so 5 stays; only then link 1 lowers 4 to 3.
         {{0, 0, 0, {1, 6}}, {1, 0, 0, {2}}, {2, 1, 0, {3}}, {3, 2, 0, {5, 4}}, {4, 3, 0, {5}}, {5, 4, 0, {}},
          {1, 0, 0, {3}}},
         6, 3,
         {0, 1, 2, 2, 3, 5, 1},
         {0, 0, 1, 6, 3, 4, 0}},
        {"the links of a won position are followed",
         {{0, 0, 0, {1, 3}}, {1, 0, 0, {2}}, {2, 1, 1, {4}}, {1, 0, 0, {}}, {3, 2, 0, {}}},
         0, 2,
         {0, 1, 1, 1, 2},
         {0, 0, 0, 0, 2}},
        {"entries after an empty one are followed",
         {{0, 0, 0, {1}}, {3, 0, 0, {0, 0, 2}}, {4, 1, 0, {}}},
         0, 1,
         {0, 1, 2},
         {0, 0, 1}},
    };
    for (const ImproveCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = buildgraph(c.graph);
        auto w = std::make_unique<Walks>();
        improvepath(*s, *w, c.from, c.to);
        int count = static_cast<int>(c.graph.size());
        EXPECT_EQ(movesof(*s, count), c.moves);
        EXPECT_EQ(parentsof(*s, count), c.parents);
    }
}

TEST(Fixdepths, EntersEverythingReachableAndNothingElse)
{
    // 0 -> 1 <-> 2 -> 3; 4 hangs off 0 only.
    auto s = buildgraph({{0, 0, 0, {1, 4}}, {1, 0, 0, {2}}, {2, 1, 0, {1, 3}}, {3, 2, 0, {}}, {1, 0, 0, {}}});
    auto w = std::make_unique<Walks>();
    fixdepths(*s, *w, 1);
    EXPECT_TRUE(w->visited.contains(1));
    EXPECT_TRUE(w->visited.contains(2));
    EXPECT_TRUE(w->visited.contains(3));
    EXPECT_FALSE(w->visited.contains(0));
    EXPECT_FALSE(w->visited.contains(4));
    EXPECT_EQ(w->visited.bytes[0], 0x70);  // bits of 1, 2 and 3 in slotmap order
}

struct WinCase {
    std::string name;
    std::vector<Node> graph;
    int start;
    int expected;
};

TEST(Windepth, FindsTheLowestReachableWin)
{
    const std::vector<WinCase> cases = {
        {"a won position answers its own count, whatever its links",
         {{0, 0, 0, {1}}, {7, 0, 1, {2}}, {3, 1, 1, {}}},
         1, 7},
        {"a position that is not won and has no links finds nothing",
         {{0, 0, 0, {1}}, {1, 0, 0, {}}},
         1, nowin},
        {"a win behind another win does not count",
         {{0, 0, 0, {1}}, {12, 0, 1, {2}}, {3, 1, 1, {}}},
         0, 12},
        {"of 12 and 9 the answer is 9",
         {{0, 0, 0, {1, 2}}, {12, 0, 1, {}}, {8, 0, 0, {3}}, {9, 2, 1, {}}},
         0, 9},
        {"a loop without a win ends with nothing",
         {{0, 0, 0, {1}}, {1, 0, 0, {2}}, {2, 1, 0, {1}}},
         1, nowin},
        {"a win behind a loop is found",
         {{0, 0, 0, {1}}, {1, 0, 0, {2}}, {2, 1, 0, {1, 3}}, {5, 2, 1, {}}},
         1, 5},
        {"entries after an empty one are followed",
         {{0, 0, 0, {0, 0, 1}}, {4, 0, 1, {}}},
         0, 4},
        {"a deeper win below a shallow one on another branch",
         {{0, 0, 0, {1, 2}}, {1, 0, 0, {3}}, {1, 0, 0, {4}}, {30, 1, 1, {}}, {2, 2, 0, {5}}, {3, 4, 1, {}}},
         0, 3},
    };
    for (const WinCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = buildgraph(c.graph);
        auto w = std::make_unique<Walks>();
        EXPECT_EQ(windepth(*s, *w, c.start), c.expected);
    }
}

TEST(Windepth, OrderOfLinksDoesNotChangeTheAnswer)
{
    // 1 reaches the win 3 (moves 6) over 2 and directly; either order of
    // the links of 1 gives 6.
    for (std::vector<int> links : {std::vector<int>{2, 3}, std::vector<int>{3, 2}}) {
        auto s = buildgraph({{0, 0, 0, {1}}, {1, 0, 0, links}, {2, 1, 0, {3}}, {6, 2, 1, {}}});
        auto w = std::make_unique<Walks>();
        EXPECT_EQ(windepth(*s, *w, 1), 6);
    }
}

// Each link is walked afresh: the win that the first link's walk entered is
// found again through the third; an empty entry and a link to no win give
// nowin.
TEST(Findlinkwins, GivesEveryLinkItsOwnWalk)
{
    auto s = buildgraph({{0, 0, 0, {1, 0, 2, 3}}, {1, 0, 0, {4}}, {1, 0, 0, {4}}, {1, 0, 0, {}}, {2, 1, 1, {}}});
    auto w = std::make_unique<Walks>();
    LinkWins wins;
    findlinkwins(*s, *w, 0, wins);
    LinkWins expected;
    expected.fill(nowin);
    expected[0] = 2;
    expected[2] = 2;
    EXPECT_EQ(wins, expected);
}

// As many positions as a 1 x 1 level holds, in one chain: a recursive walk
// would need one call frame per position.
TEST(Walks, ChainAsLongAsTheStore)
{
    constexpr int length = 38'998;
    std::vector<Node> chain(length);
    for (int n = 1; n < length; ++n) chain[n] = {n + 5, n - 1, 0, {}};
    for (int n = 0; n + 1 < length; ++n) chain[n].links = {n + 1};
    chain[length - 1].won = 1;
    auto s = buildgraph(chain);

    auto w = std::make_unique<Walks>();
    EXPECT_EQ(windepth(*s, *w, 0), length - 1 + 5);

    improvepath(*s, *w, 0, 1);
    std::vector<int> expected(length);
    for (int n = 0; n < length; ++n) expected[n] = n;
    EXPECT_EQ(movesof(*s, length), expected);

    w->visited.clear();
    EXPECT_EQ(windepth(*s, *w, 0), length - 1);
}

}  // namespace
}  // namespace tess
