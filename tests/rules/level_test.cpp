// Measuring and decoding level texts.
#include <gtest/gtest.h>

#include "tests/rules/testboard.hpp"

namespace tess {
namespace {

using testing::loadrows;
using testing::loadtext;

TEST(Level, UsualShapeDecodes)
{
    auto b = loadrows("####|#A.#|####");
    EXPECT_EQ(b->boardwidth, 4);
    EXPECT_EQ(b->boardheight, 3);
    EXPECT_EQ(b->board[1][1], 0x41u);
    EXPECT_EQ(b->board[2][1], 0x2020u);
}

}  // namespace
}  // namespace tess
