// A search without --max-positions has no bound on positions: the memory
// bound is what stops it, and it says so. --max-positions takes any count
// the table numbers, well past what four-byte numbers hold.
#include <gtest/gtest.h>

#include "tests/tessolve/tessolveharness.hpp"

namespace tess::testing {
namespace {

TEST(TessolveLimits, WithoutABoundOnPositionsTheMemoryStopsTheSearch)
{
    TempDir dir;
    // Five one-cell pieces in an open room: far more positions than a
    // mebibyte holds.
    dir.write("room.TXT", leveltext("############|#@ A       #|#          #|#    B     #|#          #|#        C #|"
                                    "#          #|#  D       #|#          #|############"));
    RunResult r = runtessolve(dir, {"--dry-run", "--max-memory", "1M", "room"});
    ASSERT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find(':')), "Memory limit reached") << r.out;
    EXPECT_NE(r.out.find("; it stopped at the memory limit of 1 MiB (--max-memory)."), std::string::npos) << r.out;
}

TEST(TessolveLimits, ABoundOnPositionsTakesAnyCountTheTableNumbers)
{
    struct Case {
        const char* count;
        int status;
    };
    const Case cases[] = {
        {"100000000", 1}, {"4294967296", 1}, {"1099511627774", 1}, {"1099511627775", 2}, {"99999999999999999999", 2}};
    TempDir dir;
    dir.write("lvl.TXT", leveltext("#####|#@#.#|#####"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        RunResult r = runtessolve(dir, {"--dry-run", "--max-positions", c.count, "lvl"});
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        if (c.status == 2)
            EXPECT_EQ(r.err.rfind("tessolve: --max-positions needs a whole number from 1 to 1099511627774\n", 0), 0u)
                << r.err;
        else
            EXPECT_EQ(r.out.rfind("No solution: 1 position explored.\n", 0), 0u) << r.out;
    }
}

}  // namespace
}  // namespace tess::testing
