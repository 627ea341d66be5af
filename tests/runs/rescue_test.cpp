// A save that fails keeps the graph: the same image a successful save would
// have written goes, complete, into a new file NAME-N.AWR beside the level
// (or into $TMPDIR), standard error says where once the terminal is given
// back, and the answer file that could not be written is left as it was.
// Renamed to NAME.AWR, the rescue file is the graph of the next session.
// Beside: the mode of a new answer file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>

#include "tests/support/readonly.hpp"
#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

const std::string corridor = "#####|#A  #|#####";
const std::string session = "lvl\n" + Down + Right + Enter + Right + Enter + Escape;
const std::string cantsave = "\n\nCan't save\n\nbring forth ye debugger!!";

// The answer file the session writes where nothing is in its way.
std::string savedimage()
{
    TempDir clean;
    clean.write("lvl.TXT", leveltext(corridor));
    EXPECT_EQ(runtessex(clean, session).status, 0);
    return clean.read("lvl.AWR");
}

bool endswith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct Obstacle {
    const char* what;
    // Puts something in the way of lvl.AWR; false where that cannot be
    // done here.
    std::function<bool(const TempDir&, std::unique_ptr<Unwritable>&)> prepare;
    const char* kept;  // the rescue file's name
};

const Obstacle obstacles[] = {
    {"a directory in place of the answer file",
     [](const TempDir& d, std::unique_ptr<Unwritable>&) {
         std::filesystem::create_directory(d.path() / "lvl.AWR");
         return true;
     },
     "lvl-1.AWR"},
    {"an answer file that may not be written",
     [](const TempDir& d, std::unique_ptr<Unwritable>& guard) {
         d.write("lvl.AWR", "not written over");
         guard = std::make_unique<Unwritable>(d.at("lvl.AWR"));
         return guard->ok;
     },
     "lvl-1.AWR"},
    {"the first rescue name taken",
     [](const TempDir& d, std::unique_ptr<Unwritable>&) {
         std::filesystem::create_directory(d.path() / "lvl.AWR");
         d.write("lvl-1.AWR", "an earlier rescue");
         return true;
     },
     "lvl-2.AWR"},
};

TEST(FailedSave, KeepsTheGraphInARescueFileBesideTheLevel)
{
    const std::string image = savedimage();
    ASSERT_EQ(AnswerImage(image, 5, 3).records(), 2);
    for (const Obstacle& o : obstacles) {
        SCOPED_TRACE(o.what);
        TempDir dir;
        dir.write("lvl.TXT", leveltext(corridor));
        std::unique_ptr<Unwritable> guard;
        if (!o.prepare(dir, guard)) {
            std::cout << "[  SKIPPED ] " << o.what << ": cannot be made here\n";
            continue;
        }
        std::string before = std::filesystem::is_directory(dir.path() / "lvl.AWR") ? "<dir>" : dir.read("lvl.AWR");
        std::string earlier = dir.exists("lvl-1.AWR") ? dir.read("lvl-1.AWR") : "";

        RunResult r = runtessex(dir, session);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(endswith(r.out, cantsave)) << r.out;
        EXPECT_EQ(r.err, "The graph was kept in " + std::string(o.kept) + "; rename it to lvl.AWR to use it.\n");
        EXPECT_TRUE(dir.read(o.kept) == image) << "the rescue file is not the saved image";
        guard.reset();
        EXPECT_EQ(std::filesystem::is_directory(dir.path() / "lvl.AWR") ? "<dir>" : dir.read("lvl.AWR"), before);
        if (!earlier.empty()) {
            EXPECT_EQ(dir.read("lvl-1.AWR"), earlier);
        }

        // Renamed, the rescue file is the next session's graph.
        std::filesystem::remove_all(dir.path() / "lvl.AWR");
        std::filesystem::rename(dir.path() / o.kept, dir.path() / "lvl.AWR");
        RunResult next = runtessex(dir, "lvl\n" + F(6) + Escape);
        EXPECT_EQ(next.status, 0);
        EXPECT_NE(next.out.find("Previous move: " + sgr(15) + "(B2)-(C2)"), std::string::npos);
        EXPECT_EQ(dir.read("lvl.AWR"), image);
    }
}

TEST(FailedSave, GoesToTmpdirWhenTheLevelsDirectoryTakesNoFile)
{
    TempDir dir;
    TempDir tmp;
    std::filesystem::create_directory(dir.path() / "locked");
    dir.write("locked/lvl.TXT", leveltext(corridor));
    // The directory takes no file from the middle of the session on (a
    // level that may not be written beside from the start is played as a
    // copy, or refused): the session's moves are made, its board drawn,
    // before the directory is locked and the session ends.
    const std::string moves = session.substr(4, session.size() - 4 - Escape.size());
    Child run({TESSEX_PATH, "locked/lvl"}, {.cwd = dir.path(), .input = moves,
                                            .setenv = {"TMPDIR=" + tmp.path().string()}});
    ASSERT_TRUE(run.started());
    // An empty line and no line read alike: the board has a minute to come.
    bool drawn = false;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !drawn && std::chrono::steady_clock::now() < end;)
        drawn = run.readline(std::chrono::seconds(1)).find("ABCDE") != std::string::npos;
    ASSERT_TRUE(drawn);
    Unwritable guard(dir.at("locked"));
    if (!guard.ok) GTEST_SKIP() << "no directory can be made unwritable here";
    run.send(Escape);
    RunResult r = run.wait(std::chrono::seconds(60));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(endswith(r.out, cantsave)) << r.out;
    EXPECT_TRUE(endswith(r.err, "The graph was kept in " + tmp.at("lvl-1.AWR") +
                                    "; rename it to locked/lvl.AWR to use it.\n"))
        << r.err;
    EXPECT_TRUE(tmp.read("lvl-1.AWR") == savedimage());
}

TEST(FailedSave, SaysSoWhenNoRescueFileCanBeWritten)
{
    // Files may not grow past 8000 bytes: the answer image of 8348 bytes
    // fits nowhere, while the screen output still does. The run inherits
    // the limit, which the test has only for the time of the run.
    TempDir dir;
    TempDir tmp;
    dir.write("lvl.TXT", leveltext(corridor));
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limit = before;
    limit.rlim_cur = 8000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    RunResult r = runprogram({TESSEX_PATH}, {.cwd = dir.path(), .input = session,
                                             .setenv = {"TMPDIR=" + tmp.path().string()}});
    ::setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(endswith(r.out, cantsave)) << r.out;
    EXPECT_EQ(r.err, "The graph could not be kept.\n");
    EXPECT_FALSE(dir.exists("lvl.AWR"));
    EXPECT_FALSE(dir.exists("lvl-1.AWR"));
    EXPECT_FALSE(tmp.exists("lvl-1.AWR"));
}

TEST(AnswerFileMode, IsReadAndWriteLessTheUmask)
{
    struct Case {
        mode_t umask;
        mode_t mode;
    };
    for (Case c : {Case{022, 0644}, Case{077, 0600}}) {
        SCOPED_TRACE(c.umask);
        TempDir dir;
        dir.write("lvl.TXT", leveltext(corridor));
        // The run takes the test's umask.
        mode_t old = ::umask(c.umask);
        RunResult r = runtessex(dir, session);
        ::umask(old);
        EXPECT_EQ(r.status, 0);
        struct stat st {};
        ASSERT_EQ(::stat(dir.at("lvl.AWR").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
}

}  // namespace
}  // namespace tess::testing
