// The walks over small drawn graphs: which move counts improvepath and
// fixdepths lower, in which order they see the positions, and what windepth
// answers. Node i of each table is slot i; links list the targets of the
// entries from 0 on, 0 being an empty entry.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "graph/walks.hpp"
#include "tests/graph/testgraph.hpp"

namespace tess::testing {
namespace {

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
         2,
         3,
         {0, 1, 1, 2},
         {0, 0, 0, 1}},
        {"position 0 never changes", {{0, 0, 0, {1}}, {1, 0, 0, {2}}, {2, 1, 0, {}}}, 2, 0, {0, 1, 2}, {0, 0, 1}},
        {"a shorter path lowers the chain of children below it",
         {{0, 0, 0, {1, 5}}, {1, 0, 0, {2}}, {2, 1, 0, {3}}, {3, 2, 0, {4}}, {4, 3, 0, {}}, {1, 0, 0, {3}}},
         5,
         3,
         {0, 1, 2, 2, 3, 1},
         {0, 0, 1, 5, 3, 0}},
        {"a position whose parent the walk cannot reach keeps its count",
         // 4 is reachable from 5 but its parent 2 is not: it stays at 3
         // although the path through 5 would now give 2.
         {{0, 0, 0, {1, 3}}, {1, 0, 0, {2}}, {2, 1, 0, {4}}, {1, 0, 0, {5}}, {3, 2, 0, {}}, {2, 3, 0, {4}}},
         0,
         5,
         {0, 1, 2, 1, 3, 1},
         {0, 0, 1, 0, 2, 0}},
        {"a loop is walked through and left",
         {{0, 0, 0, {1}}, {3, 0, 0, {2}}, {4, 1, 0, {1}}},
         0,
         1,
         {0, 1, 2},
         {0, 0, 1}},
        {"a child met before its parent keeps the count its parent had then",
         // 3 is lowered to 2; its link 0 leads to 5 whose parent 4 still
         // says 4, so 5 stays; only then link 1 lowers 4 to 3.
         {{0, 0, 0, {1, 6}},
          {1, 0, 0, {2}},
          {2, 1, 0, {3}},
          {3, 2, 0, {5, 4}},
          {4, 3, 0, {5}},
          {5, 4, 0, {}},
          {1, 0, 0, {3}}},
         6,
         3,
         {0, 1, 2, 2, 3, 5, 1},
         {0, 0, 1, 6, 3, 4, 0}},
        {"the links of a won position are followed",
         {{0, 0, 0, {1, 3}}, {1, 0, 0, {2}}, {2, 1, 1, {4}}, {1, 0, 0, {}}, {3, 2, 0, {}}},
         0,
         2,
         {0, 1, 1, 1, 2},
         {0, 0, 0, 0, 2}},
        {"a shorter path through one of its own children makes no loop of parents",
         // Counts that do not follow the parents, as only a damaged file
         // holds them: 2 says 1 move below its parent 1, which says 5.
         {{0, 0, 0, {1}}, {5, 0, 0, {2}}, {1, 1, 0, {1}}},
         2,
         1,
         {0, 5, 1},
         {0, 0, 1}},
        {"entries after an empty one are followed",
         {{0, 0, 0, {1}}, {3, 0, 0, {0, 0, 2}}, {4, 1, 0, {}}},
         0,
         1,
         {0, 1, 2},
         {0, 0, 1}},
    };
    for (const ImproveCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = buildgraph(c.graph);
        auto w = std::make_unique<Walks>();
        improvepath(*s, *w, c.from, c.to);
        int count = static_cast<int>(c.graph.size());
        EXPECT_EQ(movecounts(*s, count), c.moves);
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

// The literal walk is the measure of the one pass: every position of the
// store asked through one WinDepths, in the order given, so that later
// questions meet the components that earlier ones closed, and the table of
// every position as the panel asks for it.
void expectwalkanswers(const PosStore& s, const std::vector<int>& asked)
{
    auto w = std::make_unique<Walks>();
    auto d = std::make_unique<WinDepths>();
    for (int n : asked) {
        w->visited.clear();
        ASSERT_EQ(windepthof(s, *d, n), windepth(s, *w, n)) << "position " << n;
    }
    auto fresh = std::make_unique<WinDepths>();
    LinkWins walked, passed;
    for (int n : asked) {
        walklinkwins(s, *w, n, walked);
        findlinkwins(s, *fresh, n, passed);
        ASSERT_EQ(passed, walked) << "links of " << n;
    }
}

std::vector<int> upto(int count)
{
    std::vector<int> v(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) v[static_cast<std::size_t>(n)] = n;
    return v;
}

// Each case also holds the one pass to the walk on every node of the graph.
TEST(Windepth, FindsTheLowestReachableWin)
{
    const std::vector<WinCase> cases = {
        {"a won position answers its own count, whatever its links",
         {{0, 0, 0, {1}}, {7, 0, 1, {2}}, {3, 1, 1, {}}},
         1,
         7},
        {"a position that is not won and has no links finds nothing", {{0, 0, 0, {1}}, {1, 0, 0, {}}}, 1, nowin},
        {"a win behind another win does not count", {{0, 0, 0, {1}}, {12, 0, 1, {2}}, {3, 1, 1, {}}}, 0, 12},
        {"of 12 and 9 the answer is 9", {{0, 0, 0, {1, 2}}, {12, 0, 1, {}}, {8, 0, 0, {3}}, {9, 2, 1, {}}}, 0, 9},
        {"a loop without a win ends with nothing", {{0, 0, 0, {1}}, {1, 0, 0, {2}}, {2, 1, 0, {1}}}, 1, nowin},
        {"a win behind a loop is found", {{0, 0, 0, {1}}, {1, 0, 0, {2}}, {2, 1, 0, {1, 3}}, {5, 2, 1, {}}}, 1, 5},
        {"entries after an empty one are followed", {{0, 0, 0, {0, 0, 1}}, {4, 0, 1, {}}}, 0, 4},
        {"a deeper win below a shallow one on another branch",
         {{0, 0, 0, {1, 2}}, {1, 0, 0, {3}}, {1, 0, 0, {4}}, {30, 1, 1, {}}, {2, 2, 0, {5}}, {3, 4, 1, {}}},
         0,
         3},
        {"a won target answers its own count, its links not followed",
         {{0, 0, 0, {1}}, {7, 0, 1, {2}}, {3, 1, 0, {3}}, {2, 2, 1, {}}},
         1,
         7},
        {"a win reached only through another win is not counted",
         {{0, 0, 0, {1, 2}}, {9, 0, 0, {2}}, {12, 0, 1, {3}}, {3, 2, 1, {}}},
         1,
         12},
        {"a loop through position 0 is not followed back into it",
         {{0, 0, 0, {1}}, {1, 0, 0, {0, 2}}, {2, 1, 0, {}}, {1, 0, 1, {}}},
         1,
         nowin},
        {"a position that links to itself", {{0, 0, 0, {1}}, {1, 0, 0, {1, 2}}, {4, 1, 1, {}}}, 1, 4},
        {"a loop whose members reach different wins shares the lowest",
         {{0, 0, 0, {1}}, {1, 0, 0, {2, 4}}, {2, 1, 0, {3, 5}}, {3, 2, 0, {1}}, {20, 1, 1, {}}, {6, 2, 1, {}}},
         3,
         6},
        {"a loop leading into a second loop with the win",
         {{0, 0, 0, {1}}, {1, 0, 0, {2}}, {2, 1, 0, {1, 3}}, {3, 2, 0, {4}}, {4, 3, 0, {3, 5}}, {8, 4, 1, {}}},
         1,
         8},
        {"a loop entered from a member that closes later",
         // 1 -> 2 -> 3 -> 2 and 3 -> 1: all three one component, the win
         // below 2 only.
         {{0, 0, 0, {1}}, {1, 0, 0, {2}}, {2, 1, 0, {3, 4}}, {3, 2, 0, {2, 1}}, {11, 2, 1, {}}},
         3,
         11},
    };
    for (const WinCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = buildgraph(c.graph);
        auto w = std::make_unique<Walks>();
        EXPECT_EQ(windepth(*s, *w, c.start), c.expected);
        auto d = std::make_unique<WinDepths>();
        EXPECT_EQ(windepthof(*s, *d, c.start), c.expected);
        std::vector<int> asked = upto(static_cast<int>(c.graph.size()));
        expectwalkanswers(*s, asked);
        expectwalkanswers(*s, {asked.rbegin(), asked.rend()});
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
TEST(Walklinkwins, GivesEveryLinkItsOwnWalk)
{
    auto s = buildgraph({{0, 0, 0, {1, 0, 2, 3}}, {1, 0, 0, {4}}, {1, 0, 0, {4}}, {1, 0, 0, {}}, {2, 1, 1, {}}});
    auto w = std::make_unique<Walks>();
    LinkWins wins;
    walklinkwins(*s, *w, 0, wins);
    LinkWins expected;
    expected.fill(nowin);
    expected[0] = 2;
    expected[2] = 2;
    EXPECT_EQ(wins, expected);
    auto d = std::make_unique<WinDepths>();
    findlinkwins(*s, *d, 0, wins);
    EXPECT_EQ(wins, expected);
}

// count positions, each with up to maxlinks links to random positions (0
// among them, an empty entry), one in wonevery won, move counts at random.
std::vector<Node> randomgraph(std::mt19937& random, int count, int maxlinks, int wonevery)
{
    std::vector<Node> g(static_cast<std::size_t>(count));
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (Node& node : g) {
        node.moves = below(200);
        node.won = below(wonevery) == 0 ? 1 : 0;
        int links = below(maxlinks + 1);
        for (int k = 0; k < links; ++k) node.links.push_back(below(count));
    }
    return g;
}

struct RandomCase {
    std::string name;
    int count, maxlinks, wonevery;
};

TEST(Windepthof, AnswersAsTheWalkOnRandomGraphs)
{
    const std::vector<RandomCase> cases = {
        {"sparse, few wins: long chains and small loops", 300, 2, 40},
        {"dense, few wins: one large component", 200, 20, 50},
        {"many wins: wins behind wins", 200, 4, 3},
        {"no win at all", 100, 3, 1000000},
    };
    std::mt19937 random(7);
    for (const RandomCase& c : cases)
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(c.name + ", round " + std::to_string(round));
            auto s = buildgraph(randomgraph(random, c.count, c.maxlinks, c.wonevery));
            std::vector<int> asked = upto(c.count);
            std::shuffle(asked.begin(), asked.end(), random);
            expectwalkanswers(*s, asked);
        }
}

// A whole 1 x 1 store of random links: every walk may cover most of it, so
// a sample of positions is asked.
TEST(Windepthof, AnswersAsTheWalkOnAFullStore)
{
    constexpr int count = 38'998;
    std::mt19937 random(11);
    auto s = buildgraph(randomgraph(random, count, 3, 500));
    std::vector<int> asked;
    for (int i = 0; i < 60; ++i) asked.push_back(static_cast<int>(random() % count));
    expectwalkanswers(*s, asked);
}

// Every write to the store that can change an answer is seen: a changed
// count, a new link, a new position and a store loaded afresh.
TEST(Windepthof, FollowsTheStoreWhenItChanges)
{
    auto s = buildgraph({{0, 0, 0, {1}}, {1, 0, 0, {2}}, {2, 1, 1, {}}, {9, 0, 1, {}}});
    auto d = std::make_unique<WinDepths>();
    EXPECT_EQ(windepthof(*s, *d, 1), 2);
    setmoves(*s, 2, 5);
    EXPECT_EQ(windepthof(*s, *d, 1), 5);
    addlink(*s, 1, 1, 3, {{0, 0}, {0, 0}});
    EXPECT_EQ(windepthof(*s, *d, 1), 5);
    setmoves(*s, 3, 4);
    EXPECT_EQ(windepthof(*s, *d, 1), 4);
    setwon(*s, 3, false);
    setmoves(*s, 2, 8);
    EXPECT_EQ(windepthof(*s, *d, 1), 8);
    EXPECT_EQ(windepthof(*s, *d, 3), nowin);
    auto b = std::make_unique<Board>();
    b->board[0][0] = 77;
    int n = newposition(*s, *b, 3, {{0, 0}, {0, 0}}, true);  // won, 5 moves
    ASSERT_EQ(n, 4);
    EXPECT_EQ(windepthof(*s, *d, 1), 5);
    EXPECT_EQ(windepthof(*s, *d, 3), 5);
    auto other = buildgraph({{0, 0, 0, {1}}, {1, 0, 1, {}}});
    EXPECT_EQ(windepthof(*other, *d, 0), 1);
    EXPECT_EQ(windepthof(*s, *d, 0), 5);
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
    EXPECT_EQ(movecounts(*s, length), expected);

    w->visited.clear();
    EXPECT_EQ(windepth(*s, *w, 0), length - 1);
    auto d = std::make_unique<WinDepths>();
    EXPECT_EQ(windepthof(*s, *d, 0), length - 1);
}

}  // namespace
}  // namespace tess::testing
