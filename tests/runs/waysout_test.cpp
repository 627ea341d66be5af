// The ways a run ends: the fatal stops at start-up and at the save, each
// with its message, exit code 1 and the answer file as it was; output that
// cannot be written, which fails the run after the save; and the stop
// signals on a real terminal, which save as the escape key would and give
// the terminal back its mode.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "tests/runs/graphfile.hpp"
#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

const std::string corridor = "#####|#A  #|#####";

struct StopCase {
    const char* what;
    std::function<void(const TempDir&)> prepare;
    std::string message;
};

// An answer file for the corridor with one more slot marked used than it
// has records, and one whose link names an unused slot.
std::string shortanswers()
{
    auto s = buildstore(leveltext(corridor), {{.x = 1, .y = 1}});
    s->area[0] = 0xC0;
    return std::string(s->area.begin(), s->area.begin() + 8192 + 156);
}
std::string danglinglink()
{
    auto s = buildstore(leveltext(corridor), {{.x = 1, .y = 1}});
    addlink(*s, 0, 0, 5, {{1, 1}, {2, 1}});
    return std::string(s->area.begin(), s->area.begin() + 8192 + 156);
}

const StopCase startstops[] = {
    {"no level file", [](const TempDir&) {}, "Can't find file, din loof"},
    {"a directory in place of the level file",
     [](const TempDir& d) { std::filesystem::create_directory(d.path() / "lvl.TXT"); }, "Can't find file, din loof"},
    // Nothing will be written into it: the start does not wait for it.
    {"a pipe in place of the level file", [](const TempDir& d) { ASSERT_EQ(mkfifo(d.at("lvl.TXT").c_str(), 0600), 0); },
     "Can't find file, din loof"},
    {"51 columns",
     [](const TempDir& d) {
         d.write("lvl.TXT",
                 leveltext(std::string(51, '#') + "|#A" + std::string(48, ' ') + "#|" + std::string(51, '#')));
     },
     "Level may not be larger than 50x50."},
    {"51 rows",
     [](const TempDir& d) {
         std::string rows = "###|#A#";
         for (int y = 2; y < 51; ++y) rows += "|###";
         d.write("lvl.TXT", leveltext(rows));
     },
     "Level may not be larger than 50x50."},
    {"an empty answer file",
     [](const TempDir& d) {
         d.write("lvl.TXT", leveltext(corridor));
         d.write("lvl.AWR", "");
     },
     "Damaged answer file"},
    {"an answer file written for a larger level",
     [](const TempDir& d) {
         d.write("lvl.TXT", leveltext(corridor));
         d.write("lvl.AWR", std::string(1, '\x80') + std::string(8191 + 170, '\0'));
     },
     "Damaged answer file"},
    {"an answer file cut short",
     [](const TempDir& d) {
         d.write("lvl.TXT", leveltext(corridor));
         d.write("lvl.AWR", shortanswers());
     },
     "Damaged answer file"},
    {"an answer file with a link to an unused slot",
     [](const TempDir& d) {
         d.write("lvl.TXT", leveltext(corridor));
         d.write("lvl.AWR", danglinglink());
     },
     "Damaged answer file"},
};

TEST(WaysOut, FatalStopsAtStartUpSayWhyAndTouchNothing)
{
    for (const StopCase& c : startstops) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.prepare(dir);
        std::string before = dir.exists("lvl.AWR") ? dir.read("lvl.AWR") : "<none>";
        // Enter and more keys after the message: the stop reads one byte and ends.
        auto r = runtessex(dir, "lvl\n" + Enter + Down + Escape);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, greeting + bailouttext(c.message));
        EXPECT_EQ(dir.exists("lvl.AWR") ? dir.read("lvl.AWR") : "<none>", before);
    }
}

TEST(WaysOut, AnAnswerFileThatCannotBeWrittenStopsTheSave)
{
    TempDir dir;
    dir.write("lvl.TXT", leveltext(corridor));
    std::filesystem::create_directory(dir.path() / "lvl.AWR");
    auto r = runtessex(dir, "lvl\n" + Down + Right + Enter + Right + Enter);
    EXPECT_EQ(r.status, 1);
    // The last key step wrote the label in 15, so the message needs no colour.
    std::string stop = "(C2) " + cup(5, 3) + "\n\nCan't save\n\nbring forth ye debugger!!";
    ASSERT_GE(r.out.size(), stop.size());
    EXPECT_EQ(r.out.substr(r.out.size() - stop.size()), stop);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "lvl.AWR"));
}

