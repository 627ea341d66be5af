// The started programs of process.hpp.
#include "tests/support/process.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>

namespace tess::testing {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Never negative, since poll takes a negative time as no limit. Less than a millisecond is cut to
// 0 and counts as expired.
std::chrono::milliseconds left(Clock::time_point deadline)
{
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()), 0ms);
}

// Gives /dev/null to closed standard descriptors of the test itself (it may
// run without standard input), so that no pipe, file or terminal of a run
// takes one of their numbers.
void fillstandardfds()
{
    // Going upward matters: open returns the lowest free number, which is then fd itself.
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) == -1) ::open("/dev/null", O_RDWR);
}

// Everything the child needs, made before fork: after it the child only
// calls what is safe there.
struct Launch {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::vector<char*> argp;
    std::vector<char*> envp;
    std::string cwd;
    int uid = -1;
    long long filesizelimit = -1;
    bool closedinput = false;
};

Launch prepare(const std::vector<std::string>& argv, const RunOptions& options)
{
    Launch l;
    l.args = argv;
    isolateduserdata();
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const auto& u : options.unsetenv) drop = drop || u == name;
        for (const auto& s : options.setenv) drop = drop || s.substr(0, s.find('=')) == name;
        if (!drop) l.env.push_back(entry);
    }
    for (const auto& s : options.setenv) l.env.push_back(s);
    for (auto& a : l.args) l.argp.push_back(a.data());
    l.argp.push_back(nullptr);
    for (auto& e : l.env) l.envp.push_back(e.data());
    l.envp.push_back(nullptr);
    l.cwd = options.cwd.string();
    l.uid = options.uid;
    l.filesizelimit = options.filesizelimit;
    l.closedinput = options.closedinput;
    return l;
}

// The descriptors that become the program's standard ones (-1 keeps the
// test's), and the terminal that becomes its controlling one (-1 for none).
struct Streams {
    int in = -1;
    int out = -1;
    int err = -1;
    int terminal = -1;
};

// Forks and starts the program in the child; the child's pid, or -1.
pid_t launch(const Launch& l, const Streams& s)
{
    if (l.argp.size() < 2) return -1;
    const pid_t pid = ::fork();
    if (pid != 0) return pid;

    // The signal state a shell gives a program it starts: every signal at
    // its default (SIGKILL and SIGSTOP refuse the call), none blocked.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &plain, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (s.terminal >= 0) {
        ::setsid();
        ::ioctl(s.terminal, TIOCSCTTY, 0);
    }
    if (s.in >= 0) ::dup2(s.in, 0);
    if (s.out >= 0) ::dup2(s.out, 1);
    if (s.err >= 0) ::dup2(s.err, 2);
    if (l.closedinput) ::close(0);
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    if (l.uid >= 0) {
        const auto id = static_cast<uid_t>(l.uid);
        if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) ::_exit(125);
    }
    if (l.filesizelimit >= 0) {
        const auto bound = static_cast<rlim_t>(l.filesizelimit);
        const struct rlimit limit {
            bound, bound
        };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
    }
    if (!l.cwd.empty() && ::chdir(l.cwd.c_str()) != 0) ::_exit(126);
    if (l.args[0].find('/') != std::string::npos)
        ::execve(l.argp[0], l.argp.data(), l.envp.data());
    else
        ::execvpe(l.argp[0], l.argp.data(), l.envp.data());
    ::_exit(127);
}

