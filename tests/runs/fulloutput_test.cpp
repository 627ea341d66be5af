// Standard output that takes nothing (/dev/full) fails every program's
// every run that writes there, with one line that says so: a script must
// not take a cut text or picture for a whole one.
#include <gtest/gtest.h>

#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

struct FullCase {
    const char* program;            // its name, as it says it
    const char* path;               // the built program
    std::vector<std::string> args;  // what it is given
    int status;                     // how it ends
};

class FullOutput : public ::testing::TestWithParam<FullCase> {};

TEST_P(FullOutput, FailsTheRunWithOneLine)
{
    const FullCase& c = GetParam();
    TempDir dir;
    dir.write("lvl.TXT", leveltext("#####|#@ .#|#####"));
    // The answer file that tessview and tessgraph show.
    ASSERT_EQ(runprogram({TESSOLVE_PATH, "lvl"}, {.cwd = dir.path()}).status, 0);
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full", c.path};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    RunResult r = runprogram(argv, {.cwd = dir.path()});
    EXPECT_EQ(r.status, c.status);
    const std::string said = std::string(c.program) + ": cannot write standard output: No space left on device\n";
    ASSERT_GE(r.err.size(), said.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - said.size()), said) << r.err;
    EXPECT_EQ(r.err.find(said), r.err.size() - said.size()) << "said twice: " << r.err;
}

const FullCase fullcases[] = {
    {"tessex", TESSEX_PATH, {"--help"}, 1},
    {"tessex", TESSEX_PATH, {"--version"}, 1},
    {"tessex", TESSEX_PATH, {"--levels"}, 1},
    {"tessex", TESSEX_PATH, {"lvl"}, 1},
    {"tessview", TESSVIEW_PATH, {"--help"}, 1},
    {"tessview", TESSVIEW_PATH, {"--version"}, 1},
    {"tessview", TESSVIEW_PATH, {"--levels"}, 1},
    {"tessview", TESSVIEW_PATH, {"--png", "p.png", "missing"}, 1},
    {"tessview", TESSVIEW_PATH, {"--png", "-", "lvl"}, 1},
    {"tessview", TESSVIEW_PATH, {"--gif", "-", "--won", "lvl"}, 1},
    {"tessgraph", TESSGRAPH_PATH, {"--help"}, 1},
    {"tessgraph", TESSGRAPH_PATH, {"--version"}, 1},
    {"tessgraph", TESSGRAPH_PATH, {"--levels"}, 1},
    {"tessgraph", TESSGRAPH_PATH, {"lvl"}, 1},
    {"tessgraph", TESSGRAPH_PATH, {"--json", "lvl"}, 1},
    {"tessgraph", TESSGRAPH_PATH, {"--dot", "-", "lvl"}, 1},
    {"tessgraph", TESSGRAPH_PATH, {"--dot", "g.dot", "lvl"}, 1},
    {"tessolve", TESSOLVE_PATH, {"--help"}, 2},
    {"tessolve", TESSOLVE_PATH, {"--version"}, 2},
    {"tessolve", TESSOLVE_PATH, {"--levels"}, 2},
    {"tessolve", TESSOLVE_PATH, {"--keys", "lvl"}, 2},
};

std::string fullname(const ::testing::TestParamInfo<FullCase>& info)
{
    std::string name = info.param.program;
    for (const std::string& a : info.param.args)
        for (char ch : a)
            if (std::isalnum(static_cast<unsigned char>(ch)) != 0) name += ch;
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Programs, FullOutput, ::testing::ValuesIn(fullcases), fullname);

}  // namespace
}  // namespace tess::testing
