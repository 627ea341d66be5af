// The search on several threads gives what it gives on one: the same
// solution move for move, the same count of positions, depth and memory,
// and the same stop at a limit, whatever the number of threads. The levels
// and bounds are chosen so that batches end at every kind of place: a win
// amid a batch, a bound on positions or memory amid a batch, and moves
// whose boards need a wider seen table (new cell values, more changed
// cells) than the table had when the batch began.
#include <gtest/gtest.h>

#include "solver/solution.hpp"
#include "tests/solver/solverharness.hpp"
#include "tests/support/leveltext.hpp"
#include "tests/support/sanitized.hpp"

namespace tess::testing {
namespace {

using testing::sanitized;

struct ThreadsCase {
    const char* what;
    std::string level;  // level text
    std::int64_t maxpositions;
    std::size_t maxmemory;
};

void PrintTo(const ThreadsCase& c, std::ostream* os) { *os << c.what; }

// Five one-cell pieces in an open room: thousands of moves a position, and
// more cells changed from the start as the pieces spread.
std::string room()
{
    return leveltext(
        "############|#@ A       #|#          #|#    B     #|#          #|#        C #|#          #|"
        "#  D       #|#          #|############");
}

std::vector<ThreadsCase> threadscases()
{
    std::vector<ThreadsCase> cases;
    for (const char* name :
         {"02doorway", "05gates", "08crumble", "11barrier", "12pluses", "13blobs", "16rubble", "18box"})
        cases.push_back({name, bundledlevel(name), defaultmaxpositions, defaultmaxmemory});
    cases.push_back({"12pluses stopped at 1 position", bundledlevel("12pluses"), 1, defaultmaxmemory});
    cases.push_back({"12pluses stopped at 2 positions", bundledlevel("12pluses"), 2, defaultmaxmemory});
    cases.push_back({"12pluses stopped at 777 positions", bundledlevel("12pluses"), 777, defaultmaxmemory});
    cases.push_back({"21goo stopped at 5000 positions", bundledlevel("21goo"), 5000, defaultmaxmemory});
    cases.push_back({"20logjam stopped at 200 KiB", bundledlevel("20logjam"), defaultmaxpositions, 200 << 10});
    cases.push_back({"a room stopped at 30000 positions", room(), 30000, defaultmaxmemory});
    cases.push_back({"a room stopped at 1 MiB", room(), defaultmaxpositions, 1 << 20});
    // The large room's first positions make thousands of boards with cell
    // values never met: the walk learns them amid its batch, packing the
    // table again wider several times, and a bound falls among them (fewer
    // of them under the sanitizers, where a position takes a second).
    cases.push_back({"the large room stopped at 12000 positions", benchroom(), 12000, defaultmaxmemory});
    if (sanitized) {
        cases.push_back({"the large room stopped at 20000 positions", benchroom(), 20000, defaultmaxmemory});
        cases.push_back({"the large room stopped at 256 KiB", benchroom(), defaultmaxpositions, 256 << 10});
    } else {
        cases.push_back({"the large room stopped at 40000 positions", benchroom(), 40000, defaultmaxmemory});
        cases.push_back({"the large room stopped at 512 KiB", benchroom(), defaultmaxpositions, 512 << 10});
    }
    return cases;
}

class Threads : public ::testing::TestWithParam<ThreadsCase> {};

TEST_P(Threads, GiveTheSearchOfOneThread)
{
    const ThreadsCase& c = GetParam();
    auto start = loadtext(c.level);
    relabelpieces(*start);
    SearchOptions o;
    o.maxpositions = c.maxpositions;
    o.maxmemory = c.maxmemory;
    const SearchResult one = searchwith(*start, o, 1);
    for (int threads : {2, 3, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        expectsamesearch(one, searchwith(*start, o, threads));
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, Threads, ::testing::ValuesIn(threadscases()),
                         [](const auto& info) { return casename(info.param.what); });

// The same solver searched again with another number of threads.
TEST(Threads, ASolverSearchesAgainWithOtherCounts)
{
    auto start = loadtext(bundledlevel("13blobs"));
    relabelpieces(*start);
    auto s = std::make_unique<Solver>();
    setupsolver(*s, *start);
    SearchOptions o;
    o.threads = 1;
    const SearchResult one = solve(*s, o);
    for (int threads : {4, 1, 2}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        o.threads = threads;
        expectsamesearch(one, solve(*s, o));
    }
}

}  // namespace
}  // namespace tess::testing
