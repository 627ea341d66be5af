// A search without --max-positions has no bound on positions: the memory
// bound is what stops it, and it says so. --max-positions takes any count
// the table numbers, well past what four-byte numbers hold.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/tessolve/solverharness.hpp"

namespace tess::testing {
namespace {

std::string room30()
{
    std::ifstream in(TESS_BENCH_LEVELS_DIR "/room30.TXT", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TessolveLimits, WithoutABoundOnPositionsTheMemoryStopsTheSearch)
{
    TempDir dir;
    dir.write("room30.TXT", room30());
    RunResult r = runtessolve(dir, {"--dry-run", "--max-memory", "8M", "room30"});
    ASSERT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find(':')), "Memory limit reached") << r.out;
    EXPECT_NE(r.out.find("; it stopped at the memory limit of 8 MiB (--max-memory)."), std::string::npos) << r.out;
}

TEST(TessolveLimits, ABoundOnPositionsTakesAnyCountTheTableNumbers)
{
    struct Case {
        const char* count;
        int status;
    };
    const Case cases[] = {{"100000000", 1}, {"4294967296", 1}, {"1099511627774", 1}, {"1099511627775", 2},
                          {"99999999999999999999", 2}};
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
