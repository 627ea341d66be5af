// tessex's command line: a level named there skips the prompt (the title
// stays), may hold a directory and end in ".TXT" in any case, and keeps its
// answer file beside it; a level that cannot be opened ends the run at once
// with a line on standard error; --help, --version and the refused options.
#include <gtest/gtest.h>

#include "tests/support/casename.hpp"
#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

const std::string corridor = "#####|#A  #|#####";
const std::string title = "Tessik Vantorel v1.0\n\n";

// The first screen of the corridor and one move to C2, as drawn after the
// title or the prompt.
std::string onemove()
{
    Expected e;
    redraw(e, corridor, startlooks, Panel{});
    label(e, 0, 0);
    label(e, 0, 1);
    label(e, 1, 1);
    cursorat(e, 1, 1);
    e.attr(0x37).at(4, 3).text(" ").attr(0x36).at(5, 3).text("A");
    label(e, 2, 1);
    redraw(e, "#####|# A #|#####", startlooks, Panel{1, 1, "(B2)-(C2)"});
    label(e, 2, 1);
    return e.bytes;
}

const std::string movekeys = Down + Right + Enter + Right + Enter;

struct NamedCase {
    const char* what;
    const char* file;               // the level file
    std::vector<std::string> args;  // what tessex is given
    const char* answers;            // where its answer file lands
};

class Named : public ::testing::TestWithParam<NamedCase> {};

TEST_P(Named, LevelSkipsThePromptAndKeepsItsAnswerFileBesideIt)
{
    const NamedCase& c = GetParam();
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    dir.write(c.file, leveltext(corridor));
    RunResult r = runtessex(dir, movekeys, c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out == title + onemove()) << r.out;
    EXPECT_EQ(AnswerImage(dir.read(c.answers), 5, 3).records(), 2);
    // Nothing else is written beside the level.
    std::filesystem::path level = dir.path() / c.file;
    for (const auto& f : std::filesystem::directory_iterator(level.parent_path()))
        EXPECT_TRUE(f.is_directory() || f.path() == level || f.path() == dir.path() / c.answers) << f.path();
}

const NamedCase namedcases[] = {
    {"a name with a directory", "sub/corridor.TXT", {"sub/corridor"}, "sub/corridor.AWR"},
    {"a name longer than nine characters", "alongcorridor.TXT", {"alongcorridor"}, "alongcorridor.AWR"},
    {"the file name itself", "sub/corridor.TXT", {"sub/corridor.TXT"}, "sub/corridor.AWR"},
    {"the extension in small letters", "sub/corridor.txt", {"sub/corridor.txt"}, "sub/corridor.AWR"},
    {"the extension in mixed letters", "corridor.Txt", {"corridor.Txt"}, "corridor.AWR"},
    {"a name after the end of the options", "-corridor.TXT", {"--", "-corridor"}, "-corridor.AWR"},
};
INSTANTIATE_TEST_SUITE_P(Runs, Named, ::testing::ValuesIn(namedcases),
                         [](const auto& info) { return casename(info.param.what); });

// The level is opened as tessex always opens it: for reading and writing.
TEST(CommandLine, ALevelThatCannotBeOpenedEndsTheRunAtOnce)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string error;  // how standard error begins
    };
    const Case cases[] = {
        // The places looked in follow: the test's own data directory among them.
        {"no such file", {"missing"}, "tessex: missing.TXT: no such level in ., "},
        {"no such directory", {"nowhere/lvl.TXT"}, "tessex: nowhere/lvl.TXT: No such file or directory\n"},
        {"a directory", {"room"}, "tessex: room.TXT: Is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::filesystem::create_directory(dir.path() / "room.TXT");
        RunResult r = runtessex(dir, "", c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, title);
        EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << r.err;

        // On a terminal, nobody types Enter: a run that waited for it would
        // hang here until it is killed.
        TerminalRun run;
        if (!run.opened()) continue;
        std::vector<std::string> argv{TESSEX_PATH};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        run.start(argv, {.cwd = dir.path()});
        EXPECT_EQ(run.finish(), 1);
        EXPECT_EQ(run.output, "Tessik Vantorel v1.0\r\n\r\n\x1b[0m\x1b[25;1H\r\n");
    }
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput)
{
    TempDir dir;
    RunResult help = runtessex(dir, "", {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: tessex [OPTION] [NAME]\n", 0), 0u) << help.out;
    for (const char* option : {"--hints", "--levels", "--help", "--version", "Shift+F9", "F10", "Backspace"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(help.err, "");

    RunResult version = runtessex(dir, "", {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("tessex ") + TESS_VERSION + "\n");
    EXPECT_EQ(version.err, "");
}

TEST(CommandLine, RefusedArgumentsSayWhatIsWrongAndPointToTheHelp)
{
    struct Case {
        std::vector<std::string> args;
        std::string first;  // the first line on standard error
    };
    const Case cases[] = {
        {{"--fast"}, "tessex: unknown option --fast\n"},
        {{"-x", "lvl"}, "tessex: unknown option -x\n"},
        {{"one", "two"}, "tessex: only one level name\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        RunResult r = runtessex(dir, "", c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.first + "Try 'tessex --help'.\n");
    }
}

}  // namespace
}  // namespace tess::testing
