// The answer files that tessolve writes for a bundled level where nothing
// is in its way: the solution alone, then everything the search reached
// added to it. The tests of saves that fail put them in the way of runs.
#ifndef TESS_TESTS_RUNS_SOLVERIMAGES_HPP
#define TESS_TESTS_RUNS_SOLVERIMAGES_HPP

#include <gtest/gtest.h>

#include <string>

#include "tests/support/leveltext.hpp"
#include "tests/support/process.hpp"
#include "tests/support/tempdir.hpp"

namespace tess::testing {

struct SolverImages {
    std::string solved;    // after tessolve NAME
    std::string explored;  // after tessolve --all NAME on that
};

inline SolverImages solverimages(const std::string& level)
{
    TempDir dir;
    dir.write("lvl.TXT", bundledlevel(level));
    SolverImages i;
    EXPECT_EQ(runprogram({TESSOLVE_PATH, "lvl"}, {.cwd = dir.path()}).status, 0);
    i.solved = dir.read("lvl.AWR");
    EXPECT_EQ(runprogram({TESSOLVE_PATH, "--all", "lvl"}, {.cwd = dir.path()}).status, 0);
    i.explored = dir.read("lvl.AWR");
    EXPECT_NE(i.solved, i.explored);
    return i;
}

}  // namespace tess::testing

#endif
