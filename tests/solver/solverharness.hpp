// Helpers for the solver's tests: a drawn level becomes position 0 of a
// search, the benchmarks' room, the used slots of a store, and two
// searches of one level held against each other; the keys by name spell
// the keys of a solution.
#ifndef TESS_TESTS_SOLVER_SOLVERHARNESS_HPP
#define TESS_TESTS_SOLVER_SOLVERHARNESS_HPP

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "rules/relabel.hpp"
#include "solver/search.hpp"
#include "solver/solution.hpp"
#include "tests/support/casename.hpp"
#include "tests/support/keynames.hpp"
#include "tests/support/testboard.hpp"

namespace tess::testing {

// The level drawn as rows, lettered as the explorer stores position 0.
inline std::unique_ptr<Board> startboard(std::string_view rows, std::string_view sliders = "")
{
    auto b = loadrows(rows, sliders);
    relabelpieces(*b);
    return b;
}

inline SearchResult solverows(std::string_view rows, std::string_view sliders = "")
{
    auto s = std::make_unique<Solver>();
    setupsolver(*s, *startboard(rows, sliders));
    return solve(*s, {});
}

// The benchmarks' 30 x 30 room with five one-cell pieces and no goal:
// thousands of moves a position, most of them to boards with cell values
// never met before at first, a move's scratch of megabytes on every
// thread, and no end before any bound.
inline std::string benchroom()
{
    std::ifstream in(TESS_BENCH_LEVELS_DIR "/room30.TXT", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The search of start with the options on the given number of threads.
inline SearchResult searchwith(const Board& start, SearchOptions o, int threads)
{
    auto s = std::make_unique<Solver>();
    setupsolver(*s, start);
    o.threads = threads;
    return solve(*s, o);
}

// The number of used slots, which are 0 to N - 1 in a store the programs built.
inline int usedslots(const PosStore& s)
{
    int n = 0;
    while (n < slotcount && slotused(s, n)) ++n;
    return n;
}

// How the seen table's bytes of a search may differ from those of the one
// it is held against: not at all (another count of threads), by more (a
// table laid out wider), or in any way (a search that went on disk).
enum class SeenBytes { same, atleast, any };

// Two searches of one level that must agree in everything they found: how
// they ended, their counts, and every move of the solution, push for push.
inline void expectsamesearch(const SearchResult& expected, const SearchResult& got, SeenBytes bytes = SeenBytes::same)
{
    EXPECT_EQ(got.outcome, expected.outcome);
    EXPECT_EQ(got.limit, expected.limit);
    EXPECT_EQ(got.positions, expected.positions);
    EXPECT_EQ(got.expanded, expected.expanded);
    EXPECT_EQ(got.depth, expected.depth);
    if (bytes == SeenBytes::same) {
        EXPECT_EQ(got.seenbytes, expected.seenbytes);
    } else if (bytes == SeenBytes::atleast) {
        EXPECT_GE(got.seenbytes, expected.seenbytes);
    }
    ASSERT_EQ(got.moves.size(), expected.moves.size());
    for (std::size_t k = 0; k < expected.moves.size(); ++k) {
        EXPECT_EQ(movenotation(got.moves[k]), movenotation(expected.moves[k])) << "move " << k + 1;
        EXPECT_EQ(got.moves[k].pushes.size(), expected.moves[k].pushes.size()) << "move " << k + 1;
        EXPECT_EQ(got.moves[k].autodrop, expected.moves[k].autodrop) << "move " << k + 1;
    }
}

}  // namespace tess::testing

#endif
