// One program per level at a time: while a tessex session has a level open,
// a second tessex on it stops before it reads the answer file, and a tessolve
// that would write the answer file writes nothing; once the session has
// ended, both work. A tessolve that writes nothing takes no lock.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string level = leveltext("######|#@  .#|######");

// A tessex session whose input stays open until end() closes it; its output
// goes to a file in the run directory.
class Session {
public:
    Session(const RunDir& dir, const std::string& typed) : dir(dir)
    {
        int in[2];
        if (::pipe(in) != 0) return;
        std::string outpath = dir.at(".session");
        pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir.path().c_str()) != 0) ::_exit(125);
            ::dup2(in[0], 0);
            ::close(in[0]);
            ::close(in[1]);
            ::dup2(::open(outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            ::alarm(runpatience);
            ::execl(TESSEX_PATH, "tessex", static_cast<char*>(nullptr));
            ::_exit(126);
        }
        ::close(in[0]);
        input = in[1];
        if (::write(input, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) end();
    }
    ~Session() { end(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Waits until the output holds the text.
    bool shows(const std::string& text) const
    {
        auto deadline = Clock::now() + 60s;
        while (dir.read(".session").find(text) == std::string::npos) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    // Ends the input, which leaves as Escape does; the exit code.
    int end()
    {
        if (input >= 0) ::close(input);
        input = -1;
        if (pid <= 0) return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    const RunDir& dir;
    pid_t pid = -1;
    int input = -1;
};

RunResult tessolve(const RunDir& dir, const std::vector<std::string>& args)
{
    return dir.runprogram(TESSOLVE_PATH, "tessolve", "", args);
}

TEST(OneProgramPerLevel, WhileASessionRunsTheOthersWriteNothing)
{
    RunDir dir;
    dir.write("lvl.TXT", level);
    Session first(dir, "lvl\n" + Down + Right + Enter + Right + Enter);
    ASSERT_TRUE(first.shows("Position in mem: " + sgr(15) + "#1")) << dir.read(".session");

    RunResult second = dir.run("lvl\n" + Enter + Escape);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.output, greeting + bailouttext("Level is open in another program."));
    RunResult named = dir.run(Enter, {"lvl"});
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.output, "Tessik Vantorel v1.0\n\n" + bailouttext("Level is open in another program."));

    for (std::vector<std::string> args : {std::vector<std::string>{"lvl"}, {"--all", "lvl"}}) {
        RunResult solver = tessolve(dir, args);
        EXPECT_EQ(solver.status, 2);
        EXPECT_EQ(solver.output, "");
        EXPECT_EQ(solver.errors, "lvl.TXT is open in another program; nothing was written.\n");
    }
    EXPECT_FALSE(dir.exists("lvl.AWR"));
    // Writing nothing, the solver needs no lock.
    RunResult keys = tessolve(dir, {"--keys", "lvl"});
    EXPECT_EQ(keys.status, 0) << keys.errors;
    EXPECT_EQ(tessolve(dir, {"--dry-run", "lvl"}).status, 0);

    // The session saves its move when it ends, and nobody wrote over it.
    EXPECT_EQ(first.end(), 0);
    AnswerImage session(dir.read("lvl.AWR"), 6, 3);
    EXPECT_EQ(session.records(), 2);

    // Now the level is free again.
    RunResult solver = tessolve(dir, {"lvl"});
    EXPECT_EQ(solver.status, 0) << solver.errors;
    EXPECT_NE(solver.output.find("Saved lvl.AWR."), std::string::npos);
    // The solution joins the session's graph: its move is still position 1.
    AnswerImage solved(dir.read("lvl.AWR"), 6, 3);
    EXPECT_EQ(solved.records(), 3);
    EXPECT_EQ(solved.moves(1), 1);
    EXPECT_EQ(solved.link(0, 0), session.link(0, 0));
    RunResult again = dir.run("lvl\n" + F(9) + Escape);
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.output.find("YOU HAVE WON!"), std::string::npos);
}

TEST(OneProgramPerLevel, TheLockEndsWithTheSessionHoweverItEnds)
{
    // A session that stops through a fatal stop still frees the level.
    RunDir dir;
    dir.write("lvl.TXT", level);
    dir.write("lvl.AWR", "");  // damaged: the session stops and waits for Enter
    {
        Session stopped(dir, "lvl\n");
        ASSERT_TRUE(stopped.shows("Damaged answer file"));
        EXPECT_EQ(dir.run("lvl\n").output, greeting + bailouttext("Level is open in another program."));
        EXPECT_EQ(stopped.end(), 1);
    }
    EXPECT_EQ(dir.run("lvl\n").output, greeting + bailouttext("Damaged answer file"));
}

}  // namespace
}  // namespace tess::testing
