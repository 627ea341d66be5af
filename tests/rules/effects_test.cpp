// The tile effects after a performed move, and the opening of gate groups
// at a drop.
#include <gtest/gtest.h>

#include <ostream>

#include <utility>
#include <vector>

#include "rules/effects.hpp"
#include "rules/move.hpp"
#include "tests/rules/boardtext.hpp"

namespace tess::testing {
namespace {

// One performed move and what the tiles made of it.
struct EffectCase {
    const char* name;
    const char* tiles;
    const char* floors;
    int x;
    int y;
    Direction d;
    const char* after;
    const char* floorsafter;
    int dropped;  // the tiles changed the board: the piece is put down at once
    int won;
};

void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.name; }

class TileEffect : public ::testing::TestWithParam<EffectCase> {};

TEST_P(TileEffect, FollowsTheMove)
{
    const EffectCase& c = GetParam();
    auto b = loadlayers(c.tiles, c.floors);
    MoveResult r = movepiece(*b, c.x, c.y, c.d.dx, c.d.dy, MoveMode::perform);
    ASSERT_TRUE(piecemoved(r));
    EXPECT_EQ(tilerows(*b), c.after);
    if (*c.floorsafter) {
        EXPECT_EQ(floorrows(*b), c.floorsafter);
    }
    EXPECT_EQ(dropsitself(r), c.dropped == 1);
    EXPECT_EQ(r == MoveResult::won, c.won == 1);
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, TileEffect,
    ::testing::Values(
        EffectCase{"PlusBesidePlus", "######|#+ + #|######", "", 1, 1, moveright, "######|#    #|######", "", 1, 0},
        EffectCase{"PlusBesidePlusOnCrumblingFloor", "######|#+ + #|######", "      |   : |      ", 1, 1, moveright,
                   "######|#  # #|######", "      |      |      ", 1, 0},
        EffectCase{"PlusBesideBarrier", "######|#+ , #|######", "", 1, 1, moveright, "######|#    #|######",
                   "      |      |      ", 1, 0},
        EffectCase{"PlusOnCrumblingFloorUsedUp", "######|#+ + #|######", "      |  :   |      ", 1, 1, moveright,
                   "######|# #  #|######", "      |      |      ", 1, 0},
        // All three go in one move: the plus above, the barrier to the
        // right and the moved plus.
        EffectCase{"PlusWithPlusAboveAndBarrierRight", "######|#  +##|# + ,#|######", "", 2, 2, moveright,
                   "######|#   ##|#    #|######", "      |      |      |      ", 1, 0},
        EffectCase{"PlusBesideNothingStays", "######|#+   #|######", "", 1, 1, moveright, "######|# +  #|######", "", 0,
                   0},
        EffectCase{"PlusBesideNothingOnExitFloorLeaves", "######|#+   #|######", "      |  *   |      ", 1, 1,
                   moveright, "######|# *  #|######", "", 1, 0},
        // Woken sleepers are numbered from the largest code "D" on, the
        // upper one first.
        EffectCase{"LooseAnkhBesideFixedAnkhWakesSleepers", "########|#AB\"CD #|#$ &  \"#|########", "", 1, 2,
                   moveright, "########|#ABECD #|#  #  F#|########", "", 1, 0},
        // Without letters the numbers start above "A"; in one row the left
        // sleeper comes first.
        EffectCase{"SleepersInOneRow", "########|#$ &\" \"#|########", "", 1, 1, moveright,
                   "########|#  #B C#|########", "", 1, 0},
        EffectCase{"LooseAnkhBesideTwoFixedAnkhs", "#####|# & #|#$ &#|#####", "", 1, 2, moveright,
                   "#####|# # #|#  ##|#####", "", 1, 0},
        EffectCase{"LooseAnkhBesideNothingStays", "#####|#$  #|#####", "", 1, 1, moveright, "#####|# $ #|#####", "", 0,
                   0},
        EffectCase{"PlayerMarksTheGateBesideIt", "######|#@ =##|######", "", 1, 1, moveright, "######|# @-##|######",
                   "", 0, 0},
        EffectCase{"PlayerWhollyOnGoalWins", "#####|#@. #|#####", "", 1, 1, moveright, "#####|# . #|#####", "", 1, 1},
        EffectCase{"PlayerWithOneCellOffGoal", "######|#@@. #|######", "", 2, 1, moveright, "######|# @@ #|######",
                   "      |   .  |      ", 0, 0},
        EffectCase{"PieceWhollyOnExitLeaves", "######|# AA #|######", "      |   ** |      ", 2, 1, moveright,
                   "######|#  **#|######", "", 1, 0},
        // The exit floor comes before the win: no win for the "@" there.
        EffectCase{"PlayerWhollyOnExitLeavesWithoutWin", "#####|#@* #|#####", "", 1, 1, moveright, "#####|# * #|#####",
                   "", 1, 0},
        // A blob is judged with every blob it now touches.
        EffectCase{"BlobTouchingAnotherOffExitStays", "######|#% % #|######", "      |  *   |      ", 1, 1, moveright,
                   "######|# %% #|######", "      |  *   |      ", 0, 0}),
    [](const auto& info) { return info.param.name; });

// With the slider flag a "+" is a letter piece and meets nothing.
TEST(TileEffect, FlaggedPlusesMeetNothing)
{
    auto b = loadrows("######|#+ + #|######", "2,2");
    ASSERT_EQ(movepiece(*b, 1, 1, 1, 0, MoveMode::perform), MoveResult::moved);
    EXPECT_EQ(tilerows(*b), "######|# + +#|######");
}

TEST(TileEffect, WokenSleepersAreWholeCellwordsOfTheirOwn)
{
    auto b = loadrows("########|#AB\"CD #|#$ &  \"#|########");
    ASSERT_EQ(movepiece(*b, 1, 2, 1, 0, MoveMode::perform), MoveResult::dropped);
    EXPECT_EQ(b->board[3][1], cellword{0x45});
    EXPECT_EQ(b->board[6][2], cellword{0x46});
    EXPECT_EQ(b->board[3][2], walltile);
}

TEST(TileEffect, MarkedGateIsExactlyTheMarkedCode)
{
    auto b = loadrows("######|#@ =##|######");
    ASSERT_EQ(movepiece(*b, 1, 1, 1, 0, MoveMode::perform), MoveResult::moved);
    EXPECT_EQ(b->board[3][1], markedgatetile);
}

// What a move answers is its own: after a win, a move that sets off
// nothing is a plain move again.
TEST(TileEffect, EveryMoveAnswersForItselfAlone)
{
    auto b = loadrows("#####|#@. #|#A  #|#####");
    ASSERT_EQ(movepiece(*b, 1, 1, 1, 0, MoveMode::perform), MoveResult::won);
    EXPECT_EQ(movepiece(*b, 1, 2, 1, 0, MoveMode::perform), MoveResult::moved);
    EXPECT_EQ(tilerows(*b), "#####|# . #|# A #|#####");
}

// A test never sets off an effect.
TEST(TileEffect, TestModeSetsOffNothing)
{
    for (const char* tiles : {"######|#+ + #|######", "########|#AB\"CD #|#$ &  \"#|########", "######|#@ =##|######",
                              "#####|#@. #|#####"}) {
        auto b = loadrows(tiles);
        for (int x = 0; x < b->boardwidth; ++x)
            for (int y = 0; y < b->boardheight; ++y)
                for (Direction d : pickorder) {
                    MoveResult r = movepiece(*b, x, y, d.dx, d.dy, MoveMode::test);
                    EXPECT_TRUE(r == MoveResult::moved || r == MoveResult::blocked);
                }
        EXPECT_EQ(tilerows(*b), tiles);
    }
}

struct GateCase {
    const char* name;
    const char* level;
    std::vector<std::pair<int, int>> marked;  // gates the "@" has marked
    const char* after;
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class OpenGates : public ::testing::TestWithParam<GateCase> {};

TEST_P(OpenGates, OpensEveryWhollyMarkedGroup)
{
    auto b = loadrows(GetParam().level);
    for (auto [x, y] : GetParam().marked) b->board[x][y] = markedgatetile;
    opengates(*b);
    EXPECT_EQ(tilerows(*b), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, OpenGates,
    ::testing::Values(
        GateCase{"PartlyMarkedGroupStays", "#####|#===#|#####", {{1, 1}, {3, 1}}, "#####|#-=-#|#####"},
        GateCase{"WhollyMarkedGroupOpens", "#####|#===#|#####", {{1, 1}, {2, 1}, {3, 1}}, "#####|#   #|#####"},
        GateCase{
            "EachGroupOnItsOwn", "########|#==#==##|########", {{1, 1}, {2, 1}, {4, 1}}, "########|#  #-=##|########"},
        // Diagonal gates are separate groups.
        GateCase{"DiagonalGatesApart", "####|#= #|# =#|####", {{1, 1}}, "####|#  #|# =#|####"},
        // A "-" of the level text belongs to no group.
        GateCase{"MarkedGateOfTheText", "#####|#-= #|#####", {}, "#####|# = #|#####"}),
    [](const auto& info) { return info.param.name; });

// The "@" marks the gate; the drop that follows opens it.
TEST(OpenGates, MarkedByThePlayerOpenAtTheDrop)
{
    auto b = loadrows("######|#@ =##|######");
    testing::putcursor(*b, 1, 1);
    ASSERT_EQ(push(*b, 1, 0), MoveResult::moved);
    EXPECT_EQ(tilerows(*b), "######|# @-##|######");
    dropboard(*b);
    EXPECT_EQ(tilerows(*b), "######|# @ ##|######");
}

}  // namespace
}  // namespace tess::testing
