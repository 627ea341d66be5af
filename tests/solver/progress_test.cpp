// The figures a search reports as it goes, on one thread or several: the
// memory they name is what the memory bound counts.
#include <gtest/gtest.h>

#include <vector>

#include "tests/solver/solverharness.hpp"
#include "tests/support/leveltext.hpp"
#include "tests/support/sanitized.hpp"

namespace tess::testing {
namespace {

TEST(TessolveProgress, TheSearchReportsTheMemoryTheBoundCounts)
{
    auto start = loadtext(bundledlevel("21goo"));
    relabelpieces(*start);
    for (int threads : {1, 3}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        auto s = std::make_unique<Solver>();
        setupsolver(*s, *start);
        SearchOptions o;
        o.threads = threads;
        o.maxpositions = sanitized ? 5000 : 30000;
        o.maxmemory = std::size_t{64} << 20;
        std::vector<SearchProgress> seen;
        o.progress = [&](const SearchProgress& p) { seen.push_back(p); };
        const SearchResult r = solve(*s, o);
        ASSERT_FALSE(seen.empty());
        for (const SearchProgress& p : seen) {
            EXPECT_GT(p.seenbytes, 0u);
            EXPECT_GE(p.memory, p.seenbytes);
            EXPECT_LE(p.memory, o.maxmemory + workallowance);
        }
        EXPECT_LE(seen.back().seenbytes, r.seenbytes);
    }
}

}  // namespace
}  // namespace tess::testing
