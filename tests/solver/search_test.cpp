// The search on small drawn levels whose shortest solutions follow from the
// rules by hand: the moves found, cell for cell and push for push, the keys
// that play them, and their recording in a fresh store.
#include <gtest/gtest.h>

#include <random>

#include "graph/answers.hpp"
#include "graph/walks.hpp"
#include "solver/solution.hpp"
#include "tests/solver/solverharness.hpp"

namespace tess::testing {
namespace {

// The pushes of a move as the letters U, R, D and L.
std::string pushletters(const SolutionMove& m)
{
    std::string s;
    for (Direction d : m.pushes) s += d.dy < 0 ? 'U' : d.dx > 0 ? 'R' : d.dy > 0 ? 'D' : 'L';
    return s;
}

struct ExpectedMove {
    int pickx, picky, fromx, fromy, tox, toy;
    std::string pushes;
    bool autodrop;
    bool won;
};

struct OptimumCase {
    const char* what;
    const char* rows;
    std::vector<ExpectedMove> moves;
};

// Each level has one shortest solution that the breadth-first order finds;
// the moves are worked out from the rules.
const OptimumCase optimumcases[] = {
    {"a move turns two corners: the @ is carried round in one move, and the push onto the goal drops it",
     "#####|#@  #|### #|#.  #|#####",
     {{1, 1, 1, 1, 1, 3, "RRDDLL", true, true}}},
    {"a piece pushed wholly onto exit floor leaves and drops at once, which clears the way",
     "#######|#@ A.*#|#######",
     {{3, 1, 3, 1, 5, 1, "RR", true, false}, {1, 1, 1, 1, 4, 1, "RRR", true, true}}},
    {"the @ marks both gates of a group in one move; they open at the drop",
     "########|#@ =   #|#  =  .#|########",
     {{1, 1, 1, 1, 2, 2, "RD", false, false}, {2, 2, 2, 2, 6, 2, "RRRR", true, true}}},
    {"a marked gate in the level text opens at the first drop, even of a piece put back unmoved",
     "######|#@-.##|#### #|#A   #|######",
     {{1, 3, 1, 3, 1, 3, "", false, false}, {1, 1, 1, 1, 3, 1, "RR", true, true}}},
};

void PrintTo(const OptimumCase& c, std::ostream* os) { *os << c.what; }

class Optimum : public ::testing::TestWithParam<OptimumCase> {};

TEST_P(Optimum, FindsTheShortestSolutionMoveForMove)
{
    const OptimumCase& c = GetParam();
    SearchResult r = solverows(c.rows);
    ASSERT_EQ(r.outcome, SearchOutcome::solved);
    ASSERT_EQ(r.moves.size(), c.moves.size());
    for (std::size_t k = 0; k < c.moves.size(); ++k) {
        const SolutionMove& m = r.moves[k];
        const ExpectedMove& e = c.moves[k];
        SCOPED_TRACE("move " + std::to_string(k + 1));
        EXPECT_EQ(m.pickx, e.pickx);
        EXPECT_EQ(m.picky, e.picky);
        EXPECT_EQ(m.fromx, e.fromx);
        EXPECT_EQ(m.fromy, e.fromy);
        EXPECT_EQ(m.tox, e.tox);
        EXPECT_EQ(m.toy, e.toy);
        EXPECT_EQ(pushletters(m), e.pushes);
        EXPECT_EQ(m.autodrop, e.autodrop);
        EXPECT_EQ(m.won, e.won);
    }
}

INSTANTIATE_TEST_SUITE_P(KnownLevels, Optimum, ::testing::ValuesIn(optimumcases),
                         [](const auto& info) { return casename(info.param.what); });

// V stands in the @'s corridor, and the pockets beside it lead nowhere.
// Unflagged, V steps aside and down out of the way in one move; as a slider
// whose anchor continues downwards it may only go down, which C blocks, so
// C has to move first.
constexpr const char* sliderlevel = "#######|#@ V .#|## V###|## C###|### ###|#######";

TEST(Sliders, AVerticalSliderCostsAMoveMore)
{
    SearchResult free = solverows(sliderlevel);
    ASSERT_EQ(free.outcome, SearchOutcome::solved);
    EXPECT_EQ(free.moves.size(), 2u);

    SearchResult slider = solverows(sliderlevel, "4,2");
    ASSERT_EQ(slider.outcome, SearchOutcome::solved);
    ASSERT_EQ(slider.moves.size(), 3u);
    // C at column 3, row 3 moves first; then V goes down, and the @ runs.
    EXPECT_EQ(slider.moves[0].fromx, 3);
    EXPECT_EQ(slider.moves[0].fromy, 3);
    EXPECT_EQ(slider.moves[1].fromx, 3);
    EXPECT_EQ(slider.moves[1].fromy, 1);
    EXPECT_EQ(pushletters(slider.moves[1]), "D");
    EXPECT_TRUE(slider.moves[2].won);
}

TEST(Search, ExploresEveryPositionOfALevelWithoutAWin)
{
    // The @ on each of the three cells of its corridor.
    SearchResult r = solverows("#####|#@  #|#####");
    EXPECT_EQ(r.outcome, SearchOutcome::nosolution);
    EXPECT_EQ(r.positions, 3);
    EXPECT_TRUE(r.moves.empty());
}

// Rooms without a goal, their one-cell pieces free to go anywhere: every
// placement is one position, the @ told apart from the others, which are
// lettered by where they stand. Few cells change in a large room, so the
// seen table keeps a board as its changed cells; in the crowded room a
// board outgrows that and the table turns to one index per cell mid-search.
TEST(Search, CountsEveryPlacementOfOneCellPiecesInARoom)
{
    struct Case {
        const char* what;
        const char* rows;
        std::int64_t positions;
    };
    const Case cases[] = {
        {"@ and one piece in 6 x 6: 36 x 35", "########|#@A    #|#      #|#      #|#      #|#      #|#      #|########",
         1260},
        {"@ and two pieces in 4 x 4: 16 x (15 choose 2)", "######|#@AB #|#    #|#    #|#    #|######", 1680},
        {"@ and four pieces in 3 x 3: 9 x (8 choose 4)", "#####|#@AB#|#CD #|#   #|#####", 630},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SearchResult r = solverows(c.rows);
        EXPECT_EQ(r.outcome, SearchOutcome::nosolution);
        EXPECT_EQ(r.positions, c.positions);
    }
}

TEST(Search, StopsAtThePositionBound)
{
    auto s = std::make_unique<Solver>();
    setupsolver(*s, *startboard("#######|#@    #|#######"));
    SearchOptions o;
    o.maxpositions = 3;
    SearchResult r = solve(*s, o);
    EXPECT_EQ(r.outcome, SearchOutcome::limit);
    EXPECT_EQ(r.limit, LimitKind::positions);
    EXPECT_EQ(r.positions, 3);
}

TEST(Search, AWinFromAPositionIsAMoveEvenWhereItsBoardWasSeen)
{
    // Removed on the exit floor or on the goal floor, the @ leaves the same
    // board behind. Pushes to the right are tried first, so the board is
    // first seen unwon; the win to the left still counts.
    SearchResult r = solverows("#######|#. @ *#|#######");
    ASSERT_EQ(r.outcome, SearchOutcome::solved);
    ASSERT_EQ(r.moves.size(), 1u);
    EXPECT_EQ(pushletters(r.moves[0]), "LL");
    EXPECT_TRUE(r.moves[0].won);
}

TEST(Search, AHeldPieceThatWakesTheSleepersDropsAtOnce)
{
    // The loose ankh stops beside the fixed ankh: it becomes a wall, the
    // sleeper wakes and can be pushed out of the @'s way.
    SearchResult r = solverows("########|#$ &   #|#@\"   .#|########");
    ASSERT_EQ(r.outcome, SearchOutcome::solved);
    ASSERT_EQ(r.moves.size(), 3u);
    EXPECT_EQ(pushletters(r.moves[0]), "R");
    EXPECT_TRUE(r.moves[0].autodrop);
    EXPECT_EQ(r.moves[1].fromx, 2);
    EXPECT_EQ(r.moves[1].fromy, 2);
}

TEST(Keys, SpellTheMovesFromColumnZeroRowZero)
{
    SearchResult r = solverows("#######|#@ A.*#|#######");
    ASSERT_EQ(r.moves.size(), 2u);
    // To A, Enter, two pushes that end on the exit and drop by themselves;
    // back to the @ from the exit cell, Enter, three pushes onto the goal.
    std::string expected = Down + Right + Right + Right + Enter + Right + Right + Left + Left + Left + Left + Enter +
                           Right + Right + Right + Escape;
    EXPECT_EQ(solutionkeys(r.moves), expected);
}

TEST(Keys, EndTheMoveWithEnterWhereNoPushDrops)
{
    SearchResult r = solverows("########|#@ =   #|#  =  .#|########");
    std::string expected = Down + Right + Enter + Right + Down + Enter + Enter + Right + Right + Right + Right + Escape;
    EXPECT_EQ(solutionkeys(r.moves), expected);
}

TEST(Notation, IsThePanelsPickUpAndCursorCells)
{
    SolutionMove m;
    m.fromx = 1;
    m.fromy = 2;
    m.tox = 27;
    m.toy = 0;
    EXPECT_EQ(movenotation(m), "(B3)-(b1)");
}

TEST(Record, StoresTheSolutionAsTheExplorerWould)
{
    auto b = startboard("#######|#@ A.*#|#######");
    SearchResult r = solverows("#######|#@ A.*#|#######");
    auto store = std::make_unique<PosStore>();
    freshstore(*store, *b);
    auto walks = std::make_unique<Walks>();
    RecordReport rep = recordsolution(*store, *walks, *b, r.moves);
    EXPECT_EQ(rep.failure, RecordFailure::none);
    EXPECT_EQ(rep.recorded, 2);
    EXPECT_EQ(usedslots(*store), 3);
    // Position 1 has the A gone; position 2 is won, two moves from the start.
    EXPECT_EQ(movesof(*store, 1), 1);
    EXPECT_EQ(wonflag(*store, 1), 0);
    EXPECT_EQ(movesof(*store, 2), 2);
    EXPECT_EQ(parentof(*store, 2), 1);
    EXPECT_EQ(wonflag(*store, 2), 1);
    EXPECT_EQ(linktarget(*store, 0, 0), 1);
    EXPECT_EQ(linkmove(*store, 0, 0).from.x, 3);
    EXPECT_EQ(linkmove(*store, 0, 0).to.x, 5);
    EXPECT_EQ(linktarget(*store, 1, 0), 2);
    walks->visited.clear();
    EXPECT_EQ(windepth(*store, *walks, 1), 2);
}

TEST(Record, StopsAtAPositionWithTwentyLinks)
{
    auto b = startboard("#######|#@ A.*#|#######");
    SearchResult r = solverows("#######|#@ A.*#|#######");
    auto store = std::make_unique<PosStore>();
    freshstore(*store, *b);
    // Twenty other boards, each linked from position 0.
    auto other = startboard("#######|#@ A.*#|#######");
    for (int k = 0; k < linkslots; ++k) {
        other->board[1][0] = static_cast<cellword>(0x100 + k);
        ASSERT_GT(newposition(*store, *other, 0, {{0, 0}, {0, 0}}, false), 0);
    }
    auto walks = std::make_unique<Walks>();
    RecordReport rep = recordsolution(*store, *walks, *b, r.moves);
    EXPECT_EQ(rep.failure, RecordFailure::linksfull);
    EXPECT_EQ(rep.recorded, 0);
    EXPECT_EQ(rep.failedat, 0);
    EXPECT_EQ(usedslots(*store), 21);
}

}  // namespace
}  // namespace tess::testing