// The shell's convention: an exit code as it is, a signal as 128 plus its number, so SIGKILL (9)
// gives 137.
int decoded(int status)
{
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

bool writeall(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // write may take only a part; the loop goes on with the rest.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// writeall to a pipe whose program may have ended before it read
// everything: the test is not stopped by SIGPIPE, the write fails.
bool writetoprogram(int fd, std::string_view bytes)
{
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &before);
    const bool ok = writeall(fd, bytes);
    ::sigaction(SIGPIPE, &before, nullptr);
    return ok;
}

// The whole content of a temporary file that a run wrote.
std::string readback(std::FILE* file)
{
    std::string bytes;
    // The child's descriptors share their file offset with this one, which stands where the
    // program stopped writing, so it has to go back to the start.
    const int fd = ::fileno(file);
    ::lseek(fd, 0, SEEK_SET);
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

// Waits until the program has ended or the time is up (0s: for ever);
// false, with the program killed, when the time was up. Not an alarm in the
// program: one that catches SIGALRM to end in its own way would take it.
bool endswithin(pid_t pid, std::chrono::seconds timeout)
{
    if (timeout.count() <= 0) return true;
    // The system call itself: glibc 2.36 declares its wrapper for C alone.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return true;
    const auto deadline = Clock::now() + timeout;
    pollfd p{fd, POLLIN, 0};
    int ready;
    while ((ready = ::poll(&p, 1, static_cast<int>(left(deadline).count()))) < 0 && errno == EINTR) {
    }
    ::close(fd);
    if (ready != 0) return true;
    ::kill(pid, SIGKILL);
    return false;
}

// Reads once from fd onto out; false when it has ended.
bool readinto(int fd, std::string& out)
{
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // An interrupted or momentarily empty read leaves the stream open; any other error counts as
    // its end.
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    out.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// Reads what fd has within the time onto out; false when it has ended.
bool readsome(int fd, std::string& out, std::chrono::milliseconds patience)
{
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(patience.count()));
    if (r < 0) return errno == EINTR;
    // A timeout returns true as well, so callers tell from the size of out whether anything came.
    return r == 0 || readinto(fd, out);
}

}  // namespace

RunResult runprogram(const std::vector<std::string>& argv, const RunOptions& options)
{
    fillstandardfds();
    RunResult result;
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    if (in == nullptr || out == nullptr || err == nullptr || !writeall(::fileno(in), options.input)) {
        ADD_FAILURE() << "no temporary files for " << argv.front();
    } else {
        ::lseek(::fileno(in), 0, SEEK_SET);
        const Launch l = prepare(argv, options);
        const pid_t pid = launch(l, {::fileno(in), ::fileno(out), ::fileno(err)});
        int status = 0;
        if (pid < 0) {
            ADD_FAILURE() << "cannot start " << argv.front();
        } else {
            result.timedout = !endswithin(pid, options.timeout);
            struct rusage usage {};
            pid_t ended = -1;
            while ((ended = ::wait4(pid, &status, 0, &usage)) < 0 && errno == EINTR) {
            }
            if (ended == pid) result.peakkib = usage.ru_maxrss;
            result.status = decoded(status);
            result.out = readback(out);
            result.err = readback(err);
        }
    }
    for (std::FILE* f : {in, out, err})
        if (f != nullptr) std::fclose(f);
    return result;
}

Child::Child(const std::vector<std::string>& argv, const RunOptions& options)
{
    fillstandardfds();
    int in[2];
    int out[2];
    int err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) {
        ADD_FAILURE() << "no pipes for " << argv.front();
        return;
    }
    pid_ = launch(prepare(argv, options), {in[0], out[1], err[1]});
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    infd_ = in[1];
    outfd_ = out[0];
    errfd_ = err[0];
    if (pid_ < 0) ADD_FAILURE() << "cannot start " << argv.front();
    if (options.closedinput) endinput();
    send(options.input);
}

Child::~Child()
{
    // A program left running gets the chance to clean up (an X server
    // removes its lock file) before it is killed.
    if (pid_ > 0 && !reaped_) terminate(2s);
    for (int fd : {infd_, outfd_, errfd_})
        if (fd >= 0) ::close(fd);
}

void Child::send(std::string_view bytes)
{
    if (infd_ < 0 || bytes.empty()) return;
    if (!writetoprogram(infd_, bytes)) endinput();
}

void Child::endinput()
{
    if (infd_ >= 0) ::close(infd_);
    // The -1 keeps later calls from closing a number that may by then belong to another file.
    infd_ = -1;
}

void Child::endoutput()
{
    if (outfd_ >= 0) ::close(outfd_);
    outfd_ = -1;
}

// Finding the program ended also reaps it; status_ is kept for wait, which then skips its own
// waitpid.
bool Child::running()
{
    if (pid_ <= 0 || reaped_) return false;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
}

void Child::sendsignal(int sig)
{
    if (pid_ > 0 && !reaped_) ::kill(pid_, sig);
}

