// Helpers for the tests of tessolve: the built tessolve runs in a test's
// directory with its output taken apart, and an answer file left there is
// read back into a store. The solver's own helpers come with them.
#ifndef TESS_TESTS_TESSOLVE_TESSOLVEHARNESS_HPP
#define TESS_TESTS_TESSOLVE_TESSOLVEHARNESS_HPP

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "files/answerfile.hpp"
#include "tests/solver/solverharness.hpp"
#include "tests/support/runharness.hpp"

namespace tess::testing {

// Runs the built tessolve in the directory with the given arguments. A
// search of a large bundled level takes minutes under the sanitizers: no
// alarm is set, ctest's time limit is the last resort.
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

// The move count of "Solution: N moves" in a run's output, -1 when missing.
inline int solutionlength(const std::string& out)
{
    std::size_t p = out.find("Solution: ");
    return p == std::string::npos ? -1 : std::stoi(out.substr(p + 10));
}

}  // namespace tess::testing

#endif
