// Helpers for the solver tests: a drawn level becomes position 0 of a
// search, the built tessolve runs in a test's directory with its output
// taken apart, and an answer file left there is read back into a store.
#ifndef TESS_TESTS_TESSOLVE_SOLVERHARNESS_HPP
#define TESS_TESTS_TESSOLVE_SOLVERHARNESS_HPP

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "files/answerfile.hpp"
#include "rules/relabel.hpp"
#include "solver/search.hpp"
#include "solver/solution.hpp"
#include "tests/support/casename.hpp"
#include "tests/support/testboard.hpp"
#include "tests/support/runharness.hpp"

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

// Runs the built tessolve in the directory with the given arguments. A
// search of a large bundled level takes minutes under the sanitizers: no
// limit is set, ctest's time limit is the last resort.
inline RunResult runtessolve(const TempDir& dir, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{TESSOLVE_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runprogram(argv, {.cwd = dir.path(), .timeout = std::chrono::seconds(0)});
}

// The answer file NAME.AWR of the directory, read as the explorer reads it.
struct LoadedAnswers {
    std::unique_ptr<Board> board = std::make_unique<Board>();
    std::unique_ptr<PosStore> store = std::make_unique<PosStore>();
    AnswerLoad load = AnswerLoad::damaged;
};

inline LoadedAnswers readanswers(const TempDir& dir, const std::string& name)
{
    LoadedAnswers a;
    std::string text = dir.read(name + ".TXT");
    setleveltext(*a.board, {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    measurelevel(*a.board);
    a.load = loadanswers(*a.store, *a.board, (dir.path() / name).string());
    return a;
}

// The number of used slots, which are 0 to N - 1 in a store the programs built.
inline int usedslots(const PosStore& s)
{
    int n = 0;
    while (n < slotcount && slotused(s, n)) ++n;
    return n;
}

// The move count of "Solution: N moves" in a run's output, -1 when missing.
inline int solutionlength(const std::string& out)
{
    std::size_t p = out.find("Solution: ");
    return p == std::string::npos ? -1 : std::stoi(out.substr(p + 10));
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
