// The rescue file comes back by itself: a run that will write the answer
// file and finds it damaged or missing, with a rescue file beside it that
// holds a whole graph of the level, takes the newest such rescue in its
// place, keeps the damaged file as NAME.AWR.damaged and says so once. A
// rescue that holds no more than the answer file goes; any other file is
// left as it is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "tests/runs/solverimages.hpp"
#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

// The graphs of 05gates that the tests put under the names, and one of
// another level.
struct Images : SolverImages {
    std::string other;
    std::string down;   // a session that pushed the @ down, from the start
    std::string right;  // one that pushed it right: neither holds the other
};

// The graph of one session from the level's start.
std::string sessionimage(const std::string& keys)
{
    TempDir dir;
    dir.write("lvl.TXT", bundledlevel("05gates"));
    EXPECT_EQ(runprogram({TESSEX_PATH, "lvl"}, {.cwd = dir.path(), .input = keys + Escape}).status, 0);
    return dir.read("lvl.AWR");
}

const Images& images()
{
    static const Images im = [] {
        Images i{solverimages("05gates"), {}, {}, {}};
        i.other = solverimages("06gates2").solved;
        i.down = sessionimage(Down + Right + Enter + Down + Enter);
        i.right = sessionimage(Down + Right + Enter + Right + Enter);
        EXPECT_NE(i.down, i.right);
        return i;
    }();
    return im;
}

enum class Content { none, solved, explored, cut, other, down, right };

std::string contentof(Content c)
{
    switch (c) {
        case Content::none: return {};
        case Content::solved: return images().solved;
        case Content::explored: return images().explored;
        case Content::cut: return images().explored.substr(0, images().explored.size() / 2);
        case Content::other: return images().other;
        case Content::down: return images().down;
        case Content::right: return images().right;
    }
    return {};
}

struct File {
    std::string name;
    Content content;
};

struct Case {
    const char* what;
    Content answer;             // lvl.AWR before the run
    std::vector<File> rescues;  // oldest first
    std::vector<File> after;    // every file but the level after the run
    std::string note;           // standard error, after "tessex: "
    int status = 0;
};

const Case cases[] = {
    {"a damaged answer file and a whole rescue",
     Content::cut,
     {{"lvl.AWR-1", Content::explored}},
     {{"lvl.AWR", Content::explored}, {"lvl.AWR.damaged", Content::cut}},
     "lvl.AWR: was damaged; the graph kept in lvl.AWR-1 takes its place, and the damaged file is kept as "
     "lvl.AWR.damaged\n"},
    {"a missing answer file",
     Content::none,
     {{"lvl.AWR-1", Content::explored}},
     {{"lvl.AWR", Content::explored}},
     "lvl.AWR: was missing; the graph kept in lvl.AWR-1 takes its place\n"},
    {"the newest of two rescues, which holds the older one",
     Content::cut,
     {{"lvl.AWR-2", Content::solved}, {"lvl.AWR-1", Content::explored}},
     {{"lvl.AWR", Content::explored}, {"lvl.AWR.damaged", Content::cut}},
     "lvl.AWR: was damaged; the graph kept in lvl.AWR-1 takes its place, and the damaged file is kept as "
     "lvl.AWR.damaged\n"},
    {"a rescue that holds what the answer file holds",
     Content::explored,
     {{"lvl.AWR-1", Content::explored}},
     {{"lvl.AWR", Content::explored}},
     ""},
    {"a rescue that holds all of a whole answer file and more",
     Content::solved,
     {{"lvl.AWR-1", Content::explored}},
     {{"lvl.AWR", Content::explored}},
     "lvl.AWR: the graph kept in lvl.AWR-1 holds all of it and more; it takes its place\n"},
    {"a rescue that holds another branch than the answer file",
     Content::down,
     {{"lvl.AWR-1", Content::right}},
     {{"lvl.AWR", Content::down}, {"lvl.AWR-1", Content::right}},
     "lvl.AWR-1: holds positions that lvl.AWR does not; rename it to lvl.AWR to use them\n"},
    {"two rescues of other branches of a damaged file",
     Content::cut,
     {{"lvl.AWR-2", Content::down}, {"lvl.AWR-1", Content::right}},
     {{"lvl.AWR", Content::right}, {"lvl.AWR-2", Content::down}, {"lvl.AWR.damaged", Content::cut}},
     "lvl.AWR: was damaged; the graph kept in lvl.AWR-1 takes its place, and the damaged file is kept as "
     "lvl.AWR.damaged\ntessex: lvl.AWR-2: holds positions that lvl.AWR does not; rename it to lvl.AWR to use them\n"},
    {"a rescue that is not whole",
     Content::cut,
     {{"lvl.AWR-1", Content::cut}},
     {{"lvl.AWR", Content::cut}, {"lvl.AWR-1", Content::cut}},
     "lvl.AWR: damaged answer file\n",
     1},
    {"a rescue of another level",
     Content::none,
     {{"lvl.AWR-1", Content::other}},
     {{"lvl.AWR", Content::none}, {"lvl.AWR-1", Content::other}},
     ""},
    {"a file of the user's named like a rescue",
     Content::none,
     {{"lvl.AWR-01", Content::explored}, {"lvl.AWR-x", Content::explored}},
     {{"lvl.AWR", Content::none}, {"lvl.AWR-01", Content::explored}, {"lvl.AWR-x", Content::explored}},
     ""},
};

