// The move engine: the kinds of piece, the blocking rules, the anchor, the
// slider rule and the shift, each on a small level drawn as text.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>

#include "rules/move.hpp"
#include "tests/rules/boardtext.hpp"

namespace tess::testing {
namespace {

constexpr MoveMode test = MoveMode::test;
constexpr MoveMode perform = MoveMode::perform;

const char* modename(MoveMode m) { return m == perform ? "perform" : "test"; }

struct Cursor {
    int x;
    int y;
};

Cursor cursorof(const Board& b) { return {b.cursorx, b.cursory}; }
bool operator==(Cursor a, Cursor b) { return a.x == b.x && a.y == b.y; }
std::ostream& operator<<(std::ostream& os, Cursor c) { return os << "(" << c.x << "," << c.y << ")"; }

MoveResult move(Board& b, Cursor from, Direction d, MoveMode mode)
{
    return movepiece(b, from.x, from.y, d.dx, d.dy, mode);
}

// Everything that a test must leave alone.
struct Untouched {
    Grid board;
    std::array<std::uint8_t, levelsize> level;
    ByteGrid gategroup;
    explicit Untouched(const Board& b) : board(b.board), level(b.level), gategroup(b.gategroup) {}
    bool same(const Board& b) const { return board == b.board && level == b.level && gategroup == b.gategroup; }
};

// A move that is allowed: the board it leaves and where the cursor stands
// (on the anchor, or for a "$" or "+" on the cell it was given).
struct MovedCase {
    const char* name;
    const char* tiles;
    const char* floors;
    const char* sliders;
    Cursor from;
    Direction d;
    const char* after;
    const char* floorsafter;
    Cursor anchor;
};

void PrintTo(const MovedCase& c, std::ostream* os) { *os << c.name; }

class AllowedMove : public ::testing::TestWithParam<MovedCase> {};

TEST_P(AllowedMove, PerformedMovesThePiece)
{
    const MovedCase& c = GetParam();
    auto b = loadlayers(c.tiles, c.floors, c.sliders);
    EXPECT_EQ(move(*b, c.from, c.d, perform), MoveResult::moved);
    EXPECT_EQ(tilerows(*b), c.after);
    if (*c.floorsafter) {
        EXPECT_EQ(floorrows(*b), c.floorsafter);
    }
    EXPECT_EQ(cursorof(*b), c.anchor);
}

TEST_P(AllowedMove, TestAnswersYesAndChangesNothingButTheCursor)
{
    const MovedCase& c = GetParam();
    auto b = loadlayers(c.tiles, c.floors, c.sliders);
    putcursor(*b, 0, 0);
    Untouched before(*b);
    EXPECT_EQ(move(*b, c.from, c.d, test), MoveResult::moved);
    EXPECT_TRUE(before.same(*b));
    bool onecell = movekind(tilecode(b->board[c.from.x][c.from.y])) == MoveKind::onecell;
    EXPECT_EQ(cursorof(*b), (onecell ? Cursor{0, 0} : c.anchor));
}

// None of these moves sets off a tile: each is a plain move, the piece
// still held.
TEST_P(AllowedMove, PerformedMoveSetsOffNothing)
{
    const MovedCase& c = GetParam();
    auto b = loadlayers(c.tiles, c.floors, c.sliders);
    EXPECT_FALSE(dropsitself(move(*b, c.from, c.d, perform)));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AllowedMove,
    ::testing::Values(
        MovedCase{"LetterPieceFromItsSecondCell",
                  "######|#    #|# AA #|######",
                  "",
                  "",
                  {3, 2},
                  moveright,
                  "######|#    #|#  AA#|######",
                  "",
                  {2, 2}},
        MovedCase{"LetterPieceWhoseCellsLieApart",
                  "#######|#A B A#|#     #|#######",
                  "",
                  "",
                  {5, 1},
                  movedown,
                  "#######|#  B  #|#A   A#|#######",
                  "",
                  {1, 1}},
        MovedCase{
            "PlayerPiece", "#####|# @ #|# @ #|#####", "", "", {2, 2}, moveleft, "#####|#@  #|#@  #|#####", "", {2, 1}},
        MovedCase{
            "DigitPiece", "#####|#   #|# 7 #|#####", "", "", {2, 2}, moveup, "#####|# 7 #|#   #|#####", "", {2, 2}},
        MovedCase{
            "LooseAnkhAlone", "######|# $$ #|######", "", "", {3, 1}, moveright, "######|# $ $#|######", "", {3, 1}},
        MovedCase{"PlusAlone", "#####|#+  #|#####", "", "", {1, 1}, moveright, "#####|# + #|#####", "", {1, 1}},
        MovedCase{"FlaggedAnkhsMoveAsOneLetterPiece",
                  "#######|#$   $#|#     #|#######",
                  "",
                  "2,2",
                  {5, 1},
                  movedown,
                  "#######|#     #|#$   $#|#######",
                  "",
                  {1, 1}},
        MovedCase{"BlobWithEveryConnectedCell",
                  "######|#%%  #|# %  #|######",
                  "",
                  "",
                  {1, 1},
                  moveright,
                  "######|# %% #|#  % #|######",
                  "",
                  {1, 1}},
        // The cells a blob enters take the anchor's code.
        MovedCase{"MixedBlobTakesTheAnchorsCode",
                  "#####|# / #|# % #|#   #|#####",
                  "",
                  "",
                  {2, 2},
                  movedown,
                  "#####|#   #|# % #|# / #|#####",
                  "",
                  {2, 1}},
        // Entering keeps each floor under the code; cells still covered
        // keep their cellword, floor included.
        MovedCase{"EnteredAndCoveredCellsKeepTheirFloors",
                  "#######|#AAA  #|#######",
                  "       |  .:*  |       ",
                  "",
                  {1, 1},
                  moveright,
                  "#######|# AAA #|#######",
                  "       |  .:*  |       ",
                  {1, 1}},
        // A piece whose cell stands in a gap of the ring leaves it whole.
        MovedCase{
            "LooseAnkhOffTheRing", "#####|$   #|#####", "", "", {0, 1}, moveright, "#####| $  #|#####", "", {0, 1}},
        MovedCase{"BlobOffTheRing",
                  "#####|#   #|%%  #|#####",
                  "",
                  "",
                  {0, 2},
                  moveright,
                  "#####|#   #| %% #|#####",
                  "",
                  {0, 2}},
        // A gap in the ring is empty floor like any other; its neighbours
        // outside the area hold no tile.
        MovedCase{"LetterPieceIntoAGapOfTheRing",
                  "#####|#  A |#####",
                  "",
                  "",
                  {3, 1},
                  moveright,
                  "#####|#   A|#####",
                  "",
                  {3, 1}},
        MovedCase{
            "BlobIntoAGapOfTheRing", "#####|#  % |#####", "", "", {3, 1}, moveright, "#####|#   %|#####", "", {3, 1}},
        // Cells of a letter piece on the ring are no part of it.
        MovedCase{"LetterPieceWithoutItsRingCell",
                  "#A###|#A  #|#   #|#####",
                  "",
                  "",
                  {1, 1},
                  movedown,
                  "#A###|#   #|#A  #|#####",
                  "",
                  {1, 1}}),
    [](const auto& info) { return info.param.name; });

// A request that is refused: both modes answer no, nothing changes, not
// even the cursor.
struct BlockedCase {
    const char* name;
    const char* tiles;
    Cursor from;
    Direction d;
};

void PrintTo(const BlockedCase& c, std::ostream* os) { *os << c.name; }

class BlockedMove : public ::testing::TestWithParam<BlockedCase> {};

TEST_P(BlockedMove, ChangesNothingInEitherMode)
{
    const BlockedCase& c = GetParam();
    for (MoveMode mode : {test, perform}) {
        auto b = loadrows(c.tiles);
        putcursor(*b, 0, 0);
        Grid before = b->board;
        EXPECT_EQ(move(*b, c.from, c.d, mode), MoveResult::blocked) << "mode " << modename(mode);
        EXPECT_EQ(b->board, before) << "mode " << modename(mode);
        EXPECT_EQ(cursorof(*b), (Cursor{0, 0})) << "mode " << modename(mode);
    }
}

constexpr const char* fixedtiles = "##########|# #  =  -#|# &  \"   #|##########";

INSTANTIATE_TEST_SUITE_P(
    Rules, BlockedMove,
    ::testing::Values(
        BlockedCase{"EmptyFloor", fixedtiles, {1, 1}, moveright}, BlockedCase{"Wall", fixedtiles, {2, 1}, moveright},
        BlockedCase{"Gate", fixedtiles, {5, 1}, moveright}, BlockedCase{"MarkedGate", fixedtiles, {8, 1}, moveleft},
        BlockedCase{"FixedAnkh", fixedtiles, {2, 2}, moveright}, BlockedCase{"Sleeper", fixedtiles, {5, 2}, moveright},
        BlockedCase{"LetterIntoWall", "######|#  AA#|######", {3, 1}, moveright},
        BlockedCase{"LetterIntoAnotherPiece", "######|#AB  #|######", {1, 1}, moveright},
        BlockedCase{"LetterIntoSpecialTile", "######|#A$  #|######", {1, 1}, moveright},
        BlockedCase{"OneLeadingCellOfASplitPiece", "#######|#A B A#|#######", {1, 1}, moveright},
        BlockedCase{"LetterIntoBarrierFloor", "#####|#A, #|#####", {1, 1}, moveright},
        BlockedCase{"PlayerIntoBarrierFloor", "#####|#@, #|#####", {1, 1}, moveright},
        BlockedCase{"OneCellIntoATile", "#####|#$A #|#####", {1, 1}, moveright},
        BlockedCase{"OneCellIntoAnother", "#####|#++ #|#####", {1, 1}, moveright},
        BlockedCase{"BlobIntoBarrierFloor", "#####|#%, #|#####", {1, 1}, moveright},
        BlockedCase{"BlobBesideTheOtherKind", "######|#% / #|######", {1, 1}, moveright},
        BlockedCase{"OtherBlobBesideTheFirstKind", "######|#/ % #|######", {1, 1}, moveright},
        BlockedCase{"BlobBesideTheOtherKindBelow", "######|#%   #|# /  #|######", {1, 1}, moveright},
        // The opposing rule looks at the blob's own cells too.
        BlockedCase{"MixedBlobBesideItsOwnOtherKind", "#####|# / #|# % #|#   #|#####", {2, 1}, movedown},
        // Outside the measured area nothing is empty.
        BlockedCase{"OneCellOutOfTheArea", "#####|$   #|#####", {0, 1}, moveleft},
        BlockedCase{"BlobOnTheRingIntoAWall", "#####|#   #|%%  #|#####", {1, 2}, moveup},
        BlockedCase{"BlobOutOfTheArea", "#####|#   #|%%  #|#####", {1, 2}, moveleft},
        BlockedCase{"LetterCellOnTheRing", "#A###|#A  #|#   #|#####", {1, 0}, movedown},
        BlockedCase{"CursorOutsideTheArea", "#####|#A  #|#####", {7, 1}, moveleft}),
    [](const auto& info) { return info.param.name; });

TEST(BlockedMove, OnlyTheFourDirectionsMove)
{
    auto b = loadrows("#####|#   #|# A #|#   #|#####");
    for (Direction d : {Direction{1, 1}, Direction{0, 0}, Direction{2, 0}, Direction{0, -2}})
        EXPECT_EQ(move(*b, {2, 2}, d, perform), MoveResult::blocked);
    EXPECT_EQ(tilerows(*b), "#####|#   #|# A #|#   #|#####");
}

// Only the low 8 bits of the cursor cell count.
TEST(BlockedMove, CursorCellIsTakenModulo256)
{
    auto b = loadrows("#####|#A  #|#####");
    EXPECT_EQ(move(*b, {256 + 1, 1}, moveright, perform), MoveResult::moved);
    EXPECT_EQ(tilerows(*b), "#####|# A #|#####");
}

// The test of a "$" or "+" looks at its target's tile alone; the performed
// move also looks at the floor.
TEST(OneCellKind, TestIgnoresBarrierFloorThatThePerformedMoveRefuses)
{
    for (const char* tiles : {"####|#$,#|####", "####|#+,#|####"}) {
        auto b = loadrows(tiles);
        EXPECT_EQ(move(*b, {1, 1}, moveright, test), MoveResult::moved) << tiles;
        EXPECT_EQ(move(*b, {1, 1}, moveright, perform), MoveResult::blocked) << tiles;
        EXPECT_EQ(tilerows(*b), tiles);
    }
}

// The slider rule in its four shapes; every request puts the cursor on the
// anchor (2,2), also when the rule refuses.
struct SliderCase {
    const char* name;
    const char* tiles;
    Cursor from;
    std::array<MoveResult, 4> results;  // up, right, down, left
};

void PrintTo(const SliderCase& c, std::ostream* os) { *os << c.name; }

class SliderRule : public ::testing::TestWithParam<SliderCase> {};

TEST_P(SliderRule, MovesOnlyAlongTheDirectionItExtends)
{
    const SliderCase& c = GetParam();
    for (MoveMode mode : {test, perform})
        for (std::size_t i = 0; i < pickorder.size(); ++i) {
            auto b = loadrows(c.tiles, "3,3");
            EXPECT_EQ(move(*b, c.from, pickorder[i], mode), c.results[i])
                << "direction " << i << " mode " << modename(mode);
            EXPECT_EQ(cursorof(*b), (Cursor{2, 2})) << "direction " << i << " mode " << modename(mode);
        }
}

constexpr MoveResult yes = MoveResult::moved;
constexpr MoveResult no = MoveResult::blocked;

INSTANTIATE_TEST_SUITE_P(
    Shapes, SliderRule,
    ::testing::Values(SliderCase{"Horizontal", "######|#    #|# AA #|#    #|######", {3, 2}, {no, yes, no, yes}},
                      SliderCase{"Vertical", "#####|#   #|# A #|# A #|#   #|#####", {2, 3}, {yes, no, yes, no}},
                      SliderCase{"OneCell", "#####|#   #|# A #|#   #|#####", {2, 2}, {yes, yes, yes, yes}},
                      SliderCase{"CellsRightAndBelowTheAnchor",
                                 "######|#    #|# AA #|# A  #|#    #|######",
                                 {2, 3},
                                 {no, no, no, no}}),
    [](const auto& info) { return info.param.name; });

// Only the two neighbours of the anchor count: a slider whose lower cell is
// not below the anchor moves sideways.
TEST(SliderRule, LooksOnlyBelowAndRightOfTheAnchor)
{
    auto b = loadrows("######|#    #|# A  #|#  A #|#    #|######", "3,3");
    EXPECT_EQ(move(*b, {3, 3}, moveright, perform), MoveResult::moved);
    EXPECT_EQ(move(*b, {3, 2}, moveup, perform), MoveResult::moved);
    EXPECT_EQ(tilerows(*b), "######|#  A #|#   A#|#    #|#    #|######");
}

TEST(Shift, CrumblingFloorLeftBehindBecomesAWall)
{
    auto b = loadrows("######|#A:: #|######");
    putcursor(*b, 1, 1);
    ASSERT_EQ(push(*b, 1, 0), MoveResult::moved);
    EXPECT_EQ(tilerows(*b), "######|# A: #|######");
    EXPECT_EQ(floorrows(*b), "      |  ::  |      ");
    ASSERT_EQ(push(*b, 1, 0), MoveResult::moved);
    EXPECT_EQ(tilerows(*b), "######|# #A #|######");
    EXPECT_EQ(floorrows(*b), "      |   :  |      ");
}

TEST(Shift, BlobsThatComeToTouchMoveAsOne)
{
    auto b = loadrows("#######|#% %  #|#######");
    putcursor(*b, 1, 1);
    ASSERT_EQ(push(*b, 1, 0), MoveResult::moved);
    EXPECT_EQ(tilerows(*b), "#######|# %%  #|#######");
    ASSERT_EQ(push(*b, 1, 0), MoveResult::moved);
    EXPECT_EQ(tilerows(*b), "#######|#  %% #|#######");
}

TEST(Shift, BlobOfOneKindIsBlockedByTheOtherOnTheWay)
{
    auto b = loadrows("#######|#%    #|#  /  #|#######");
    putcursor(*b, 1, 1);
    EXPECT_EQ(push(*b, 1, 0), MoveResult::moved);
    EXPECT_EQ(push(*b, 1, 0), MoveResult::blocked);  // would stand above the "/"
    EXPECT_EQ(tilerows(*b), "#######|# %   #|#  /  #|#######");
}

}  // namespace
}  // namespace tess::testing
