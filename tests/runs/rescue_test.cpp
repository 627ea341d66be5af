// A save that fails keeps the graph: the same image a successful save would
// have written goes, complete, into a new file NAME.AWR-N beside the level
// (or into $TMPDIR), standard error says where once the terminal is given
// back, and the answer file that could not be written is left as it was.
// Renamed to NAME.AWR, the rescue file is the graph of the next session.
// Beside: the mode of a new answer file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <optional>

#include "tests/runs/solverimages.hpp"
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
     "lvl.AWR-1"},
    {"an answer file that may not be written",
     [](const TempDir& d, std::unique_ptr<Unwritable>& guard) {
         // Read, played and kept with the session's graph in the rescue file.
         d.write("lvl.AWR", savedimage());
         guard = std::make_unique<Unwritable>(d.at("lvl.AWR"));
         return guard->ok;
     },
     "lvl.AWR-1"},
    {"the first rescue name taken",
     [](const TempDir& d, std::unique_ptr<Unwritable>&) {
         std::filesystem::create_directory(d.path() / "lvl.AWR");
         d.write("lvl.AWR-1", "an earlier rescue");
         return true;
     },
     "lvl.AWR-2"},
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
        std::string earlier = dir.exists("lvl.AWR-1") ? dir.read("lvl.AWR-1") : "";

        RunResult r = runtessex(dir, session);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(endswith(r.out, cantsave)) << r.out;
        // Why the save failed, then where the graph is.
        EXPECT_EQ(r.err.rfind("tessex: lvl.AWR: cannot write: ", 0), 0u) << r.err;
        EXPECT_TRUE(
            endswith(r.err, ": " + std::string(o.kept) + ": the graph was kept here; rename it to lvl.AWR to use it\n"))
            << r.err;
        EXPECT_TRUE(dir.read(o.kept) == image) << "the rescue file is not the saved image";
        guard.reset();
        EXPECT_EQ(std::filesystem::is_directory(dir.path() / "lvl.AWR") ? "<dir>" : dir.read("lvl.AWR"), before);
        if (!earlier.empty()) {
            EXPECT_EQ(dir.read("lvl.AWR-1"), earlier);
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
    Child run({TESSEX_PATH, "locked/lvl"},
              {.cwd = dir.path(), .input = moves, .setenv = {"TMPDIR=" + tmp.path().string()}});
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
    EXPECT_TRUE(
        endswith(r.err, tmp.at("lvl.AWR-1") + ": the graph was kept here; rename it to locked/lvl.AWR to use it\n"))
        << r.err;
    EXPECT_TRUE(tmp.read("lvl.AWR-1") == savedimage());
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
    RunResult r =
        runprogram({TESSEX_PATH}, {.cwd = dir.path(), .input = session, .setenv = {"TMPDIR=" + tmp.path().string()}});
    ::setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(endswith(r.out, cantsave)) << r.out;
    // Each failed write says which file and why.
    EXPECT_EQ(r.err,
              "tessex: lvl.AWR: cannot write: File too large\ntessex: lvl.AWR: the graph could not be kept (lvl.AWR-1: "
              "File too large; " +
                  tmp.at("lvl.AWR-1") + ": File too large)\n");
    EXPECT_FALSE(dir.exists("lvl.AWR"));
    EXPECT_FALSE(dir.exists("lvl.AWR-1"));
    EXPECT_FALSE(tmp.exists("lvl.AWR-1"));
}

// Permissions stop only a user who is not root: as root, the runs below are
// made as the user nobody, in a directory of nobody's. -1 (the test's own
// user) when not root; nothing when nobody cannot run the built programs
// here (a build below a directory that only root may enter).
std::optional<int> unprivileged(const TempDir& dir)
{
    if (::geteuid() != 0) return -1;
    const int nobody = 65534;
    if (runprogram({TESSEX_PATH, "--version"}, {.uid = nobody}).status != 0) return std::nullopt;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        (void)::lchown(e.path().c_str(), nobody, nobody);
    (void)::chown(dir.path().c_str(), nobody, nobody);
    return nobody;
}