// Sets the file's time of change `age` seconds back.
void age(const std::string& path, int seconds)
{
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec -= seconds;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(Recovery, TheNewestWholeRescueTakesTheDamagedOrMissingFilesPlace)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("lvl.TXT", bundledlevel("05gates"));
        if (c.answer != Content::none) dir.write("lvl.AWR", contentof(c.answer));
        int older = static_cast<int>(c.rescues.size());
        for (const File& f : c.rescues) {
            dir.write(f.name, contentof(f.content));
            age(dir.at(f.name), 100 * older--);
        }
        // The session changes nothing: what it saves is what it loaded.
        RunResult r = runprogram({TESSEX_PATH, "lvl"}, {.cwd = dir.path(), .input = Escape});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.note.empty() ? "" : "tessex: " + c.note);
        std::vector<std::string> names{"lvl.TXT"};
        for (const File& f : c.after) {
            if (f.content == Content::none && f.name == "lvl.AWR") {
                // A fresh graph: the level's start alone.
                names.push_back(f.name);
                EXPECT_EQ(AnswerImage(dir.read(f.name), 11, 5).records(), 1) << f.name;
                continue;
            }
            names.push_back(f.name);
            EXPECT_TRUE(dir.read(f.name) == contentof(f.content)) << f.name;
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(listdir(dir.path()), names);

        // A rescue that came back is said once: the next run has nothing to
        // take back. (One left for the user is said each time.)
        const bool left = std::any_of(c.after.begin(), c.after.end(),
                                      [](const File& f) { return f.name.find(".AWR-") != std::string::npos; });
        if (c.status == 0 && !left) {
            RunResult again = runprogram({TESSEX_PATH, "lvl"}, {.cwd = dir.path(), .input = Escape});
            EXPECT_EQ(again.status, 0);
            EXPECT_EQ(again.err, "");
        }
    }
}

// The solver, which writes the answer file too, takes the rescue back the
// same way before it records its solution.
TEST(Recovery, TessolveTakesTheRescueBackFirst)
{
    TempDir dir;
    dir.write("lvl.TXT", bundledlevel("05gates"));
    dir.write("lvl.AWR", contentof(Content::cut));
    dir.write("lvl.AWR-1", images().explored);
    RunResult r = runprogram({TESSOLVE_PATH, "lvl"}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.rfind("tessolve: lvl.AWR: was damaged; the graph kept in lvl.AWR-1 takes its place", 0), 0u)
        << r.err;
    EXPECT_TRUE(dir.read("lvl.AWR.damaged") == contentof(Content::cut));
    EXPECT_FALSE(dir.exists("lvl.AWR-1"));
    // The graph it went on from is the rescued one, every position of it kept.
    EXPECT_GE(AnswerImage(dir.read("lvl.AWR"), 11, 5).records(), AnswerImage(images().explored, 11, 5).records());
}

// A rescue that had to go to $TMPDIR records the answer file it was kept
// for, and comes back to that one only.
TEST(Recovery, ARescueInTmpdirComesBackToItsOwnAnswerFileOnly)
{
    TempDir dir;
    TempDir tmp;
    dir.write("lvl.TXT", bundledlevel("05gates"));
    dir.write("lvl.AWR", contentof(Content::cut));
    tmp.write("lvl.AWR-1", images().explored);
    tmp.write("lvl.AWR-2", images().explored);
    char* real = ::realpath(dir.path().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string origin = std::string(real) + "/lvl.AWR";
    std::free(real);
    const std::string elsewhere = "/somewhere/else/lvl.AWR";
    if (::setxattr(tmp.at("lvl.AWR-1").c_str(), "user.tessik.origin", elsewhere.data(), elsewhere.size(), 0) != 0 ||
        ::setxattr(tmp.at("lvl.AWR-2").c_str(), "user.tessik.origin", origin.data(), origin.size(), 0) != 0)
        GTEST_SKIP() << "the file system here keeps no attributes";
    RunResult r = runprogram({TESSEX_PATH, "lvl"},
                             {.cwd = dir.path(), .input = Escape, .setenv = {"TMPDIR=" + tmp.path().string()}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "tessex: lvl.AWR: was damaged; the graph kept in " + tmp.at("lvl.AWR-2") +
                         " takes its place, and the damaged file is kept as lvl.AWR.damaged\n");
    EXPECT_TRUE(dir.read("lvl.AWR") == images().explored);
    EXPECT_EQ(listdir(tmp.path()), std::vector<std::string>{"lvl.AWR-1"});
}

}  // namespace
}  // namespace tess::testing
