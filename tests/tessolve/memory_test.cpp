// The memory bound covers the whole search: the built tessolve, searching a
// room that fills any bound, peaks within the bound and the stated
// overhead, on several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "solver/crew.hpp"
#include "tests/support/sanitized.hpp"
#include "tests/tessolve/tessolveharness.hpp"

namespace tess::testing {
namespace {

using testing::sanitized;

// Enough threads for their scratch to count, and as many as the machine
// has up to 16, so that the search is quick.
int searchthreads() { return std::clamp(corecount(), 4, 16); }

struct PeakCase {
    const char* limit;
    std::size_t bytes;
};

void PrintTo(const PeakCase& c, std::ostream* os) { *os << c.limit; }

class Peak : public ::testing::TestWithParam<PeakCase> {};

TEST_P(Peak, ASearchStaysWithinItsBoundAndTheOverhead)
{
    if (sanitized) GTEST_SKIP() << "the sanitizers' memory is not the search's";
    const PeakCase& c = GetParam();
    TempDir dir;
    dir.write("room30.TXT", benchroom());
    const int threads = searchthreads();
    RunResult r = runtessolve(dir, {"--dry-run", "--threads", std::to_string(threads), "--max-positions", "60000000",
                                    "--max-memory", c.limit, "room30"});
    ASSERT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find(':')), "Memory limit reached");
    const std::string note =
        "it stopped at the memory limit of " + std::to_string(c.bytes >> 20) + " MiB (--max-memory).";
    EXPECT_NE(r.out.find(note), std::string::npos) << r.out;
    ASSERT_GT(r.peakkib, 0);
    const auto peak = static_cast<std::size_t>(r.peakkib) * 1024;
    EXPECT_LE(peak, c.bytes + memoryoverhead)
        << "peak " << peak / 1024 << " KiB on " << threads << " threads, bound " << c.bytes / 1024 << " KiB";
    // Most of the bound is used: the seen table's share of it is what stops the search.
    EXPECT_GE(peak, c.bytes / 2) << "peak " << peak / 1024 << " KiB";
}

INSTANTIATE_TEST_SUITE_P(Room, Peak,
                         ::testing::Values(PeakCase{"64M", std::size_t{64} << 20},
                                           PeakCase{"256M", std::size_t{256} << 20}),
                         [](const auto& info) { return std::string("At") + info.param.limit; });

}  // namespace
}  // namespace tess::testing
