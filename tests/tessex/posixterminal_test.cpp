// The real terminal layer, run in terminalhelper: on a pseudo-terminal the
// keys come raw and unechoed and the terminal mode is given back at every
// way out (quit, bailout, the stop signals); through pipes a whole run is
// scripted from one stream and a closed output ends it as a stop signal
// does, failed.
#include <gtest/gtest.h>

#include <termios.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/process.hpp"

namespace tess::testing {
namespace {

using namespace std::chrono_literals;

const std::string helperpath = TERMINALHELPER_PATH;
constexpr std::string_view leaveterminal = "\x1b[0m\x1b[25;1H\r\n";

std::string describe(const termios& t)
{
    std::string s;
    char part[64];
    std::snprintf(part, sizeof part, "iflag %x oflag %x cflag %x lflag %x cc", t.c_iflag, t.c_oflag, t.c_cflag,
                  t.c_lflag);
    s += part;
    for (cc_t c : t.c_cc) {
        std::snprintf(part, sizeof part, " %d", c);
        s += part;
    }
    return s;
}

// Starts terminalhelper on the terminal, first put in a mode no program
// would reset it to.
void starthelper(TerminalRun& run)
{
    termios t = run.mode();
    t.c_iflag |= IXANY;
    t.c_cc[VERASE] = 8;
    t.c_cc[VMIN] = 3;
    t.c_cc[VTIME] = 2;
    run.setmode(t);
    run.start({helperpath});
}

TEST(PosixTerminal, KeysComeRawAndTheModeIsRestoredAtQuit)
{
    TerminalRun run;
    if (!run.opened()) GTEST_SKIP() << "no pseudo-terminal available";
    starthelper(run);
    ASSERT_TRUE(run.shows("ready")) << run.output;

    // "ready" was flushed by the first key wait, after raw mode went on.
    termios raw = run.mode();
    EXPECT_FALSE(raw.c_lflag & ECHO);
    EXPECT_FALSE(raw.c_lflag & ICANON);
    EXPECT_FALSE(raw.c_lflag & ISIG);
    EXPECT_FALSE(raw.c_iflag & ICRNL);
    EXPECT_FALSE(raw.c_iflag & IXON);
    EXPECT_TRUE(raw.c_oflag & OPOST);
    EXPECT_EQ(raw.c_cc[VMIN], 1);

    std::string expected = "ready";
    struct Step {
        std::string_view keys;
        std::string_view codes;
    };
    const Step steps[] = {
        {"\x1b[A", "[328]"},      // Up
        {"\x1b[20;2~", "[348]"},  // Shift+F9
        {"\x1b", "[27]"},         // Escape alone: nothing follows in time
        {"[A", "[91][65]"},       // so these are ordinary keys
        {"\x1bx", "[27][120]"},   // Escape, then x in the same burst
        {"\x7f", "[8]"},          // Backspace
        {"\r", "[13]"},           // Enter, untranslated
        {"\x03", "[3]"},          // Ctrl-C raises no signal
        {"\xe0H", "[328]"},       // a DOS prefix from the keyboard
    };
    for (const Step& s : steps) {
        run.type(s.keys);
        expected += s.codes;
        ASSERT_TRUE(run.shows(expected)) << run.output;
    }

    run.type("q");
    expected += "[113]";
    expected += leaveterminal;
    ASSERT_TRUE(run.shows(expected)) << run.output;
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(run.output, expected);
    EXPECT_EQ(describe(run.mode()), describe(run.found));
}

TEST(PosixTerminal, BailoutRestoresTheModeBeforeWaitingForEnter)
{
    TerminalRun run;
    if (!run.opened()) GTEST_SKIP() << "no pseudo-terminal available";
    starthelper(run);
    ASSERT_TRUE(run.shows("ready")) << run.output;

    run.type("b");
    std::string expected = "ready[98]\x1b[0;37;1;40m\r\n\r\nstopped by key\r\n\r\nbring forth ye debugger!!";
    ASSERT_TRUE(run.shows(expected)) << run.output;
    EXPECT_EQ(describe(run.mode()), describe(run.found));

    run.type("\n");  // echoed again: the terminal is back in its own mode
    expected += "\r\n";
    expected += leaveterminal;
    ASSERT_TRUE(run.shows(expected)) << run.output;
    EXPECT_EQ(run.finish(), 1);
    EXPECT_EQ(run.output, expected);
    EXPECT_EQ(describe(run.mode()), describe(run.found));
}

TEST(PosixTerminal, StopSignalsEndTheInputAndRestoreTheMode)
{
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        TerminalRun run;
        if (!run.opened()) GTEST_SKIP() << "no pseudo-terminal available";
        starthelper(run);
        ASSERT_TRUE(run.shows("ready")) << run.output;

        run.sendsignal(sig);
        // Escape from then on; the helper ends after five of them.
        std::string expected = "ready[27][27][27][27][27]";
        expected += leaveterminal;
        ASSERT_TRUE(run.shows(expected)) << run.output;
        EXPECT_EQ(run.finish(), 0);
        EXPECT_EQ(run.output, expected);
        EXPECT_EQ(describe(run.mode()), describe(run.found));
    }
}

enum class Closed { none, input, output };

// terminalhelper with pipes as standard input and output, or one of them
// closed; the input comes in chunks a little apart.
testing::RunResult runpiped(const char* mode, const std::vector<std::string_view>& chunks, Closed closed = Closed::none)
{
    Child helper({helperpath, mode}, RunOptions{.closedinput = closed == Closed::input});
    if (closed == Closed::output) helper.endoutput();
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(200ms);
        helper.send(chunks[i]);
    }
    return helper.wait(TerminalRun::patience);
}

TEST(PosixTerminal, ScriptedRunReadsNameAndKeysFromOneStream)
{
    auto r = runpiped("line", {"abcdefghijkl\n\xe0H\x1b[20;2~"});
    EXPECT_EQ(r.status, 0);
    // Nothing is added to the output when it is not a terminal.
    EXPECT_EQ(r.out, "name=abcdefghi;ready[106][107][108][10][328][348][27][27][27][27][27]");
}

TEST(PosixTerminal, PipedEscapeWaitsForTheRestOfTheSequence)
{
    auto r = runpiped("keys", {"\x1b", "[A"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "ready[328][27][27][27][27][27]");
}

TEST(PosixTerminal, PipedBailoutReadsOneByteAndEndsWithCodeOne)
{
    auto r = runpiped("keys", {"b"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "ready[98]\x1b[0;37;1;40m\n\nstopped by key\n\nbring forth ye debugger!!");
}

TEST(PosixTerminal, EmptyInputIsEscapeForever)
{
    auto r = runpiped("keys", {});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "ready[27][27][27][27][27]");
}

// The first flush meets the closed pipe: SIGPIPE ends the input, as a stop
// signal does, and the run ends by its own quit, failed, with the reason.
TEST(PosixTerminal, ClosedOutputEndsTheInputAndFailsTheRun)
{
    auto r = runpiped("keys", {"q"}, Closed::output);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tessex: cannot write standard output: Broken pipe\n");
}

TEST(PosixTerminal, ClosedInputIsTheEndOfInput)
{
    auto r = runpiped("line", {}, Closed::input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "name=;ready[27][27][27][27][27]");
}

}  // namespace
}  // namespace tess::testing
