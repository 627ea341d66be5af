// The seen table's wide forms in a whole search: started with five-byte
// parents, or with hash slots that widen early or are wide from the start,
// the search finds the same solution, counts and depth on one thread and
// on several, and stops at a bound on positions at the same position.
#include <gtest/gtest.h>

#include "solver/solution.hpp"
#include "tests/solver/solverharness.hpp"
#include "tests/support/leveltext.hpp"
#include "tests/support/sanitized.hpp"

namespace tess::testing {
namespace {

SearchResult searchat(const Board& start, SearchOptions o, SeenWidths widths, int threads)
{
    auto s = std::make_unique<Solver>();
    setupsolver(*s, start);
    o.threads = threads;
    o.widths = widths;
    return solve(*s, o);
}

TEST(SeenWidths, AWiderTableSearchesAlike)
{
    struct Level {
        const char* name;
        std::int64_t maxpositions;
    };
    const Level levels[] = {{sanitized ? "12pluses" : "18box", seencapacity}, {"21goo", sanitized ? 2000 : 60000}};
    const SeenWidths widths[] = {{5, seennarrowcapacity}, {1, 1000}, {3, 0}};
    for (const Level& l : levels) {
        SCOPED_TRACE(l.name);
        auto start = loadtext(bundledlevel(l.name));
        relabelpieces(*start);
        SearchOptions o;
        o.maxpositions = l.maxpositions;
        const SearchResult plain = searchat(*start, o, {}, 1);
        for (const SeenWidths& w : widths) {
            for (int threads : {1, 3}) {
                SCOPED_TRACE(std::to_string(w.parentbytes) + "-byte parents, slots wide past " +
                             std::to_string(w.narrowslots) + ", " + std::to_string(threads) + " threads");
                expectsamesearch(plain, searchat(*start, o, w, threads), SeenBytes::atleast);
            }
        }
    }
}

}  // namespace
}  // namespace tess::testing