// False only once both outputs have ended; a timeout returns true.
bool Child::pump(std::chrono::milliseconds patience)
{
    if (outfd_ < 0 && errfd_ < 0) return false;
    // poll skips entries with a negative descriptor, so an output already closed needs no special
    // case.
    pollfd fds[2] = {{outfd_, POLLIN, 0}, {errfd_, POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(patience.count())) <= 0) return true;
    for (int f = 0; f < 2; ++f) {
        // A hang-up is read too: remaining bytes come first, then the 0 that closes the
        // descriptor.
        if (fds[f].fd < 0 || (fds[f].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        int& fd = f == 0 ? outfd_ : errfd_;
        if (!readinto(fd, f == 0 ? out_ : err_)) {
            ::close(fd);
            fd = -1;
        }
    }
    return outfd_ >= 0 || errfd_ >= 0;
}

std::string Child::readline(std::chrono::milliseconds patience)
{
    const auto deadline = Clock::now() + patience;
    // Bytes after the newline stay in out_ for the next call: "a\nbc" returns "a" and leaves "bc".
    while (out_.find('\n') == std::string::npos && left(deadline) > 0ms)
        if (!pump(left(deadline))) break;
    const auto end = out_.find('\n');
    if (end == std::string::npos) return {};
    std::string line = out_.substr(0, end);
    out_.erase(0, end + 1);
    return line;
}

bool Child::shows(std::string_view want, std::chrono::milliseconds patience)
{
    const auto deadline = Clock::now() + patience;
    while (out_.find(want) == std::string::npos) {
        if (left(deadline) == 0ms || !pump(left(deadline))) return false;
    }
    return true;
}

RunResult Child::wait(std::chrono::milliseconds patience)
{
    endinput();
    return reap(patience);
}

RunResult Child::waitopen(std::chrono::milliseconds patience) { return reap(patience); }

RunResult Child::reap(std::chrono::milliseconds patience)
{
    RunResult result;
    if (pid_ <= 0) return result;
    const auto deadline = Clock::now() + patience;
    while (!reaped_) {
        if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
            reaped_ = true;
            break;
        }
        if (left(deadline) == 0ms) {
            result.timedout = true;
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
            reaped_ = true;
            break;
        }
        if (!pump(std::min(left(deadline), 50ms))) std::this_thread::sleep_for(10ms);
    }
    // What the program wrote before it ended; a pipe that something else
    // still holds open is not waited for long.
    const auto drained = Clock::now() + 1s;
    while (left(drained) > 0ms && pump(left(drained))) {
    }
    result.status = decoded(status_);
    result.out = out_;
    result.err = err_;
    return result;
}

// SIGTERM first; wait turns to SIGKILL when the patience runs out.
RunResult Child::terminate(std::chrono::milliseconds patience)
{
    if (pid_ > 0 && !reaped_) ::kill(pid_, SIGTERM);
    return wait(patience);
}

TerminalRun::TerminalRun(unsigned short columns, unsigned short rows)
{
    fillstandardfds();
    // O_NOCTTY keeps the terminal from becoming the test's own controlling one.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) return;
    char name[128];
    if (::grantpt(master_) == 0 && ::unlockpt(master_) == 0 && ::ptsname_r(master_, name, sizeof name) == 0)
        slave_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    winsize size{rows, columns, 0, 0};
    ::ioctl(slave_, TIOCSWINSZ, &size);
}

TerminalRun::~TerminalRun()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    hangup();
    if (feed_ >= 0) ::close(feed_);
}

termios TerminalRun::mode() const
{
    // Read through the test's own slave descriptor, so it also works after the program has ended.
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
}

void TerminalRun::setmode(const termios& t) { ::tcsetattr(slave_, TCSANOW, &t); }

void TerminalRun::start(const std::vector<std::string>& argv, const RunOptions& options)
{
    found = mode();
    int input = slave_;
    int pipefds[2] = {-1, -1};
    if (options.pipedinput) {
        if (::pipe(pipefds) != 0) {
            ADD_FAILURE() << "no pipe for " << argv.front();
            return;
        }
        input = pipefds[0];
        feed_ = pipefds[1];
    }
    pid_ = launch(prepare(argv, options), {input, slave_, options.errorterminal ? slave_ : -1, slave_});
    if (pipefds[0] >= 0) ::close(pipefds[0]);
    if (pid_ < 0) ADD_FAILURE() << "cannot start " << argv.front();
}

void TerminalRun::type(std::string_view keys) { ASSERT_TRUE(writeall(master_, keys)) << "the terminal took no keys"; }

void TerminalRun::feed(std::string_view bytes)
{
    ASSERT_TRUE(writetoprogram(feed_, bytes)) << "the pipe took no input";
}

void TerminalRun::sendsignal(int sig)
{
    if (pid_ > 0) ::kill(pid_, sig);
}

void TerminalRun::hangup()
{
    // Closing the master hangs the terminal up, and the kernel sends SIGHUP to the session on it.
    for (int* fd : {&master_, &slave_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

// Searches everything since the start, so text that appeared earlier counts at once.
bool TerminalRun::shows(std::string_view want)
{
    const auto deadline = Clock::now() + patience;
    while (output.find(want) == std::string::npos) {
        if (master_ < 0 || left(deadline) == 0ms) return false;
        if (!readsome(master_, output, left(deadline))) return false;
    }
    return true;
}

// Reads while it waits, since a full terminal buffer would block the program before its end.
int TerminalRun::finish()
{
    const auto deadline = Clock::now() + patience;
    int status = 0;
    bool ended = false;
    while (!ended) {
        ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
        if (!ended && left(deadline) == 0ms) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return -1;
        }
        if (master_ < 0) {
            std::this_thread::sleep_for(10ms);
            continue;
        }
        // The test holds the other side open, so that what the program
        // wrote stays readable after its end.
        std::size_t had;
        // Repeats while bytes arrive; after the end this empties what is left without waiting.
        do {
            had = output.size();
            readsome(master_, output, ended ? 0ms : 10ms);
        } while (output.size() > had);
    }
    pid_ = -1;
    return decoded(status);
}

}  // namespace tess::testing