// An answer file that may be read but not written is played from what it
// holds: the save fails, and the rescue file holds the stored graph and the
// session's together, so that following the advice loses nothing.
TEST(ReadOnlyAnswerFile, IsPlayedAndKeptWholeInTheRescueFile)
{
    const SolverImages im = solverimages("05gates");
    struct Program {
        const char* what;
        std::vector<std::string> argv;
        std::string input;
        int status;
        std::string cantsave;  // standard error before the lines of the save
    };
    for (const Program& p : {Program{"tessex", {TESSEX_PATH, "lvl"}, Escape, 1, ""},
                             Program{"tessolve", {TESSOLVE_PATH, "--all", "lvl"}, "", 2, "Can't save\n"}}) {
        SCOPED_TRACE(p.what);
        TempDir dir;
        dir.write("lvl.TXT", bundledlevel("05gates"));
        dir.write("lvl.AWR", im.solved);
        ::chmod(dir.at("lvl.AWR").c_str(), 0444);
        const std::optional<int> user = unprivileged(dir);
        if (!user) GTEST_SKIP() << "the user nobody cannot run the built programs here";
        RunResult r = runprogram(p.argv, {.cwd = dir.path(), .input = p.input, .uid = *user});
        EXPECT_EQ(r.status, p.status);
        EXPECT_EQ(r.err, p.cantsave + p.what + ": lvl.AWR: cannot write: Permission denied\n" + p.what +
                             ": lvl.AWR-1: the graph was kept here; rename it to lvl.AWR to use it\n");
        EXPECT_TRUE(dir.read("lvl.AWR") == im.solved);
        // Nothing of the stored graph is missing from the rescue file: the
        // solver's is byte for byte what it writes beside a writable file.
        const std::string kept = dir.read("lvl.AWR-1");
        if (std::string(p.what) == "tessolve") {
            EXPECT_TRUE(kept == im.explored);
        } else {
            EXPECT_TRUE(kept == im.solved);
        }
    }
}

// One that may not even be read stops the run at its start: a fresh graph
// saved over it would hide the graph it holds.
TEST(UnreadableAnswerFile, StopsTheRunBeforeAnythingIsWritten)
{
    const SolverImages im = solverimages("05gates");
    struct Program {
        std::vector<std::string> argv;
        int status;
        std::string err;
    };
    for (const Program& p :
         {Program{{TESSEX_PATH, "lvl"}, 1, "tessex: lvl.AWR: cannot read: Permission denied\n"},
          Program{{TESSOLVE_PATH, "lvl"}, 2, "tessolve: lvl.AWR: cannot read: Permission denied\n"}}) {
        SCOPED_TRACE(p.argv[0]);
        TempDir dir;
        dir.write("lvl.TXT", bundledlevel("05gates"));
        dir.write("lvl.AWR", im.solved);
        ::chmod(dir.at("lvl.AWR").c_str(), 0);
        const std::optional<int> user = unprivileged(dir);
        if (!user) GTEST_SKIP() << "the user nobody cannot run the built programs here";
        RunResult r = runprogram(p.argv, {.cwd = dir.path(), .input = Escape, .uid = *user});
        ::chmod(dir.at("lvl.AWR").c_str(), 0644);
        EXPECT_EQ(r.status, p.status);
        EXPECT_EQ(r.err, p.err);
        EXPECT_TRUE(dir.read("lvl.AWR") == im.solved);
        EXPECT_EQ(listdir(dir.path()), (std::vector<std::string>{"lvl.AWR", "lvl.TXT"}));
    }
}

// The rescue file of room never stands where the answer file of a level
// room-1 belongs, so neither program takes it for that level's graph.
TEST(RescueName, IsNoOtherLevelsAnswerFile)
{
    TempDir dir;
    dir.write("room.TXT", bundledlevel("05gates"));
    dir.write("room-1.TXT", leveltext("######|#@  .#|######"));
    ASSERT_EQ(runprogram({TESSOLVE_PATH, "room"}, {.cwd = dir.path()}).status, 0);
    ::chmod(dir.at("room.AWR").c_str(), 0444);
    const std::optional<int> user = unprivileged(dir);
    if (!user) GTEST_SKIP() << "the user nobody cannot run the built programs here";
    RunResult r = runprogram({TESSOLVE_PATH, "--all", "room"}, {.cwd = dir.path(), .uid = *user});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(endswith(r.err, "room.AWR-1: the graph was kept here; rename it to room.AWR to use it\n")) << r.err;
    EXPECT_FALSE(dir.exists("room-1.AWR"));
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{TESSEX_PATH, "room-1"}, std::vector<std::string>{TESSOLVE_PATH, "room-1"}}) {
        RunResult other = runprogram(argv, {.cwd = dir.path(), .input = Escape, .uid = *user});
        EXPECT_EQ(other.status, 0) << other.out << other.err;
        EXPECT_EQ(other.err, "");
    }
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
