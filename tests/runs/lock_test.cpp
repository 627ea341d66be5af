// One program per level at a time: while a tessex session has a level open,
// a second tessex on it stops before it reads the answer file, and a tessolve
// that would write the answer file writes nothing; once the session has
// ended, both work. A tessolve that writes nothing takes no lock.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string level = leveltext("######|#@  .#|######");

// Waits until a program holds the lock of the level file: the kernel's
// table of locks lists a FLOCK on its inode. (Trying the lock instead could
// take it from under the program just as it asks for it.)
bool lockheld(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    const std::string inode = ":" + std::to_string(st.st_ino);
    auto deadline = Clock::now() + 60s;
    for (;;) {
        std::ifstream locks("/proc/locks");
        for (std::string line; std::getline(locks, line);) {
            std::istringstream fields(line);
            std::string number, kind, advisory, access, pid, where;
            fields >> number >> kind >> advisory >> access >> pid >> where;
            if (kind == "FLOCK" && where.size() > inode.size() &&
                where.compare(where.size() - inode.size(), inode.size(), inode) == 0)
                return true;
        }
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
}

RunResult tessolve(const TempDir& dir, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{TESSOLVE_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runprogram(argv, {.cwd = dir.path(), .timeout = 0s});
}

TEST(OneProgramPerLevel, WhileASessionRunsTheOthersWriteNothing)
{
    TempDir dir;
    dir.write("lvl.TXT", level);
    // The session's keys wait in its input, which stays open until the end.
    Child first({TESSEX_PATH}, {.cwd = dir.path(), .input = "lvl\n" + Down + Right + Enter + Right + Enter});
    ASSERT_TRUE(lockheld(dir.at("lvl.TXT")));

    RunResult second = runtessex(dir, "lvl\n" + Enter + Escape);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out, greeting + bailouttext("Level is open in another program."));
    RunResult named = runtessex(dir, Enter, {"lvl"});
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.out, "Tessik Vantorel v1.0\n\n" + bailouttext("Level is open in another program."));

    for (std::vector<std::string> args : {std::vector<std::string>{"lvl"}, {"--all", "lvl"}}) {
        RunResult solver = tessolve(dir, args);
        EXPECT_EQ(solver.status, 2);
        EXPECT_EQ(solver.out, "");
        EXPECT_EQ(solver.err, "lvl.TXT is open in another program; nothing was written.\n");
    }
    EXPECT_FALSE(dir.exists("lvl.AWR"));
    // Writing nothing, the solver needs no lock.
    RunResult keys = tessolve(dir, {"--keys", "lvl"});
    EXPECT_EQ(keys.status, 0) << keys.err;
    EXPECT_EQ(tessolve(dir, {"--dry-run", "lvl"}).status, 0);

    // The session saves its move when it ends, and nobody wrote over it.
    EXPECT_EQ(first.wait(60s).status, 0);
    AnswerImage session(dir.read("lvl.AWR"), 6, 3);
    EXPECT_EQ(session.records(), 2);

    // Now the level is free again.
    RunResult solver = tessolve(dir, {"lvl"});
    EXPECT_EQ(solver.status, 0) << solver.err;
    EXPECT_NE(solver.out.find("Saved lvl.AWR."), std::string::npos);
    // The solution joins the session's graph: its move is still position 1.
    AnswerImage solved(dir.read("lvl.AWR"), 6, 3);
    EXPECT_EQ(solved.records(), 3);
    EXPECT_EQ(solved.moves(1), 1);
    EXPECT_EQ(solved.link(0, 0), session.link(0, 0));
    RunResult again = runtessex(dir, "lvl\n" + F(9) + Escape);
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("YOU HAVE WON!"), std::string::npos);
}

TEST(OneProgramPerLevel, TheLockEndsWithTheSessionHoweverItEnds)
{
    // A session that stops through a fatal stop still frees the level.
    TempDir dir;
    dir.write("lvl.TXT", level);
    dir.write("lvl.AWR", "");  // damaged: the session stops and waits for Enter
    {
        Child stopped({TESSEX_PATH}, {.cwd = dir.path(), .input = "lvl\n"});
        ASSERT_TRUE(lockheld(dir.at("lvl.TXT")));
        EXPECT_EQ(runtessex(dir, "lvl\n").out, greeting + bailouttext("Level is open in another program."));
        RunResult r = stopped.wait(60s);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, greeting + bailouttext("Damaged answer file"));
    }
    EXPECT_EQ(runtessex(dir, "lvl\n").out, greeting + bailouttext("Damaged answer file"));
}

}  // namespace
}  // namespace tess::testing
