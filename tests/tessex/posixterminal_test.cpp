// The real terminal layer, run in terminalhelper: on a pseudo-terminal the
// keys come raw and unechoed and the terminal mode is given back at every
// way out (quit, bailout, SIGTERM, SIGHUP); through pipes a whole run is
// scripted from one stream and a closed output does not kill the run.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace tess {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const char* const helperpath = TESS_TERMINALHELPER;
// Long enough for a loaded machine under the sanitizers; a run that takes
// longer has hung and is killed.
constexpr auto patience = 20s;
constexpr std::string_view leaveterminal = "\x1b[0m\x1b[25;1H\r\n";

// Reads fd into out until out contains want, the fd ends or time runs out.
bool readuntil(int fd, std::string& out, std::string_view want)
{
    auto deadline = Clock::now() + patience;
    while (out.find(want) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        char buf[512];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

// Reads fd until it ends (or time runs out).
std::string readall(int fd)
{
    std::string out;
    readuntil(fd, out, std::string_view("\0never\0", 7));
    return out;
}

// The child's exit code, 128 + the signal that ended it, or -1 when it had
// to be killed.
int waitexit(pid_t pid)
{
    auto deadline = Clock::now() + patience;
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0 && errno != EINTR)
            return -1;
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(5ms);
    }
}

// Gives /dev/null to closed standard descriptors of the test itself (it may
// run without standard input), so that no pipe or pseudo-terminal gets one
// of their numbers.
void fillstandardfds()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1)
            open("/dev/null", O_RDWR);
    }
}

// In the child between fork and exec: the signal state a shell would give.
void plainsignals()
{
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

std::string describe(const termios& t)
{
    std::string s;
    char part[64];
    std::snprintf(part, sizeof part, "iflag %x oflag %x cflag %x lflag %x cc", t.c_iflag,
                  t.c_oflag, t.c_cflag, t.c_lflag);
    s += part;
    for (cc_t c : t.c_cc) {
        std::snprintf(part, sizeof part, " %d", c);
        s += part;
    }
    return s;
}

// terminalhelper with a pseudo-terminal as its standard input and output
// (and controlling terminal), in a mode no program would reset it to.
class PtyRun {
public:
    PtyRun()
    {
        fillstandardfds();
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
            master = slave = -1;
            return;
        }
        termios t{};
        tcgetattr(slave, &t);
        t.c_iflag |= IXANY;
        t.c_cc[VERASE] = 8;
        t.c_cc[VMIN] = 3;
        t.c_cc[VTIME] = 2;
        tcsetattr(slave, TCSANOW, &t);
        found = mode();
    }
    ~PtyRun()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0)
            close(master);
        if (slave >= 0)
            close(slave);
    }
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    bool opened() const { return master >= 0; }

    void start()
    {
        pid = fork();
        if (pid == 0) {
            plainsignals();
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, STDIN_FILENO);
            dup2(slave, STDOUT_FILENO);
            close(master);
            close(slave);
            execl(helperpath, helperpath, static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    void type(std::string_view keys)
    {
        ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    void sendsignal(int sig) { kill(pid, sig); }

    // Waits until the output so far is exactly expected (and maybe more).
    bool shows(std::string_view expected) { return readuntil(master, output, expected); }

    termios mode() const
    {
        termios t{};
        tcgetattr(slave, &t);
        return t;
    }

    int finish()
    {
        int code = waitexit(pid);
        pid = -1;
        return code;
    }

    termios found{};
    std::string output;

private:
    int master = -1;
    int slave = -1;
    pid_t pid = -1;
};

TEST(PosixTerminal, KeysComeRawAndTheModeIsRestoredAtQuit)
{
    PtyRun run;
    if (!run.opened())
        GTEST_SKIP() << "no pseudo-terminal available";
    run.start();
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
        {"\x1b[A", "[328]"},                // Up
        {"\x1b[20;2~", "[348]"},            // Shift+F9
        {"\x1b", "[27]"},                   // Escape alone: nothing follows in time
        {"[A", "[91][65]"},                 // so these are ordinary keys
        {"\x1bx", "[27][120]"},             // Escape, then x in the same burst
        {"\x7f", "[8]"},                    // Backspace
        {"\r", "[13]"},                     // Enter, untranslated
        {"\x03", "[3]"},                    // Ctrl-C raises no signal
        {"\xe0H", "[328]"},                 // a DOS prefix from the keyboard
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
    PtyRun run;
    if (!run.opened())
        GTEST_SKIP() << "no pseudo-terminal available";
    run.start();
    ASSERT_TRUE(run.shows("ready")) << run.output;

    run.type("b");
    std::string expected =
        "ready[98]\x1b[0;37;1;40m\r\n\r\nstopped by key\r\n\r\nbring forth ye debugger!!";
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
        PtyRun run;
        if (!run.opened())
            GTEST_SKIP() << "no pseudo-terminal available";
        run.start();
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

struct PipeRun {
    int code;
    std::string output;
};

enum class Closed { none, input, output };

// terminalhelper with pipes as standard input and output, or one of them
// closed; the input comes in chunks a little apart.
PipeRun runpiped(const char* mode, const std::vector<std::string_view>& chunks,
                 Closed closed = Closed::none)
{
    fillstandardfds();
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return {-1, "no pipes"};
    pid_t pid = fork();
    if (pid == 0) {
        plainsignals();
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        if (closed == Closed::input)
            close(STDIN_FILENO);
        execl(helperpath, helperpath, mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (closed == Closed::output)
        close(out[0]);

    // The helper may end before it has read everything.
    struct sigaction ignore{};
    struct sigaction before{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (i > 0)
            std::this_thread::sleep_for(200ms);
        if (write(in[1], chunks[i].data(), chunks[i].size()) < 0)
            break;
    }
    close(in[1]);
    sigaction(SIGPIPE, &before, nullptr);

    PipeRun r{0, ""};
    if (closed != Closed::output) {
        r.output = readall(out[0]);
        close(out[0]);
    }
    r.code = waitexit(pid);
    return r;
}

TEST(PosixTerminal, ScriptedRunReadsNameAndKeysFromOneStream)
{
    PipeRun r = runpiped("line", {"abcdefghijkl\n\xe0H\x1b[20;2~"});
    EXPECT_EQ(r.code, 0);
    // Nothing is added to the output when it is not a terminal.
    EXPECT_EQ(r.output,
              "name=abcdefghi;ready[106][107][108][10][328][348][27][27][27][27][27]");
}

TEST(PosixTerminal, PipedEscapeWaitsForTheRestOfTheSequence)
{
    PipeRun r = runpiped("keys", {"\x1b", "[A"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.output, "ready[328][27][27][27][27][27]");
}

TEST(PosixTerminal, PipedBailoutReadsOneByteAndEndsWithCodeOne)
{
    PipeRun r = runpiped("keys", {"b"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.output, "ready[98]\x1b[0;37;1;40m\n\nstopped by key\n\nbring forth ye debugger!!");
}

TEST(PosixTerminal, EmptyInputIsEscapeForever)
{
    PipeRun r = runpiped("keys", {});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.output, "ready[27][27][27][27][27]");
}

TEST(PosixTerminal, ClosedOutputDoesNotEndTheRun)
{
    PipeRun r = runpiped("keys", {"q"}, Closed::output);
    EXPECT_EQ(r.code, 0);
}

TEST(PosixTerminal, ClosedInputIsTheEndOfInput)
{
    PipeRun r = runpiped("line", {}, Closed::input);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.output, "name=;ready[27][27][27][27][27]");
}

}  // namespace
}  // namespace tess
