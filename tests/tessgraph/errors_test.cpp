// What tessgraph does with bad input, from whole runs: a missing or damaged
// file, a position not stored, a solution that is not there and an output
// that cannot be written end with a clear message and status 1, and leave
// no file behind, nor change one that was there; bad options end with the
// usage and status 2. Beside them: --help, --version and the level's name.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/tessgraph/graphrun.hpp"

namespace tess::testing {
namespace {

// setup fills the empty directory before the run and args is the whole command line. err is the
// complete text expected on standard error, so an extra line fails the case too.
struct FailCase {
    const char* name;
    std::function<void(const GraphDir&)> setup;
    std::vector<std::string> args;
    RunSetting setting;
    const char* err;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class Failures : public ::testing::TestWithParam<FailCase> {};

TEST_P(Failures, SayWhyAndLeaveTheFilesAsTheyWere)
{
    const FailCase& c = GetParam();
    GraphDir dir;
    c.setup(dir);
    std::vector<std::string> before = dir.names();
    auto contents = [&] {
        std::vector<std::string> v;
        for (const std::string& n : dir.names())
            v.push_back(std::filesystem::is_regular_file(dir.path() / n) ? dir.read(n) : "a directory");
        return v;
    };
    std::vector<std::string> held = contents();
    RunResult r = dir.run(c.args, c.setting);
    EXPECT_EQ(r.status, 1);
    // A level found nowhere names the places looked in after this.
    if (std::string_view(c.err).ends_with("\n"))
        EXPECT_EQ(r.err, c.err);
    else
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.names(), before);
    EXPECT_EQ(contents(), held);
}

void samplegraph(const GraphDir& dir) { ASSERT_TRUE(dir.graph("lvl", sample)); }

const FailCase failcases[] = {
    {"nolevel", [](const GraphDir&) {}, {"lvl"}, {}, "tessgraph: lvl.TXT: no such level in ., "},
    {"noanswerfile",
     [](const GraphDir& d) { d.write("lvl.TXT", onecell); },
     {"lvl"},
     {},
     "tessgraph: lvl.AWR: No such file or directory\n"},
    {"damagedanswerfile",
     [](const GraphDir& d) {
         samplegraph(d);
         std::string awr = d.read("lvl.AWR");
         d.write("lvl.AWR", awr.substr(0, awr.size() - 1));
     },
     {"lvl"},
     {},
     "tessgraph: lvl.AWR: damaged answer file\n"},
    {"answerfileofanotherlevel",
     [](const GraphDir& d) {
         samplegraph(d);
         d.write("lvl.TXT", "##\r\n!\r\n");
     },
     {"--svg", "out.svg", "lvl"},
     {},
     "tessgraph: lvl.AWR: damaged answer file\n"},
    {"leveltoolarge",
     [](const GraphDir& d) {
         samplegraph(d);
         d.write("lvl.TXT", std::string(51, '#') + "\r\n!\r\n");
     },
     {"lvl"},
     {},
     "tessgraph: lvl.TXT: the board is 51x1, larger than 50x50\n"},
    {"positionnotstored",
     samplegraph,
     {"--around", "8", "--dot", "out.dot", "lvl"},
     {},
     "tessgraph: lvl.AWR: position #8 is not stored\n"},
    {"nosolution",
     [](const GraphDir& d) {
         ASSERT_TRUE(d.graph("lvl", {{0, 0, 0, {1}}, {1, 0, 0, {}}}));
     },
     {"--solution", "--svg", "out.svg", "lvl"},
     {},
     "tessgraph: lvl.AWR: no won position, so there is no solution to draw\n"},
    {"nosuchdirectory",
     samplegraph,
     {"--svg", "none/out.svg", "lvl"},
     {},
     "tessgraph: none/out.svg: cannot write: No such file or directory\n"},
    {"outputisadirectory",
     [](const GraphDir& d) {
         samplegraph(d);
         std::filesystem::create_directory(d.at("sub"));
     },
     {"--dot", "sub", "lvl"},
     {},
     "tessgraph: sub: cannot write: Is a directory\n"},
    // A write that fails part way (here at the largest file the run may
    // write) leaves the previous file whole, or none, and no temporary file
    // behind.
    {"writefailspartway",
     [](const GraphDir& d) {
         samplegraph(d);
         d.write("out.svg", "the previous picture");
     },
     {"--svg", "out.svg", "lvl"},
     {.columns = std::nullopt, .fileblocks = 4},
     "tessgraph: out.svg: cannot write: File too large\n"},
    {"dotpastthefilesizelimit",
     samplegraph,
     {"--dot", "out.dot", "lvl"},
     {.columns = std::nullopt, .fileblocks = 1},
     "tessgraph: out.dot: cannot write: File too large\n"},
    {"pngpastthefilesizelimit",
     samplegraph,
     {"--png", "out.png", "lvl"},
     {.columns = std::nullopt, .fileblocks = 1},
     "tessgraph: out.png: cannot write: File too large\n"},
    {"pagepastthefilesizelimit",
     [](const GraphDir& d) {
         samplegraph(d);
         d.write("out.html", "the previous page");
     },
     {"--html", "out.html", "lvl"},
     {.columns = std::nullopt, .fileblocks = 4},
     "tessgraph: out.html: cannot write: File too large\n"},
    {"pageinnosuchdirectory",
     samplegraph,
     {"--html", "none/out.html", "lvl"},
     {},
     "tessgraph: none/out.html: cannot write: No such file or directory\n"},
};

INSTANTIATE_TEST_SUITE_P(BadInput, Failures, ::testing::ValuesIn(failcases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Failures, OneUnwritableOutputDoesNotStopTheOthers)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", sample));
    RunResult r = dir.run({"--dot", "none/out.dot", "--svg", "out.svg", "lvl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tessgraph: none/out.dot: cannot write: No such file or directory\n");
    EXPECT_EQ(r.out, "Wrote out.svg: 8 positions, 10 links, dot layout.\n");
    EXPECT_TRUE(dir.exists("out.svg"));
}

TEST(Failures, StandardOutputThatTakesNothing)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", sample));
    for (std::vector<std::string> args : {std::vector<std::string>{"lvl"}, {"--json", "lvl"}, {"--dot", "-", "lvl"}}) {
        std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full", TESSGRAPH_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        RunOptions o;
        o.cwd = dir.path();
        RunResult r = runprogram(argv, o);
        EXPECT_EQ(r.status, 1) << args.front();
        EXPECT_EQ(r.err, "tessgraph: cannot write standard output: No space left on device\n") << args.front();
    }
}

// message is the middle part of the expected error; the test adds the program name before it and
// the hint about --help after it.
struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class BadOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(BadOptions, GiveTheUsageAndStatus2)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", sample));
    RunResult r = dir.run(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("tessgraph: ") + GetParam().message + "\nTry 'tessgraph --help'.\n");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"lvl.AWR", "lvl.TXT"}));
    EXPECT_EQ(dir.read("lvl.TXT"), graphlevel);
    EXPECT_EQ(dir.read("lvl.AWR").size(), 8192u + 8 * static_cast<std::size_t>(recordsize(graphside, graphside)));
}

