// A picture that cannot be written, in both programs that draw one and by
// every option that writes one: a full device, a directory, and a file or a
// directory that may not be written each give a line on standard error
// that names the file and the reason, status 1, and leave every file as it
// was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/leveltext.hpp"
#include "tests/support/process.hpp"
#include "tests/support/readonly.hpp"
#include "tests/support/tempdir.hpp"

namespace tess::testing {
namespace {

namespace fs = std::filesystem;

// A program and the options before the file's name; the level follows it.
struct Writer {
    const char* program;
    const char* path;
    std::vector<std::string> options;
    const char* out;  // what it says on standard output
};

const std::string picturefailed = "Unable to write the picture!\n";

const Writer writers[] = {
    {"tessview", TESSVIEW_PATH, {"--png"}, picturefailed.c_str()},
    {"tessview", TESSVIEW_PATH, {"--won", "--png"}, picturefailed.c_str()},
    {"tessview", TESSVIEW_PATH, {"--solution", "--gif"}, picturefailed.c_str()},
    {"tessgraph", TESSGRAPH_PATH, {"--png"}, ""},
    {"tessgraph", TESSGRAPH_PATH, {"--svg"}, ""},
    {"tessgraph", TESSGRAPH_PATH, {"--dot"}, ""},
    {"tessgraph", TESSGRAPH_PATH, {"--html"}, ""},
};

// Where the picture cannot go, and why.
struct Place {
    const char* what;
    const char* file;
    int reason;
};

// Permission bits do not stop root; the immutable attribute that stands in
// for them there refuses with another reason.
const int readonlyreason = ::geteuid() == 0 ? EPERM : EACCES;

const Place places[] = {
    {"a full device", "/dev/full", ENOSPC},
    {"a directory", "folder", EISDIR},
    {"a read-only file", "locked.png", readonlyreason},
    {"a directory that may not be written", "shut/x.png", readonlyreason},
    {"a directory that is not there", "none/x.png", ENOENT},
};

TEST(UnwrittenPictures, SayWhichFileAndWhy)
{
    TempDir dir;
    dir.write("lvl.TXT", leveltext("#####|#@ .#|#####"));
    ASSERT_EQ(runprogram({TESSOLVE_PATH, "lvl"}, {.cwd = dir.path()}).status, 0);
    fs::create_directory(dir.path() / "folder");
    fs::create_directory(dir.path() / "shut");
    dir.write("locked.png", "the picture before");
    Unwritable locked(dir.at("locked.png"));
    Unwritable shut(dir.at("shut"));
    if (!locked.ok || !shut.ok) GTEST_SKIP() << "a file cannot be made unwritable here";
    const std::vector<std::string> names = listdir(dir.path());
    const std::string level = dir.read("lvl.TXT");
    const std::string answers = dir.read("lvl.AWR");

    for (const Writer& w : writers)
        for (const Place& p : places) {
            SCOPED_TRACE(std::string(w.program) + " " + w.options.back() + " into " + p.what);
            std::vector<std::string> argv{w.path};
            argv.insert(argv.end(), w.options.begin(), w.options.end());
            argv.insert(argv.end(), {p.file, "lvl"});
            const RunResult r = runprogram(argv, {.cwd = dir.path(), .unsetenv = {"DISPLAY", "WAYLAND_DISPLAY"}});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err,
                      std::string(w.program) + ": " + p.file + ": cannot write: " + std::strerror(p.reason) + "\n");
            EXPECT_EQ(r.out, w.out);
            EXPECT_EQ(listdir(dir.path()), names);
            EXPECT_TRUE(listdir(dir.path() / "folder").empty());
            EXPECT_TRUE(listdir(dir.path() / "shut").empty());
            EXPECT_EQ(dir.read("locked.png"), "the picture before");
            EXPECT_TRUE(dir.read("lvl.TXT") == level);
            EXPECT_TRUE(dir.read("lvl.AWR") == answers);
        }
}

}  // namespace
}  // namespace tess::testing
