// One program per answer file at a time: while a tessex session has a level
// open, a second tessex on it (or on another name of the same answer file)
// stops before it reads the answer file, and a tessolve that would write the
// answer file writes nothing; once the session has ended, both work. A
// tessolve that writes nothing takes no lock.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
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
    const std::string busy = ": lvl.TXT: the level is open in another program; nothing was written\n";
    EXPECT_EQ(second.err, "tessex" + busy);
    RunResult named = runtessex(dir, Enter, {"lvl"});
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.out, "Tessik Vantorel v1.0\n\n" + bailouttext("Level is open in another program."));
    EXPECT_EQ(named.err, "tessex" + busy);

    for (std::vector<std::string> args : {std::vector<std::string>{"lvl"}, {"--all", "lvl"}}) {
        RunResult solver = tessolve(dir, args);
        EXPECT_EQ(solver.status, 2);
        EXPECT_EQ(solver.out, "");
        EXPECT_EQ(solver.err, "tessolve" + busy);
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

// Two names that lead to one answer file share its lock: while a session
// runs on one of them, a tessex or a writing tessolve on the other stops
// before reading anything, and the session's save is the only one.
struct SharedCase {
    const char* what;
    std::vector<std::string> files;    // level files written in the directory
    std::string seed;                  // a level whose answer file a tessex run makes first
    std::vector<std::string> links;    // "name=target": symbolic links made then
    std::string first;                 // the session's level name
    std::string held;                  // a file the session locks
    std::vector<std::string> others;   // tessex's names that must wait
    std::vector<std::string> solvers;  // tessolve's names that must wait
    std::string answer;                // the answer file the session writes
};

void PrintTo(const SharedCase& c, std::ostream* os) { *os << c.what; }

class SharedAnswerFile : public ::testing::TestWithParam<SharedCase> {};

TEST_P(SharedAnswerFile, TwoNamesOfOneAnswerFileDoNotRunAtOnce)
{
    const SharedCase& c = GetParam();
    TempDir dir;
    for (const std::string& f : c.files) dir.write(f, level);
    if (!c.seed.empty()) {
        ASSERT_EQ(runtessex(dir, Escape, {c.seed}).status, 0);
    }
    for (const std::string& l : c.links) {
        std::size_t eq = l.find('=');
        std::filesystem::create_symlink(l.substr(eq + 1), dir.path() / l.substr(0, eq));
    }
    Child first({TESSEX_PATH, c.first}, {.cwd = dir.path(), .input = Down + Right + Enter + Right + Enter});
    ASSERT_TRUE(lockheld(dir.at(c.held)));

    const std::string busy = "Tessik Vantorel v1.0\n\n" + bailouttext("Level is open in another program.");
    for (const std::string& other : c.others) {
        SCOPED_TRACE("tessex " + other);
        RunResult second = runtessex(dir, Escape, {other});
        EXPECT_EQ(second.status, 1);
        EXPECT_EQ(second.out, busy);
        EXPECT_EQ(second.err, "tessex: " + (other.find('.') == std::string::npos ? other + ".TXT" : other) +
                                  ": the level is open in another program; nothing was written\n");
    }
    for (const std::string& other : c.solvers) {
        SCOPED_TRACE("tessolve " + other);
        RunResult solver = tessolve(dir, {other});
        EXPECT_EQ(solver.status, 2);
        EXPECT_EQ(solver.err,
                  "tessolve: " + other + ".TXT: the level is open in another program; nothing was written\n");
    }
    EXPECT_EQ(first.wait(60s).status, 0);
    AnswerImage session(dir.read(c.answer), 6, 3);
    EXPECT_EQ(session.records(), 2);
    // Once the session has ended, the other names work again.
    for (const std::string& other : c.solvers) EXPECT_EQ(tessolve(dir, {other}).status, 0);
}

const SharedCase sharedcases[] = {
    {"the extension in two cases", {"L.TXT", "L.txt", "L.Txt"}, "", {}, "L", "L.TXT", {"L.txt", "L.Txt"}, {}, "L.AWR"},
    {"the other case first", {"L.TXT", "L.txt"}, "", {}, "L.txt", "L.txt", {"L", "L.TXT"}, {"L"}, "L.AWR"},
    {"two levels whose answer names link to one file",
     {"A.TXT", "B.TXT", "shared.TXT"},
     "shared",
     {"A.AWR=shared.AWR", "B.AWR=shared.AWR"},
     "A",
     "shared.AWR",
     {"B"},
     {"B"},
     "shared.AWR"},
    {"a link to an answer file not made yet",
     {"L.TXT", "M.TXT"},
     "",
     {"M.AWR=L.AWR"},
     "L",
     "L.TXT",
     {"M"},
     {"M"},
     "L.AWR"},
    {"a chain of links to it",
     {"L.TXT", "M.TXT", "N.TXT"},
     "",
     {"N.AWR=M.AWR", "M.AWR=L.AWR"},
     "L",
     "L.TXT",
     {"N"},
     {"N"},
     "L.AWR"},
};

INSTANTIATE_TEST_SUITE_P(Runs, SharedAnswerFile, ::testing::ValuesIn(sharedcases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// The session on M writes through M.AWR, a link to L.AWR that leads to no
// file yet: a tessolve on L, which would make L.AWR, waits for it, instead
// of both saving and the later save replacing the other's graph.
TEST(SharedAnswerFile, ALinkThatLeadsNowhereYetIsLockedWhereItLeads)
{
    TempDir dir;
    dir.write("L.TXT", level);
    dir.write("M.TXT", level);
    std::filesystem::create_symlink("L.AWR", dir.path() / "M.AWR");
    Child session({TESSEX_PATH, "M"}, {.cwd = dir.path(), .input = Down + Right + Enter + Right + Enter});
    ASSERT_TRUE(lockheld(dir.at("L.TXT")));
    RunResult solver = tessolve(dir, {"--all", "L"});
    EXPECT_EQ(solver.status, 2);
    EXPECT_EQ(solver.err, "tessolve: L.TXT: the level is open in another program; nothing was written\n");
    EXPECT_FALSE(dir.exists("L.AWR"));
    // The session's own save does not follow the link, and keeps its graph.
    RunResult r = session.wait(60s);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("M.AWR-1: the graph was kept here"), std::string::npos) << r.err;
}

TEST(OtherAnswerFiles, TheirLevelsRunTogether)
{
    // L.AWR and M.AWR are two files: a session on one stops nobody on the other.
    TempDir dir;
    dir.write("L.TXT", level);
    dir.write("M.txt", level);
    Child first({TESSEX_PATH, "L"}, {.cwd = dir.path(), .input = Down});
    ASSERT_TRUE(lockheld(dir.at("L.TXT")));
    RunResult other = runtessex(dir, Escape, {"M.txt"});
    EXPECT_EQ(other.status, 0) << other.out;
    EXPECT_EQ(first.wait(60s).status, 0);
    // No file was made for the locks.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"L.AWR", "L.TXT", "M.AWR", "M.txt"}));
}

}  // namespace
}  // namespace tess::testing
