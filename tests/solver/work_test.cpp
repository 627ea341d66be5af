// The crew's work within its share of the memory bound: a search whose
// threads' scratch fills that share gives what one thread gives.
#include <gtest/gtest.h>

#include "tests/solver/solverharness.hpp"
#include "tests/support/sanitized.hpp"

namespace tess::testing {
namespace {

using testing::sanitized;

// At 5 MiB the crew's work has 9 MiB, and eight threads' scratch on the
// room takes more than three quarters of it: the last members stop
// expanding positions, and the batches get what room is left. The search
// is the one of one thread all the same. (A bound on positions stops it
// early: the room fills the seen table's share only after minutes.)
TEST(Work, FewerMembersWhereTheirScratchFillsTheWorksShare)
{
    auto start = loadtext(benchroom());
    relabelpieces(*start);
    SearchOptions o;
    o.maxmemory = std::size_t{5} << 20;
    o.maxpositions = sanitized ? 3000 : 30000;
    const SearchResult one = searchwith(*start, o, 1);
    EXPECT_EQ(one.limit, LimitKind::positions);
    for (int threads : {3, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        expectsamesearch(one, searchwith(*start, o, threads));
    }
}

}  // namespace
}  // namespace tess::testing
