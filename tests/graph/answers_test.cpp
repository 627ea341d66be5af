// The answer image in memory: its length, its bytes for a fresh store, and
// the checks a loaded image must pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "graph/answerrules.hpp"
#include "graph/answers.hpp"
#include "graph/record.hpp"
#include "graph/walks.hpp"
#include "rules/movesearch.hpp"
#include "tests/graph/testgraph.hpp"

namespace tess::testing {
namespace {

TEST(FreshStore, PositionZeroFromTheLevelWithPiecesLetteredAnew)
{
    // "B" is the first piece a row scan meets, so it is stored as "A".
    auto b = loadrows("#B@|.:*");
    auto s = std::make_unique<PosStore>();
    s->area[8192 + 5] = 0x77;  // old data in the record is cleared
    s->area[3] = 0x01;         // and the slotmap
    freshstore(*s, *b);

    std::vector<unsigned char> expected(8192 + 138, 0);
    expected[0] = 0x80;
    const std::vector<unsigned char> cells = {0x23, 0x00, 0x41, 0x00, 0x40, 0x00,   // # A @
                                              0x20, 0x20, 0x20, 0x40, 0x20, 0x80};  // . : *
    std::copy(cells.begin(), cells.end(), expected.begin() + 8192 + 126);
    EXPECT_EQ(testing::imageof(*s), expected);
    EXPECT_EQ(b->board[1][0], 0x41u);
    EXPECT_EQ(findboard(*s, *b), 0);
}

TEST(FreshStore, GateGroupsAreNumbered)
{
    auto b = testing::tenbyten();
    b->gategroup = {};
    auto s = std::make_unique<PosStore>();
    freshstore(*s, *b);
    EXPECT_EQ(b->gategroup[4][4], 1);
}

TEST(AnswerLength, FromTheHighestUsedSlot)
{
    auto b = testing::tenbyten();
    auto s = std::make_unique<PosStore>();
    setgeometry(*s, 10, 10);
    EXPECT_EQ(answerlength(*s), 0u);
    storeboard(*s, *b, 0);
    EXPECT_EQ(answerlength(*s), 8518u);
    storeboard(*s, *b, 99);
    EXPECT_EQ(answerlength(*s), 40'792u);
    storeboard(*s, *b, 199);
    EXPECT_EQ(answerlength(*s), 73'392u);
}

TEST(ValidAnswers, ChecksEveryUsedRecord)
{
    auto b = testing::tenbyten();
    auto s = std::make_unique<PosStore>();
    testing::fillchain(*s, *b, 3);
    std::size_t length = answerlength(*s);
    EXPECT_TRUE(validanswers(*s, length));
    EXPECT_FALSE(validanswers(*s, length - 1));
    EXPECT_FALSE(validanswers(*s, length + 1));

    // Slot 15,312 of a 10 x 10 store would end past the area: refused even
    // when the length is the one its slotmap asks for.
    s->area[15'312 / 8] |= 0x80 >> (15'312 % 8);
    EXPECT_GT(answerlength(*s), areasize);
    EXPECT_FALSE(validanswers(*s, answerlength(*s)));
}

TEST(ValidAnswers, EmptySlotmapIsRefused)
{
    auto s = std::make_unique<PosStore>();
    setgeometry(*s, 10, 10);
    EXPECT_FALSE(validanswers(*s, 0));
}

// Parents as a table: entry n is the parent of slot n; -1 leaves slot n
// unused. Each parent links to its child, and a child's moves are one more
// than its parent's where the parents lead back to 0, as the programs keep
// them; `valid` is what validanswers says of the whole, which also wants
// the used slots to be 0 upward without a gap.
struct ParentCase {
    const char* name;
    std::vector<int> parents;
    bool reachzero;
    bool valid;
};

void PrintTo(const ParentCase& c, std::ostream* os) { *os << c.name; }

class Parents : public ::testing::TestWithParam<ParentCase> {};

// Steps from slot n up its parents to position 0, or 1 where they loop.
int depthof(const std::vector<int>& parents, int n)
{
    for (int steps = 0, p = n; steps <= static_cast<int>(parents.size()); ++steps, p = parents[p]) {
        if (p == 0) return steps;
        if (p < 0 || p >= static_cast<int>(parents.size()) || parents[p] < 0) break;
    }
    return 1;
}

TEST_P(Parents, MustLeadBackToPositionZero)
{
    const ParentCase& c = GetParam();
    auto b = testing::tenbyten();
    auto s = std::make_unique<PosStore>();
    freshstore(*s, *b);
    for (int n = 0; n < static_cast<int>(c.parents.size()); ++n) {
        if (c.parents[n] < 0) continue;
        if (n > 0) {
            b->board[1][1] = static_cast<cellword>(0x100 + n);
            storeboard(*s, *b, n);
            setmoves(*s, n, depthof(c.parents, n));
        }
        setparent(*s, n, c.parents[n]);
    }
    for (int n = 1; n < static_cast<int>(c.parents.size()); ++n) {
        const int p = c.parents[n];
        if (p >= 0 && p != n && slotused(*s, p)) addlink(*s, p, linkcount(*s, p), n, {{1, 1}, {2, 1}});
    }
    EXPECT_EQ(parentsreachzero(*s), c.reachzero);
    EXPECT_EQ(validanswers(*s, answerlength(*s)), c.valid);
}

const ParentCase parentcases[] = {
    {"position zero alone", {0}, true, true},
    {"a chain", {0, 0, 1, 2, 3}, true, true},
    {"a tree whose chains join", {0, 0, 1, 1, 3, 2, 0}, true, true},
    {"parents named after their children", {0, 4, 3, 0, 3}, true, true},
    {"slots not contiguous", {0, -1, 0, -1, 2}, true, false},
    {"a slot its own parent", {0, 0, 2}, false, false},
    {"two slots each the other's parent", {0, 2, 1}, false, false},
    {"a circle of three below a good chain", {0, 0, 1, 4, 5, 3}, false, false},
    {"a chain that runs into a circle", {0, 2, 3, 4, 2}, false, false},
    {"position zero with a parent of its own", {1, 0}, false, false},
    {"a parent not in use", {0, 2, -1}, false, false},
};

INSTANTIATE_TEST_SUITE_P(Answers, Parents, ::testing::ValuesIn(parentcases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p != 0; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)) != 0) name += *p;
    return name;
});

TEST(Parents, ALongChainLeadsBackUntilItIsClosedIntoACircle)
{
    // 30,000 slots, each the parent of the next: one pass, no loop.
    auto b = loadrows("#@.");
    auto s = std::make_unique<PosStore>();
    freshstore(*s, *b);
    const int last = std::min(30'000, maxpositions(s->recbytes) - 1);
    for (int n = 1; n <= last; ++n) {
        slotmap(*s).insert(n);
        setparent(*s, n, n - 1);
    }
    EXPECT_TRUE(parentsreachzero(*s));
    // The first slot of the chain pointing at the last closes a circle.
    setparent(*s, 1, last);
    EXPECT_FALSE(parentsreachzero(*s));
}

// One piece in a room, moved to squares in an order that makes the walks
// leave a count behind: a chain of ten moves to T, then from T to X and to
// P, from P to Q and from X to Q; a move from the start to T then lowers
// T, X (entered first) and P, but Q was entered through X before P was
// lowered, and keeps the count of its old path: 12 below a parent of 2.
// Recorded as the explorer records moves (recordmove), the store passes
// every check.
TEST(FollowsRules, ACountLeftBehindByAShorterPathIsTaken)
{
    const std::string level = "##########|#A       #|#        #|#        #|##########";
    auto b = loadrows(level);
    auto s = std::make_unique<PosStore>();
    freshstore(*s, *b);
    auto walks = std::make_unique<Walks>();
    auto search = std::make_unique<MoveSearch>();
    // Moves "A" from where position `from` has it to (x, y); the position reached.
    auto moveto = [&](int from, int x, int y) {
        auto here = loadrows(level);
        loadboard(*s, *here, from);
        auto there = loadrows(level);
        there->board[1][1] = emptytile;
        there->board[x][y] = 'A';
        std::optional<MoveRoute> m = findmove(*search, *here, from == 0, *there, false);
        if (!m) return -1;
        checkfull(*s);
        return recordmove(*s, *walks, *there, from, {{m->fromx, m->fromy}, {m->tox, m->toy}}, false).pos;
    };
    int t = 0;
    for (int i = 0; i < 10; ++i) t = moveto(t, 2 + i % 7, 1 + i / 7);
    ASSERT_EQ(movesof(*s, t), 10);
    const int x = moveto(t, 1, 3);
    const int p = moveto(t, 2, 3);
    const int q = moveto(p, 3, 3);
    ASSERT_EQ(moveto(x, 3, 3), q);
    ASSERT_EQ(moveto(0, 2 + 9 % 7, 1 + 9 / 7), t);
    EXPECT_EQ(movesof(*s, t), 1);
    EXPECT_EQ(movesof(*s, p), 2);
    EXPECT_EQ(parentof(*s, q), p);
    EXPECT_EQ(movesof(*s, q), 12);

    auto start = loadrows(level);
    EXPECT_TRUE(validanswers(*s, answerlength(*s)));
    EXPECT_TRUE(startmatches(*s, *start));
    EXPECT_TRUE(followsrules(*s, *start));
}

TEST(StartMatches, PositionZeroMustBeTheLevelsStart)
{
    auto b = loadrows("#B@|.:*");
    auto s = std::make_unique<PosStore>();
    freshstore(*s, *b);
    auto same = loadrows("#B@|.:*");
    EXPECT_TRUE(startmatches(*s, *same));
    // The start is built as freshstore builds it: pieces lettered anew, so
    // another letter for the only piece is the same start.
    auto relettered = loadrows("#Q@|.:*");
    EXPECT_TRUE(startmatches(*s, *relettered));
    EXPECT_EQ(relettered->board[1][0], 0x41u);

    const char* others[] = {"#@B|.:*", "#B |.:*", "#B@|:.*", "#BB|.:*"};
    for (const char* rows : others) {
        SCOPED_TRACE(rows);
        auto other = loadrows(rows);
        EXPECT_FALSE(startmatches(*s, *other));
    }
    // A file of the right level whose position 0 lost its "@".
    loadboard(*s, *b, 0);
    b->board[2][0] = emptytile;
    storeboard(*s, *b, 0);
    EXPECT_FALSE(startmatches(*s, *same));
}

}  // namespace
}  // namespace tess::testing
