// A first run on a small level: one move picked, pushed and dropped.
#include <gtest/gtest.h>

#include "tests/runs/runharness.hpp"

namespace tess::testing {
namespace {

TEST(FirstRun, OneMoveIsRecorded)
{
    RunDir dir;
    dir.write("one.TXT", leveltext("#####|#A  #|#####"));
    auto r = dir.run("one\n" + Down + Right + Enter + Right + Enter + Escape);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("one.AWR").size(), 8192u + 2 * (2 * (15 + 63)));
}

}  // namespace
}  // namespace tess::testing
