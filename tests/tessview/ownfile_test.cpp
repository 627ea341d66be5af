// The built viewer never writes its picture or animation over the level it
// reads or over the level's answer file, whatever name leads there: the
// same path, another spelling of it, a symbolic link or a hard link. Such a
// run is refused before anything is read or written, with one line on
// standard error and the status of a refused command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/tessview/viewertest.hpp"

namespace tess::viewer {
namespace {

using testing::leveltext;
using testing::listdir;
using testing::readpicture;
using testing::RunOptions;
using testing::runprogram;
using testing::RunResult;
using testing::TempDir;

namespace fs = std::filesystem;

// What is drawn, and the option that names its file last.
struct Output {
    const char* what;
    std::vector<std::string> options;
};

const Output outputs[] = {
    {"the level as a PNG", {"--png"}},
    {"a stored position as a PNG", {"--position", "1", "--png"}},
    {"the won position as a PNG", {"--won", "--png"}},
    {"the solution as a GIF", {"--solution", "--gif"}},
    {"the way to the win as a GIF", {"--won", "--gif"}},
    {"the way to a position as a GIF", {"--position", "1", "--gif"}},
};

// The two files of the level, and in the directory beside them a symbolic
// and a hard link to each.
struct Own {
    const char* file;
    const char* symlink;
    const char* hardlink;
};

const Own ownfiles[] = {
    {"lvl.TXT", "soft.TXT", "hard.TXT"},
    {"lvl.AWR", "soft.AWR", "hard.AWR"},
};

// The ways of naming one of them.
struct Naming {
    const char* what;
    std::string (*name)(const Own&);
};

const Naming namings[] = {
    {"the same path", [](const Own& o) { return std::string(o.file); }},
    {"spelled with ./", [](const Own& o) { return "./" + std::string(o.file); }},
    {"a symbolic link", [](const Own& o) { return std::string(o.symlink); }},
    {"a hard link", [](const Own& o) { return std::string(o.hardlink); }},
};

RunResult view(const TempDir& dir, std::vector<std::string> args, std::string input = "")
{
    args.insert(args.begin(), testing::tessviewpath().string());
    RunOptions options;
    options.cwd = dir.path();
    options.input = std::move(input);
    options.unsetenv = {"DISPLAY", "WAYLAND_DISPLAY"};
    return runprogram(args, options);
}

// A level of one move, solved by the built solver, with the links of
// ownfiles.
void solvedlevel(const TempDir& dir)
{
    dir.write("lvl.TXT", leveltext("#####|#@ .#|#####"));
    RunOptions options;
    options.cwd = dir.path();
    ASSERT_EQ(runprogram({testing::tessolvepath().string(), "lvl"}, options).status, 0);
    for (const Own& o : ownfiles) {
        fs::create_symlink(o.file, dir.path() / o.symlink);
        fs::create_hard_link(dir.path() / o.file, dir.path() / o.hardlink);
    }
}

std::string refusal(const std::string& name)
{
    return "tessview: " + name + ": the level's own file; it is not written over\n";
}

TEST(OwnFiles, AreNeverWrittenOver)
{
    TempDir dir;
    solvedlevel(dir);
    const std::string level = dir.read("lvl.TXT");
    const std::string answers = dir.read("lvl.AWR");
    const std::vector<std::string> names = listdir(dir.path());
    for (const Output& out : outputs)
        for (const Own& own : ownfiles)
            for (const Naming& naming : namings) {
                const std::string name = naming.name(own);
                SCOPED_TRACE(std::string(out.what) + " into " + own.file + " by " + naming.what);
                std::vector<std::string> args = out.options;
                args.insert(args.end(), {name, "lvl"});
                const RunResult r = view(dir, args);
                EXPECT_EQ(r.status, 2);
                EXPECT_EQ(r.err, refusal(name));
                EXPECT_EQ(r.out, "");
                EXPECT_TRUE(dir.read("lvl.TXT") == level) << "the level was changed";
                EXPECT_TRUE(dir.read("lvl.AWR") == answers) << "the answer file was changed";
                EXPECT_EQ(listdir(dir.path()), names);
            }
}

// The level named at the prompts is held to the same.
TEST(OwnFiles, AreNeverWrittenOverAfterThePrompts)
{
    TempDir dir;
    solvedlevel(dir);
    const std::string level = dir.read("lvl.TXT");
    const RunResult r = view(dir, {"--png", "soft.TXT"}, "lvl\n1\nOne\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, refusal("soft.TXT"));
    EXPECT_EQ(r.out, "Filename (don't add .TXT): Level number: Level name: ");
    EXPECT_TRUE(dir.read("lvl.TXT") == level);
}

// The same file is the same file on disk, not the same bytes: a copy of the
// level is the user's to write over.
TEST(OwnFiles, ACopyOfTheLevelIsAnotherFile)
{
    TempDir dir;
    solvedlevel(dir);
    fs::copy_file(dir.path() / "lvl.TXT", dir.path() / "copy.TXT");
    const RunResult r = view(dir, {"--png", "copy.TXT", "lvl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readpicture(dir.path() / "copy.TXT").size(), 640u * 480u);
}

}  // namespace
}  // namespace tess::viewer
