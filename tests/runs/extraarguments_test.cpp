// An argument more than a program takes is a usage error in every program,
// before anything is read or written: a mistyped command line must not run
// as if it were right.
#include <gtest/gtest.h>

#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

struct ExtraCase {
    const char* path;               // the built program
    std::vector<std::string> args;  // what it is given
    const char* said;               // its line on standard error
};

class ExtraArguments : public ::testing::TestWithParam<ExtraCase> {};

TEST_P(ExtraArguments, AreRefusedAsUsageErrors)
{
    const ExtraCase& c = GetParam();
    TempDir dir;
    dir.write("lvl.TXT", leveltext("#####|#@ .#|#####"));
    RunOptions o;
    o.cwd = dir.path();
    o.unsetenv = {"DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::string> argv = {c.path};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    RunResult r = runprogram(argv, o);
    EXPECT_EQ(r.status, 2);
    const std::string program = std::filesystem::path(c.path).filename().string();
    EXPECT_EQ(r.err, program + ": " + c.said + "\nTry '" + program + " --help'.\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{"lvl.TXT"});
}

const ExtraCase extracases[] = {
    {TESSEX_PATH, {"lvl", "extra"}, "only one level name"},
    {TESSOLVE_PATH, {"lvl", "extra"}, "only one level name"},
    {TESSGRAPH_PATH, {"lvl", "extra"}, "only one level name"},
    {TESSGRAPH_PATH, {"--dot", "g.dot", "lvl", "extra"}, "only one level name"},
    {TESSVIEW_PATH, {"--png", "x.png", "lvl", "5", "TITLE", "extra"}, "only NAME, NUMBER and TITLE follow the options"},
    {TESSVIEW_PATH, {"--png", "-", "lvl", "5", "TITLE", "--", "x"}, "only NAME, NUMBER and TITLE follow the options"},
    {TESSVIEW_PATH, {"lvl", "5", "TITLE", "extra"}, "only NAME, NUMBER and TITLE follow the options"},
};

INSTANTIATE_TEST_SUITE_P(Programs, ExtraArguments, ::testing::ValuesIn(extracases));

}  // namespace
}  // namespace tess::testing
