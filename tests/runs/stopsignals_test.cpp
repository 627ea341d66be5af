// The stop signals on a real terminal: every signal whose default action
// would end tessex without a fault of its own ends the session as the
// escape key would instead, with the keys from the terminal and from a
// pipe: the pending move dropped, the graph saved, exit status 0 and the
// terminal as it was found. A reader of the output that goes away (SIGPIPE)
// stops the run the same way, failed. One ignored at the start stays
// ignored. The fault signals end the run at once, with nothing saved.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

const std::string corridor = "#####|#A  #|#####";

struct Stop {
    std::string name;
    int signal;
    // The key that raises it on a terminal in its own mode; "" for none.
    std::string key;
};

std::vector<Stop> stops()
{
    std::vector<Stop> v{
        {"SIGINT", SIGINT, "\x03"},    // Ctrl-C
        {"SIGQUIT", SIGQUIT, "\x1c"},  // Ctrl-backslash
        {"SIGHUP", SIGHUP, ""},       {"SIGTERM", SIGTERM, ""}, {"SIGUSR1", SIGUSR1, ""},
        {"SIGUSR2", SIGUSR2, ""},     {"SIGALRM", SIGALRM, ""}, {"SIGPIPE", SIGPIPE, ""},
        {"SIGVTALRM", SIGVTALRM, ""}, {"SIGPROF", SIGPROF, ""}, {"SIGXCPU", SIGXCPU, ""},
        {"SIGPWR", SIGPWR, ""},       {"SIGIO", SIGIO, ""},     {"SIGSTKFLT", SIGSTKFLT, ""},
    };
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        v.push_back({"SIGRTMIN+" + std::to_string(sig - SIGRTMIN), sig, ""});
    return v;
}