namespace tess::testing {
namespace {

// Small random levels of every tile kind, a few with pieces on the outer
// ring and slider lines: the search never fails, and every solution it
// finds plays move for move through the rules into a fresh store, ending on
// a won position as many moves from the start.
TEST(RandomLevels, SolutionsPlayThroughTheRules)
{
    std::mt19937 random(7);
    const std::string tiles = "    @@AABBC..:*,=-+$&\"%/#";
    int solved = 0;
    for (int n = 0; n < 120; ++n) {
        int w = 4 + static_cast<int>(random() % 5);
        int h = 4 + static_cast<int>(random() % 3);
        std::string rows;
        for (int y = 0; y < h; ++y) {
            if (y > 0) rows += '|';
            for (int x = 0; x < w; ++x) {
                bool ring = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                rows += ring && random() % 10 != 0 ? '#' : tiles[random() % tiles.size()];
            }
        }
        std::string sliders = random() % 3 == 0 ? std::to_string(2 + random() % (w - 2)) + ",2" : "";
        SCOPED_TRACE(rows + " sliders " + sliders);
        auto b = startboard(rows, sliders);
        auto s = std::make_unique<Solver>();
        setupsolver(*s, *b);
        SearchOptions o;
        o.maxpositions = 150;
        SearchResult r = solve(*s, o);
        EXPECT_LE(r.positions, 150);
        if (r.outcome != SearchOutcome::solved) continue;
        ++solved;
        auto store = std::make_unique<PosStore>();
        freshstore(*store, *b);
        auto walks = std::make_unique<Walks>();
        RecordReport rep = recordsolution(*store, *walks, *b, r.moves);
        ASSERT_EQ(rep.failure, RecordFailure::none);
        EXPECT_EQ(wonflag(*store, rep.lastpos), 1);
        EXPECT_EQ(movesof(*store, rep.lastpos), static_cast<int>(r.moves.size()));
        SearchResult again = solve(*s, o);
        EXPECT_EQ(solutionkeys(again.moves), solutionkeys(r.moves));
    }
    EXPECT_GT(solved, 10);
}

}  // namespace
}  // namespace tess::testing
