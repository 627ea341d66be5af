// The answer image in memory: its length, its bytes for a fresh store, and
// the checks a loaded image must pass.
#include <gtest/gtest.h>

#include <vector>

#include "graph/answers.hpp"
#include "tests/graph/testgraph.hpp"

namespace tess {
namespace {

using testing::loadrows;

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

}  // namespace
}  // namespace tess