bool samemode(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

const std::string leaveterminal = "\x1b[0m\x1b[25;1H\r\n";
// The pending move taken back: position 1 again, the cursor label on D2.
const std::string takenback = "Position in mem: " + sgr(15) + "#1" + cup(50, 25) + "(D2) " + cup(6, 3);

// A session in tessex on a terminal, its keys typed there or fed through a
// pipe: one move recorded, then a second one pushed and not dropped, when
// the stop comes. On a terminal in raw mode the stop's key is first an
// ordinary key that does nothing.
void stopsession(const Stop& s, bool piped)
{
    SCOPED_TRACE(s.name);
    TempDir dir;
    dir.write("one.TXT", leveltext(corridor));
    TerminalRun run;
    ASSERT_TRUE(run.opened());
    run.start({TESSEX_PATH, "one"}, {.cwd = dir.path(), .pipedinput = piped});
    ASSERT_TRUE(run.shows("(A1) ")) << run.output;
    // The pipe carries the keys as DOS codes, the terminal as it sends them.
    if (piped) {
        run.feed(Down + Right + Enter + Right + Enter);
    } else {
        run.type("\x1b[B\x1b[C\r\x1b[C\r");
    }
    ASSERT_TRUE(run.shows("#1" + cup(50, 25) + "(C2) ")) << run.output;
    if (piped) {
        run.feed(Enter + Right);
    } else {
        run.type("\r\x1b[C");
    }
    ASSERT_TRUE(run.shows("(D2) " + cup(6, 3))) << run.output;
    std::size_t pending = run.output.size();

    if (!piped && !s.key.empty()) {
        // Read as a key, which only puts the cursor back on its cell.
        run.type(s.key);
        ASSERT_TRUE(run.shows("(D2) " + cup(6, 3) + cup(6, 3))) << run.output;
    }
    if (piped && !s.key.empty()) {
        run.type(s.key);
    } else {
        run.sendsignal(s.signal);
    }
    EXPECT_EQ(run.finish(), 0);
    std::string end = run.output.substr(pending);
    std::string want = takenback + leaveterminal;
    ASSERT_GE(end.size(), want.size()) << end;
    EXPECT_EQ(end.substr(end.size() - want.size()), want);
    ASSERT_TRUE(dir.exists("one.AWR"));
    EXPECT_EQ(AnswerImage(dir.read("one.AWR"), 5, 3).records(), 2);
    EXPECT_TRUE(samemode(run.mode(), run.found));
}

TEST(StopSignals, SaveAsEscapeWouldWithTheKeysFromTheTerminal)
{
    if (!TerminalRun().opened()) GTEST_SKIP() << "no pseudo-terminal";
    for (const Stop& s : stops()) stopsession(s, false);
}

TEST(StopSignals, SaveAsEscapeWouldWithTheKeysFromAPipe)
{
    if (!TerminalRun().opened()) GTEST_SKIP() << "no pseudo-terminal";
    for (const Stop& s : stops()) stopsession(s, true);
}

using namespace std::chrono_literals;

// Output to a pipe whose reader has gone: the next flush raises SIGPIPE,
// which stops the run as the other stop signals do; then, since the screen
// could not be delivered, the run fails and says why.
TEST(StopSignals, AReaderOfTheOutputThatGoesAwayStopsTheRunWhichFails)
{
    TempDir dir;
    dir.write("one.TXT", leveltext(corridor));
    Child run({TESSEX_PATH, "one"}, {.cwd = dir.path(), .input = Down + Right + Enter + Right + Enter + Enter + Right});
    ASSERT_TRUE(run.shows("(D2) ", TerminalRun::patience));
    run.endoutput();
    // Pushed on against the wall: the bell goes nowhere.
    run.send(Right);
    RunResult r = run.waitopen(TerminalRun::patience);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tessex: cannot write standard output: Broken pipe\n");
    ASSERT_TRUE(dir.exists("one.AWR"));
    EXPECT_EQ(AnswerImage(dir.read("one.AWR"), 5, 3).records(), 2);
}

// A stop signal that was ignored when the run started (nohup, a shell's
// job in the background) would not have ended it, and is left ignored: the
// keys after it are acted on, and the run ends as usual.
TEST(StopSignals, OneIgnoredAtTheStartStaysIgnored)
{
    const std::pair<const char*, int> ignored[] = {{"HUP", SIGHUP}, {"INT", SIGINT}};
    for (const auto& [name, sig] : ignored) {
        SCOPED_TRACE(name);
        TempDir dir;
        dir.write("one.TXT", leveltext(corridor));
        Child run({"/bin/sh", "-c", std::string("trap '' ") + name + "; exec \"$0\" one", TESSEX_PATH},
                  {.cwd = dir.path(), .input = Down + Right + Enter + Right + Enter});
        ASSERT_TRUE(run.shows("#1" + cup(50, 25) + "(C2) ", TerminalRun::patience));
        run.sendsignal(sig);
        run.send(Enter + Right + Enter);
        EXPECT_TRUE(run.shows("Position in mem: " + sgr(15) + "#2", TerminalRun::patience));
        RunResult r = run.wait(TerminalRun::patience);
        EXPECT_EQ(r.status, 0);
        ASSERT_TRUE(dir.exists("one.AWR"));
        EXPECT_EQ(AnswerImage(dir.read("one.AWR"), 5, 3).records(), 3);
    }
}

// Nothing is saved from a state that may be corrupt: a fault signal ends
// the run by itself. (SIGSEGV, SIGBUS and SIGFPE are left out: a sanitizer
// would report them in its own way.)
TEST(StopSignals, AFaultSignalEndsTheRunWithNothingSaved)
{
    // No core files for the test's runs.
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &before), 0);
    struct rlimit nocore = before;
    nocore.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &nocore), 0);
    for (int sig : {SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
        SCOPED_TRACE(sig);
        TempDir dir;
        dir.write("one.TXT", leveltext(corridor));
        Child run({TESSEX_PATH, "one"}, {.cwd = dir.path(), .input = Down + Right + Enter + Right + Enter});
        EXPECT_TRUE(run.shows("#1" + cup(50, 25) + "(C2) ", TerminalRun::patience));
        run.sendsignal(sig);
        RunResult r = run.waitopen(TerminalRun::patience);
        EXPECT_EQ(r.status, 128 + sig);
        EXPECT_FALSE(dir.exists("one.AWR"));
    }
    ::setrlimit(RLIMIT_CORE, &before);
}

}  // namespace
}  // namespace tess::testing