const OptionCase optioncases[] = {
    {"noname", {}, "no level name"},
    {"unknownoption", {"--bogus", "lvl"}, "unknown option --bogus"},
    {"twonames", {"lvl", "other"}, "only one level name"},
    {"depthnotanumber", {"--depth", "x", "--dot", "o", "lvl"}, "--depth needs a whole number from 0 to 65535"},
    {"depthnegative", {"--depth", "-1", "--dot", "o", "lvl"}, "--depth needs a whole number from 0 to 65535"},
    {"aroundtoolarge", {"--around", "65536", "--dot", "o", "lvl"}, "--around needs a whole number from 0 to 65535"},
    {"radiusempty",
     {"--around", "1", "--radius", "", "--dot", "o", "lvl"},
     "--radius needs a whole number from 0 to 65535"},
    {"dotwithoutfile", {"lvl", "--dot"}, "--dot needs a file name"},
    {"svgemptyfile", {"--svg", "", "lvl"}, "--svg needs a file name"},
    {"htmlwithoutfile", {"lvl", "--html"}, "--html needs a file name"},
    {"pageoverthelevel", {"--html", "lvl.TXT", "lvl"}, "lvl.TXT: the level\'s own file; it is not written over"},
    {"radiuswithoutaround", {"--radius", "2", "--dot", "o", "lvl"}, "--radius goes with --around"},
    {"choicewithoutpicture",
     {"--depth", "2", "lvl"},
     "--depth, --around, --solution and --layout choose what --dot, --svg, --png and --html draw"},
    {"layoutwithoutpicture",
     {"--layout", "dot", "lvl"},
     "--depth, --around, --solution and --layout choose what --dot, --svg, --png and --html draw"},
    {"unknownlayout", {"--layout", "neato", "--svg", "o", "lvl"}, "--layout is dot or sfdp"},
    {"twotostandardoutput", {"--dot", "-", "--svg", "-", "lvl"}, "only one output can go to standard output"},
    {"jsonandpicturetostandardoutput",
     {"--json", "--dot", "-", "lvl"},
     "--json and an output to standard output cannot share it"},
    {"overtheanswerfile", {"--dot", "lvl.AWR", "lvl"}, "lvl.AWR: the level\'s own file; it is not written over"},
    {"overthelevel", {"--svg", "./lvl.TXT", "lvl.awr"}, "./lvl.TXT: the level\'s own file; it is not written over"},
};

INSTANTIATE_TEST_SUITE_P(Options, BadOptions, ::testing::ValuesIn(optioncases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Options, HelpAndVersion)
{
    GraphDir dir;
    RunResult help = dir.run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // The usage line is 32 characters with its line break. Only this line is fixed, so the list of
    // options below it can change freely.
    EXPECT_EQ(help.out.substr(0, 32), "Usage: tessgraph [options] NAME\n");
    RunResult version = dir.run({"--version"});
    EXPECT_EQ(version.status, 0);
    // TESS_VERSION is a string literal joined to its neighbours at compile time, so the test
    // follows the version of the build.
    EXPECT_EQ(version.out, "tessgraph " TESS_VERSION "\n");
}

class Names : public ::testing::TestWithParam<const char*> {};

TEST_P(Names, MayHoldADirectoryAndAnEnding)
{
    GraphDir dir;
    std::filesystem::create_directory(dir.at("levels"));
    ASSERT_TRUE(dir.graph("levels/lvl", sample));
    GraphDir plain;
    ASSERT_TRUE(plain.graph("lvl", sample));
    RunResult r = dir.run({"--json", GetParam()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, plain.run({"--json", "lvl"}).out);
}

INSTANTIATE_TEST_SUITE_P(Forms, Names,
                         ::testing::Values("levels/lvl", "levels/lvl.TXT", "levels/lvl.txt", "levels/lvl.AWR",
                                           "levels/lvl.Awr"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '/' || c == '.') c = '_';
                             return n;
                         });

TEST(Names, FilesThatMayOnlyBeReadAreRead)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", sample));
    std::filesystem::permissions(dir.at("lvl.TXT"), std::filesystem::perms(0444));
    std::filesystem::permissions(dir.at("lvl.AWR"), std::filesystem::perms(0444));
    RunResult r = dir.run({"--json", "lvl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 16), "{\"positions\":8,\"");
}

}  // namespace
}  // namespace tess::testing
