// One problem reads alike in the four programs: a line "PROG: PATH: REASON"
// on standard error, after the program's own text where it has one, and the
// exit status of a failed run (tessolve's 2 for trouble of any kind). The
// same level name and the same broken level, program by program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/levelname.hpp"
#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

struct VoiceCase {
    const char* what;
    std::vector<std::string> argv;
    std::string input;
    int status;
    std::string out;
    std::string reason;  // the line after "PROG: "
};

void expectsaid(const TempDir& dir, const std::string& data, const std::vector<VoiceCase>& cases)
{
    for (const VoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r =
            runprogram(c.argv, {.cwd = dir.path(), .input = c.input, .setenv = {"XDG_DATA_HOME=" + data}});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        const std::string program = std::filesystem::path(c.argv.front()).filename().string();
        EXPECT_EQ(r.err, program + ": " + c.reason + "\n");
    }
}

// A name that finds no level names the places it was looked in and the
// levels there whose names come close, however the program was asked.
TEST(OneVoice, ALevelFoundNowhereNamesThePlacesAndTheClosestNames)
{
    TempDir dir;
    const std::string data = dir.at("data");
    std::filesystem::create_directories(data + "/tessik/levels");
    for (const char* name : {"08crumble", "09crumbles", "10gates"})
        dir.write(std::string("data/tessik/levels/") + name + ".TXT", leveltext("#####|#@ .#|#####"));
    const std::string places = "no such level in ., " + data + "/tessik/levels or " + installedlevels();
    const auto said = [&](const char* program) {
        return "crumble.TXT: " + places + "; the closest: 08crumble or 09crumbles (" + program +
               " --levels lists them all)";
    };
    expectsaid(
        dir, data,
        {
            {"tessex named", {TESSEX_PATH, "crumble"}, "", 1, "Tessik Vantorel v1.0\n\n", said("tessex")},
            {"tessex at its prompt",
             {TESSEX_PATH},
             "crumble\n" + Enter,
             1,
             greeting + bailouttext("Can't find file, din loof"),
             said("tessex")},
            {"tessolve", {TESSOLVE_PATH, "crumble"}, "", 2, "", said("tessolve")},
            {"tessview", {TESSVIEW_PATH, "--png", "x.png", "crumble"}, "", 1, "File not found!\n", said("tessview")},
            {"tessgraph", {TESSGRAPH_PATH, "crumble"}, "", 1, "", said("tessgraph")},
        });

    // Nothing close: only where the list is.
    const RunResult far =
        runprogram({TESSOLVE_PATH, "zzzzzzzz"}, {.cwd = dir.path(), .setenv = {"XDG_DATA_HOME=" + data}});
    EXPECT_EQ(far.err, "tessolve: zzzzzzzz.TXT: " + places + " (tessolve --levels lists them all)\n");
}

// A level wider than the board: the programs with a text of their own for
// it write that text, and every program the line with the level's size.
TEST(OneVoice, ALevelTooLargeGivesItsSize)
{
    TempDir dir;
    dir.write("big.TXT", leveltext(std::string(51, '#') + "|#@" + std::string(47, ' ') + ".#|" + std::string(51, '#')));
    const std::string data = dir.at("data");
    const std::string wide = "big.TXT: the board is 51x3, larger than 50x50";
    expectsaid(dir, data,
               {
                   {"tessex named",
                    {TESSEX_PATH, "big"},
                    Enter,
                    1,
                    "Tessik Vantorel v1.0\n\n" + bailouttext("Level may not be larger than 50x50."),
                    wide},
                   {"tessex at its prompt",
                    {TESSEX_PATH},
                    "big\n" + Enter,
                    1,
                    greeting + bailouttext("Level may not be larger than 50x50."),
                    wide},
                   {"tessolve", {TESSOLVE_PATH, "big"}, "", 2, "", wide},
                   {"tessview",
                    {TESSVIEW_PATH, "--png", "x.png", "big"},
                    "",
                    1,
                    "Level may not be larger than 22x22.\n",
                    "big.TXT: the board is 51x3, larger than 22x22"},
                   {"tessgraph", {TESSGRAPH_PATH, "big"}, "", 1, "", wide},
               });
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{"big.TXT"});
}

// A level whose lines mix CR LF and LF alone is read as a file with a CR
// always is, where only CR ends a row, and every program warns of the first
// line that ends in LF alone; one with CR LF or LF alone throughout is read
// without a word.
TEST(OneVoice, MixedLineEndsAreReadAsEverAndSaidByEveryProgram)
{
    struct Level {
        const char* what;
        std::string text;
        std::string warning;  // after "PROG: lvl.TXT: "
    };
    const std::string mixed =
        "ends in LF alone where other lines end in CR LF; only a CR ends a row, so it is read together with the next";
    const Level levels[] = {
        {"CR LF throughout", "#####\r\n#@ .#\r\n#####\r\n!\r\n", ""},
        {"LF alone throughout", "#####\n#@ .#\n#####\n!\n", ""},
        {"one row with LF alone", "#####\r\n#@ .#\n#####\r\n!\r\n", "line 2 " + mixed},
        {"LF alone on the first line", "#####\n#@ .#\r\n#####\r\n!\r\n", "line 1 " + mixed},
    };
    for (const Level& l : levels) {
        SCOPED_TRACE(l.what);
        TempDir dir;
        dir.write("lvl.TXT", l.text);
        struct Run {
            const char* program;
            std::vector<std::string> args;
            std::string input;
        };
        const Run runs[] = {
            {TESSEX_PATH, {"lvl"}, Escape},
            {TESSOLVE_PATH, {"--dry-run", "lvl"}, ""},
            {TESSVIEW_PATH, {"--png", "x.png", "lvl"}, ""},
            {TESSGRAPH_PATH, {"--json", "lvl"}, ""},
        };
        for (const Run& r : runs) {
            std::vector<std::string> argv{r.program};
            argv.insert(argv.end(), r.args.begin(), r.args.end());
            const RunResult result = runprogram(argv, {.cwd = dir.path(), .input = r.input});
            const std::string name = std::filesystem::path(r.program).filename().string();
            const std::string said = l.warning.empty() ? "" : name + ": lvl.TXT: " + l.warning + "\n";
            // tessgraph goes on to find no answer file, and says so after it.
            EXPECT_EQ(result.err.substr(0, said.size()), said) << name << ": " << result.err;
            if (result.err.size() > said.size()) {
                EXPECT_EQ(result.err.substr(said.size()), "tessgraph: lvl.AWR: No such file or directory\n") << name;
            }
        }
    }
}

// Every program says what its exit status means, in its --help as in its
// manual page.
TEST(OneVoice, EveryHelpGivesTheExitStatus)
{
    TempDir dir;
    for (const char* program : {TESSEX_PATH, TESSOLVE_PATH, TESSVIEW_PATH, TESSGRAPH_PATH}) {
        SCOPED_TRACE(program);
        const RunResult r = runprogram({program, "--help"}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 0);
        const std::size_t at = r.out.find("\nExit status: 0 ");
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_NE(r.out.find("; 1 ", at), std::string::npos) << r.out.substr(at);
        EXPECT_NE(r.out.find("; 2 ", at), std::string::npos) << r.out.substr(at);
    }
}

}  // namespace
}  // namespace tess::testing
