// The command loop's board actions: picking a piece up, pushing it with the
// cursor following, stepping the cursor, and the board part of a drop.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>

#include "rules/move.hpp"
#include "tests/rules/boardtext.hpp"

namespace tess::testing {
namespace {

// The cursor starts on the right cell of the "AA" at (3,2), not on the anchor. The first push
// therefore leaves it at (3,2) again, although the piece moved. Only the second push, from anchor
// (3,2) up to (3,1), shows the step in the coordinates.
TEST(Push, CursorFollowsTheAnchorOneCell)
{
    auto b = loadrows("######|#    #|# AA #|#    #|######");
    putcursor(*b, 3, 2);
    ASSERT_EQ(push(*b, 1, 0), MoveResult::moved);  // anchor (2,2), then one right
    EXPECT_EQ(b->cursorx, 3);
    EXPECT_EQ(b->cursory, 2);
    ASSERT_EQ(push(*b, 0, -1), MoveResult::moved);
    EXPECT_EQ(b->cursorx, 3);
    EXPECT_EQ(b->cursory, 1);
    EXPECT_EQ(tilerows(*b), "######|#  AA#|#    #|#    #|######");
}

// The cursor stands on (4,1) while the piece begins at (3,1). A push stopped by the wall must not
// even bring the cursor to the anchor.
TEST(Push, RefusedPushDoesNotStepTheCursor)
{
    auto b = loadrows("######|#  AA#|######");
    putcursor(*b, 4, 1);
    EXPECT_EQ(push(*b, 1, 0), MoveResult::blocked);
    EXPECT_EQ(b->cursorx, 4);
    EXPECT_EQ(b->cursory, 1);
}

TEST(Push, RefusedSliderLeavesTheCursorOnItsAnchor)
{
    // Slider lines count column and row from 1, so "3,3" flags the piece at cell (2,2). The row
    // below it is free, which leaves the slider rule as the only ground for refusal. Unlike a push
    // stopped by a wall, this one has already taken the cursor to the anchor.
    auto b = loadrows("######|#    #|# AA #|#    #|######", "3,3");
    putcursor(*b, 3, 2);
    EXPECT_EQ(push(*b, 0, 1), MoveResult::blocked);
    EXPECT_EQ(b->cursorx, 2);
    EXPECT_EQ(b->cursory, 2);
}

// A push that sets off the tiles answers dropped and steps the cursor like
// any other; the next push answers for itself.
TEST(Push, EachPushAnswersWhatItDid)
{
    auto b = loadrows("######|#+ + #|#A   #|######");
    putcursor(*b, 1, 1);
    ASSERT_EQ(push(*b, 1, 0), MoveResult::dropped);
    // Both pluses are gone by now, yet the cursor has stepped to where the pushed one arrived. It
    // must be put on the "A" by hand before the next push.
    EXPECT_EQ(b->cursorx, 2);
    putcursor(*b, 1, 2);
    ASSERT_EQ(push(*b, 1, 0), MoveResult::moved);
    EXPECT_EQ(tilerows(*b), "######|#    #|# A  #|######");
}

struct StepCase {
    const char* name;
    int x;
    int y;
    Direction d;
    int tox;
    int toy;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type. Without it a failure would print the parameter as raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class StepCursor : public ::testing::TestWithParam<StepCase> {};

// The cursor stays on the 5 x 4 board without a word.
TEST_P(StepCursor, StaysInsideTheMeasuredArea)
{
    const StepCase& c = GetParam();
    auto b = loadrows("#####|#   #|#   #|#####");
    putcursor(*b, c.x, c.y);
    stepcursor(*b, c.d.dx, c.d.dy);
    EXPECT_EQ(b->cursorx, c.tox);
    EXPECT_EQ(b->cursory, c.toy);
}

// Walls do not hold the cursor: "Down" ends in row 3, which is all wall. Only the board's edge
// does, x from 0 to 4 and y from 0 to 3.
INSTANTIATE_TEST_SUITE_P(Edges, StepCursor,
                         ::testing::Values(StepCase{"Up", 2, 2, moveup, 2, 1}, StepCase{"Right", 2, 2, moveright, 3, 2},
                                           StepCase{"Down", 2, 2, movedown, 2, 3},
                                           StepCase{"Left", 2, 2, moveleft, 1, 2},
                                           StepCase{"UpAtTheTop", 2, 0, moveup, 2, 0},
                                           StepCase{"RightAtTheRightEdge", 4, 1, moveright, 4, 1},
                                           StepCase{"DownAtTheBottom", 1, 3, movedown, 1, 3},
                                           StepCase{"LeftAtTheLeftEdge", 0, 3, moveleft, 0, 3}),
                         [](const auto& info) { return info.param.name; });

// The cursor is checked apart from the answer, because a refused pick-up may still have moved it.
struct PickCase {
    const char* name;
    const char* tiles;
    const char* sliders;
    int x;
    int y;
    bool picked;
    int tox;  // the cursor afterwards
    int toy;
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class Pickup : public ::testing::TestWithParam<PickCase> {};

TEST_P(Pickup, AsksTheDirectionsUntilOneSucceeds)
{
    const PickCase& c = GetParam();
    auto b = loadrows(c.tiles, c.sliders);
    putcursor(*b, c.x, c.y);
    Grid before = b->board;
    EXPECT_EQ(pickup(*b), c.picked);
    EXPECT_EQ(b->cursorx, c.tox);
    EXPECT_EQ(b->cursory, c.toy);
    // Picking up only tries moves. Comparing whole cellwords also catches a changed floor or
    // slider flag, which the tile rows would not show.
    EXPECT_EQ(b->board, before);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, Pickup,
    ::testing::Values(PickCase{"FirstDirectionUp", "#####|#   #|# AA#|#####", "", 3, 2, true, 2, 2},
                      PickCase{"OnlyTheLastDirectionLeft", "#####|#####|#  A#|#####", "", 3, 2, true, 3, 2},
                      PickCase{"BoxedInPieceKeepsTheCursor", "#####|##A##|#####", "", 2, 1, false, 2, 1},
                      PickCase{"LooseAnkhKeepsTheCursor", "#####|#  $#|#####", "", 3, 1, true, 3, 1},
                      PickCase{"EmptyFloor", "#####|#   #|#####", "", 2, 1, false, 2, 1},
                      // Refused by the slider rule in every direction: no
                      // pick-up, but the cursor went to the anchor.
                      PickCase{"SliderThatCannotMove", "######|#    #|# AA #|# A  #|#    #|######", "3,3", 2, 3, false,
                               2, 2}),
    [](const auto& info) { return info.param.name; });

TEST(Dropboard, OpensGatesThenRelabels)
{
    // The lone "-" opens to floor, and the letters are dealt out again from the left, so "B" at
    // (1,1) becomes "A" and "A" at (3,1) becomes "B".
    auto b = loadrows("#######|#B A -#|#     #|#######");
    dropboard(*b);
    EXPECT_EQ(tilerows(*b), "#######|#A B  #|#     #|#######");
}

TEST(FaultMessages, AreTheTextsTheExplorerStopsWith)
{
    EXPECT_EQ(std::strlen(enterfaultmessage), 24u);
    EXPECT_EQ(std::strcmp(enterfaultmessage,
                          "internal error from s\xE5"
                          "dd"),
              0);
    EXPECT_EQ(static_cast<unsigned char>(enterfaultmessage[21]), 0xE5);
    EXPECT_STREQ(leavefaultmessage, "an another internal error");
    EXPECT_EQ(faultmessage(MoveResult::enterfault), enterfaultmessage);
    EXPECT_EQ(faultmessage(MoveResult::leavefault), leavefaultmessage);
    EXPECT_EQ(faultmessage(MoveResult::moved), nullptr);
    EXPECT_EQ(faultmessage(MoveResult::blocked), nullptr);
}

}  // namespace
}  // namespace tess::testing