TEST(WaysOut, AnEmptyNameUsesTheBareExtensions)
{
    TempDir dir;
    dir.write(".TXT", leveltext(corridor));
    auto r = runtessex(dir, "\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read(".AWR").size(), 8192u + 156u);
}

// Output that takes nothing (a full disk) fails the run at its end: every
// key is acted on and the graph saved as ever.
TEST(WaysOut, OutputThatCannotBeWrittenFailsTheRunAfterTheSave)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    dir.write("one.TXT", leveltext(corridor));
    RunResult r = runprogram({"/bin/sh", "-c", "exec \"$0\" one > /dev/full", TESSEX_PATH},
                             {.cwd = dir.path(), .input = Down + Right + Enter + Right + Enter});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tessex: cannot write standard output: No space left on device\n");
    ASSERT_TRUE(dir.exists("one.AWR"));
    EXPECT_EQ(AnswerImage(dir.read("one.AWR"), 5, 3).records(), 2);
}

using namespace std::chrono_literals;

bool samemode(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// How a terminal run with one move recorded and a second one pending ends.
struct TerminalEnd {
    const char* what;
    int signal;        // sent to the run, or 0; -1 closes the terminal
    std::string keys;  // typed, when no signal is sent
    bool answerdir;    // the answer file's name taken by a directory
    int status;
    std::string last;  // the last thing written before the terminal is left
};

const std::string leaveterminal = "\x1b[0m\x1b[25;1H\r\n";
// The pending move taken back: position 1 again, the cursor label on D2.
const std::string takenback = "Position in mem: " + sgr(15) + "#1" + cup(50, 25) + "(D2) " + cup(6, 3);

const TerminalEnd terminalends[] = {
    {"SIGTERM saves as Escape would", SIGTERM, "", false, 0, takenback},
    {"SIGHUP saves as Escape would", SIGHUP, "", false, 0, takenback},
    {"Escape twice saves", 0, "\x1b\x1b", false, 0, takenback},
    {"a closed terminal saves as Escape would", -1, "", false, 0, ""},
    // The stop waits for Enter with the terminal in its own mode again.
    {"a save that fails stops after Enter", 0, "\x1b\x1b\r", true, 1,
     takenback + "\r\n\r\nCan't save\r\n\r\nbring forth ye debugger!!\r\n"},
};

TEST(WaysOut, EveryEndOnATerminalGivesItBackAsItWas)
{
    for (const TerminalEnd& c : terminalends) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("one.TXT", leveltext(corridor));
        if (c.answerdir) std::filesystem::create_directory(dir.path() / "one.AWR");
        TerminalRun run;
        if (!run.opened()) GTEST_SKIP() << "no pseudo-terminal";
        run.start({TESSEX_PATH}, {.cwd = dir.path()});
        ASSERT_TRUE(run.shows("analyze: ")) << run.output;
        run.type("one\r");
        ASSERT_TRUE(run.shows("(A1) ")) << run.output;
        // Keys as the terminal sends them: one move recorded, then a second
        // one pushed and not dropped.
        run.type("\x1b[B\x1b[C\r\x1b[C\r");
        ASSERT_TRUE(run.shows("#1" + cup(50, 25) + "(C2) ")) << run.output;
        run.type("\r\x1b[C");
        ASSERT_TRUE(run.shows("(D2) ")) << run.output;
        std::size_t pending = run.output.size();

        if (c.signal == -1) {
            run.hangup();
            EXPECT_EQ(run.finish(), c.status);
            EXPECT_EQ(AnswerImage(dir.read("one.AWR"), 5, 3).records(), 2);
            continue;
        }
        if (c.signal != 0) {
            run.sendsignal(c.signal);
        } else {
            // Apart, so that each ESC is the escape key alone.
            for (char k : c.keys) {
                run.type(std::string(1, k));
                std::this_thread::sleep_for(200ms);
            }
        }
        EXPECT_EQ(run.finish(), c.status);
        std::string end = run.output.substr(pending);
        std::string want = c.last + leaveterminal;
        ASSERT_GE(end.size(), want.size()) << end;
        EXPECT_EQ(end.substr(end.size() - want.size()), want);
        if (c.answerdir) {
            EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "one.AWR"));
        } else {
            EXPECT_EQ(AnswerImage(dir.read("one.AWR"), 5, 3).records(), 2);
        }
        EXPECT_TRUE(samemode(run.mode(), run.found));
    }
}

}  // namespace
}  // namespace tess::testing
