// The search past its memory gives what the search in memory gives: the
// same stop, the same counts and depth, and the same solution move for
// move, on one thread or several, wherever its memory ends (at the first
// position, amid a depth) and wherever a bound on positions cuts it short
// (before a win, on the winning move's own board, after it). Its files are
// gone once it has ended, and a disk that fails ends it with the reason.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/runfile.hpp"
#include "solver/crew.hpp"
#include "tests/solver/solverharness.hpp"
#include "tests/support/leveltext.hpp"
#include "tests/support/sanitized.hpp"
#include "tests/support/sizelimit.hpp"
#include "tests/support/tempdir.hpp"

namespace tess::testing {
namespace {

using testing::sanitized;

std::unique_ptr<Board> levelstart(const std::string& text)
{
    auto start = loadtext(text);
    relabelpieces(*start);
    return start;
}

SearchResult searchwith(const Board& start, SearchOptions o)
{
    auto s = std::make_unique<Solver>();
    setupsolver(*s, start);
    return solve(*s, o);
}

// A bound of one byte: the table passes it at its second position, and the
// search is on disk from position 0 on. A bound of half the table of the
// search in memory: the table holds positions first, and the search goes
// on disk amid a depth, from a position whose moves it had begun.
constexpr std::size_t atonce = 1;
constexpr std::size_t amidadepth = 0;

// The search of `o` in memory, and again with its memory cut to `maxmemory`
// and its files in a fresh directory, on the given threads: they agree, the
// second went on disk, and its files are gone afterwards.
void expectsameondisk(const Board& start, SearchOptions o, std::size_t maxmemory, std::initializer_list<int> threads)
{
    o.threads = 1;
    const SearchResult expected = searchwith(start, o);
    ASSERT_NE(expected.limit, LimitKind::memory) << "the search in memory must not stop at its bound";
    if (maxmemory == amidadepth) maxmemory = expected.seenbytes / 2;
    for (int n : threads) {
        SCOPED_TRACE(std::to_string(n) + " threads");
        TempDir dir;
        std::string error;
        auto disk = RunDirectory::open(dir.path().string(), error);
        ASSERT_TRUE(disk) << error;
        SearchOptions d = o;
        d.threads = n;
        d.maxmemory = maxmemory;
        d.disk = disk.get();
        const SearchResult got = searchwith(start, d);
        EXPECT_EQ(got.failure, "");
        expectsamesearch(expected, got, SeenBytes::any);
        EXPECT_GT(got.diskbytes, 0u) << "the search did not go on disk";
        // Its files are gone, and its directory with the directory's end.
        EXPECT_EQ(listdir(disk->path()), std::vector<std::string>{runmarkname});
        disk.reset();
        EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{});
    }
}

class WholeLevels : public ::testing::TestWithParam<std::string> {};

TEST_P(WholeLevels, GiveTheSearchInMemory)
{
    const std::string text = bundledlevel(GetParam());
    auto start = levelstart(text);
    if (sanitized && searchwith(*start, {}).positions > 20000) GTEST_SKIP() << "too long under the sanitizers";
    expectsameondisk(*start, {}, atonce, {1});
    expectsameondisk(*start, {}, amidadepth, {3});
}

INSTANTIATE_TEST_SUITE_P(Bundled, WholeLevels, ::testing::ValuesIn(bundledlevels()),
                         [](const auto& info) { return casename(info.param); });

// Five one-cell pieces in an open room: thousands of moves a position, and
// no goal.
std::string room()
{
    return leveltext(
        "############|#@ A       #|#          #|#    B     #|#          #|#        C #|#          #|"
        "#  D       #|#          #|############");
}

struct BoundCase {
    const char* what;
    std::string level;
    std::int64_t maxpositions;
    std::size_t maxmemory;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.what; }

std::vector<BoundCase> boundcases()
{
    std::vector<BoundCase> cases;
    // 05gates is solved with 336 positions seen: a bound of 335 refuses the
    // winning move's new board, which still wins; 334 stops before it.
    for (std::int64_t n : {2, 100, 334, 335, 336, 337})
        cases.push_back({"05gates", bundledlevel("05gates"), n, atonce});
    for (std::int64_t n : {777, 6709, 6710}) cases.push_back({"12pluses", bundledlevel("12pluses"), n, amidadepth});
    cases.push_back({"21goo", bundledlevel("21goo"), sanitized ? 5000 : 150000, amidadepth});
    cases.push_back({"a room", room(), sanitized ? 5000 : 40000, amidadepth});
    cases.push_back({"a room, from the first position", room(), sanitized ? 3000 : 20000, atonce});
    return cases;
}

class Bounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(Bounds, StopTheSearchWhereTheSearchInMemoryStops)
{
    const BoundCase& c = GetParam();
    auto start = levelstart(c.level);
    SearchOptions o;
    o.maxpositions = c.maxpositions;
    expectsameondisk(*start, o, c.maxmemory, {1, 4});
}

INSTANTIATE_TEST_SUITE_P(Levels, Bounds, ::testing::ValuesIn(boundcases()), [](const auto& info) {
    return casename(std::string(info.param.what) + " at " + std::to_string(info.param.maxpositions));
});

// The figures go on while the search is on disk: the positions never go
// back, and the disk in use is shown.
TEST(DiskProgress, TheFiguresShowTheDiskInUse)
{
    auto start = levelstart(bundledlevel("12pluses"));
    TempDir dir;
    std::string error;
    auto disk = RunDirectory::open(dir.path().string(), error);
    ASSERT_TRUE(disk) << error;
    SearchOptions o;
    o.maxmemory = atonce;
    o.disk = disk.get();
    std::int64_t last = 0;
    std::uint64_t mostdisk = 0;
    bool backwards = false;
    o.progress = [&](const SearchProgress& p) {
        backwards = backwards || p.positions < last;
        last = p.positions;
        mostdisk = std::max(mostdisk, p.disk);
    };
    const SearchResult r = searchwith(*start, o);
    EXPECT_EQ(r.outcome, SearchOutcome::solved);
    EXPECT_FALSE(backwards);
    EXPECT_GT(mostdisk, 0u);
    EXPECT_LE(mostdisk, r.diskbytes);
}

// A file that may not grow fails a write as a full disk does: the search
// ends with the reason, and its files are gone.
TEST(DiskFailure, AWriteThatFailsEndsTheSearchWithItsReason)
{
    auto start = levelstart(bundledlevel("21goo"));
    TempDir dir;
    const bool ended = refusedpastlimit(64 << 10, [&] {
        std::string error;
        auto disk = RunDirectory::open(dir.path().string(), error);
        if (!disk) return true;
        SearchOptions o;
        o.maxmemory = atonce;
        o.disk = disk.get();
        const SearchResult r = searchwith(*start, o);
        const bool ok = r.outcome == SearchOutcome::failed && r.failure.find(": cannot write: ") != std::string::npos &&
                        r.failure.find("File too large") != std::string::npos && r.moves.empty();
        return !ok;
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace tess::testing
