// The POSIX terminal: file descriptors 0 and 1, termios raw mode for the
// keys, the stop signals, the window's size and Ctrl-Z.
#include "tessex/posixterminal.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "commandline/standardoutput.hpp"
#include "files/stopsignals.hpp"

namespace tess {
namespace {

// The input mode found before raw mode went on. The signal handlers read
// these, so they are plain globals written only with the stop signals
// blocked.
termios foundmode{};
termios rawsettings{};
volatile std::sig_atomic_t rawison = 0;
// Set by a stop signal: from then on the input has ended.
volatile std::sig_atomic_t stoprequested = 0;
// Set by SIGWINCH: the window has a new size.
volatile std::sig_atomic_t windowflag = 0;
// Set by SIGCONT: the program was stopped and goes on; whoever stopped it
// may have changed the terminal's mode and screen.
volatile std::sig_atomic_t resumedflag = 0;

PosixTerminal* liveterminal = nullptr;
bool exithookset = false;
// The stop signals caught, and what each did before.
sigset_t caughtstops{};
std::array<struct sigaction, NSIG> oldstops{};
struct sigaction oldfilesize {};
struct sigaction oldwinch {};
struct sigaction oldcont {};

// The one function that gives the terminal back its input mode; every way
// out comes here. Safe inside a signal handler.
void restoreinput()
{
    if (rawison) {
        tcsetattr(STDIN_FILENO, TCSANOW, &foundmode);
        rawison = 0;
    }
}

void onstopsignal(int)
{
    int saved = errno;
    stoprequested = 1;
    restoreinput();
    errno = saved;
}

void onwindowsignal(int) { windowflag = 1; }

void oncontinue(int) { resumedflag = 1; }

void onexit()
{
    if (liveterminal != nullptr) liveterminal->flush();
    restoreinput();
}

// The signals that end a wait for input: the stop signals, a new window
// size and the resumption after a stop.
sigset_t waitsignals()
{
    sigset_t s = stopsignals();
    sigaddset(&s, SIGWINCH);
    sigaddset(&s, SIGCONT);
    return s;
}

// Keeps the signals of a wait out while the saved mode is changed or their
// flags are looked at.
class StopSignalsHeld {
public:
    StopSignalsHeld()
    {
        sigset_t s = waitsignals();
        sigprocmask(SIG_BLOCK, &s, &before);
    }
    ~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &before, nullptr); }
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

    const sigset_t* mask() const { return &before; }

private:
    sigset_t before;
};

// A closed standard descriptor is given /dev/null, so that no file the
// program opens later takes its number and receives the screen output.
void fillstandardfds()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int null = open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

}  // namespace

PosixTerminal::PosixTerminal()
{
    fillstandardfds();
    interminal = isatty(STDIN_FILENO) == 1;
    outterminal = isatty(STDOUT_FILENO) == 1;
    liveterminal = this;
    if (!exithookset) {
        std::atexit(onexit);
        exithookset = true;
    }

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // A file that may not grow (ulimit -f) fails the write, as a full disk
    // does, so that a failed save still keeps the graph.
    sigaction(SIGXFSZ, &ignore, &oldfilesize);

    // A stop signal that would end the run ends its input instead, so that
    // it ends as after the escape key; SIGPIPE among them, so that a reader
    // of the output that goes away stops the run as a closed terminal does.
    // One found ignored (nohup, a shell's job in the background) would not
    // end the run and stays ignored. No SA_RESTART: a wait for input must
    // come back to report the end of input.
    struct sigaction stop {};
    stop.sa_handler = onstopsignal;
    stop.sa_mask = stopsignals();
    stop.sa_flags = 0;
    sigemptyset(&caughtstops);
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sigismember(&stop.sa_mask, sig) != 1) continue;
        struct sigaction& found = oldstops[static_cast<std::size_t>(sig)];
        if (sigaction(sig, nullptr, &found) != 0 || found.sa_handler == SIG_IGN) continue;
        if (sigaction(sig, &stop, nullptr) == 0) sigaddset(&caughtstops, sig);
    }

    // Only flags; SA_RESTART keeps them from breaking other calls, while a
    // wait in ppoll still comes back for them.
    struct sigaction flag {};
    sigemptyset(&flag.sa_mask);
    flag.sa_flags = SA_RESTART;
    if (outterminal) {
        flag.sa_handler = onwindowsignal;
        sigaction(SIGWINCH, &flag, &oldwinch);
    }
    if (interminal) {
        flag.sa_handler = oncontinue;
        sigaction(SIGCONT, &flag, &oldcont);
    }
}

PosixTerminal::~PosixTerminal()
{
    flush();
    cookedmode();
    for (int sig = 1; sig < NSIG; ++sig)
        if (sigismember(&caughtstops, sig) == 1) sigaction(sig, &oldstops[static_cast<std::size_t>(sig)], nullptr);
    sigaction(SIGXFSZ, &oldfilesize, nullptr);
    if (outterminal) sigaction(SIGWINCH, &oldwinch, nullptr);
    if (interminal) sigaction(SIGCONT, &oldcont, nullptr);
    if (liveterminal == this) liveterminal = nullptr;
}

void PosixTerminal::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        if (outlen == outbuf.size()) flush();
        std::size_t n = std::min(bytes.size(), outbuf.size() - outlen);
        std::copy_n(bytes.data(), n, outbuf.data() + outlen);
        outlen += n;
        bytes.remove_prefix(n);
    }
}

void PosixTerminal::flush()
{
    std::size_t done = 0;
    while (done < outlen) {
        ssize_t n = ::write(STDOUT_FILENO, outbuf.data() + done, outlen - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{STDOUT_FILENO, POLLOUT, 0};
            if (poll(&p, 1, -1) < 0 && errno != EINTR) {
                noteoutputfailure(errno);
                break;
            }
        } else {
            // The output is gone (closed pipe, full disk, hung-up
            // terminal): what is left cannot be delivered, and the run goes
            // on without it. A closed pipe has also raised SIGPIPE.
            noteoutputfailure(n < 0 ? errno : EIO);
            break;
        }
    }
    outlen = 0;
}

PosixTerminal::Fill PosixTerminal::fillinput(int milliseconds, bool reportwindow)
{
    if (inputended) return Fill::ended;
    flush();
    for (;;) {
        int ready;
        int err;
        {
            // A signal is let in only while ppoll waits, so one that comes
            // just before the wait still ends it.
            StopSignalsHeld held;
            if (stoprequested) {
                inputended = true;
                return Fill::ended;
            }
            if (resumedflag) {
                // Raw mode again, in case the stop gave the terminal its
                // own mode back; the screen is drawn again at the next key.
                resumedflag = 0;
                if (rawison) tcsetattr(STDIN_FILENO, TCSANOW, &rawsettings);
                windowflag = 1;
            }
            if (reportwindow && windowflag) {
                windowflag = 0;
                return Fill::window;
            }
            pollfd p{STDIN_FILENO, POLLIN, 0};
            timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
            ready = ppoll(&p, 1, milliseconds < 0 ? nullptr : &wait, held.mask());
            err = errno;
        }
        if (ready < 0) {
            if (err == EINTR) continue;
            inputended = true;
            return Fill::ended;
        }
        if (ready == 0) return Fill::timedout;
        ssize_t n = ::read(STDIN_FILENO, inbuf.data(), inbuf.size());
        if (n > 0) {
            inpos = 0;
            inlen = static_cast<std::size_t>(n);
            return Fill::data;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        inputended = true;
        return Fill::ended;
    }
}

int PosixTerminal::readbyte()
{
    if (stoprequested) inputended = true;
    if (inputended) return endofinput;
    if (inpos == inlen && fillinput(-1, false) != Fill::data) return endofinput;
    return inbuf[inpos++];
}

int PosixTerminal::readbytewithin(int milliseconds)
{
    if (stoprequested) inputended = true;
    if (inputended) return endofinput;
    if (inpos == inlen) {
        Fill f = fillinput(std::max(milliseconds, 0), false);
        if (f != Fill::data) return f == Fill::timedout ? nobyte : endofinput;
    }
    return inbuf[inpos++];
}

int PosixTerminal::readkeybyte()
{
    if (stoprequested) inputended = true;
    if (inputended) return endofinput;
    if (inpos == inlen) {
        Fill f = fillinput(-1, true);
        if (f != Fill::data) return f == Fill::window ? windowchanged : endofinput;
    }
    return inbuf[inpos++];
}

bool PosixTerminal::windowsize(int& columns, int& rows) const
{
    winsize w{};
    if (!outterminal || ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) != 0 || w.ws_col == 0 || w.ws_row == 0) return false;
    columns = w.ws_col;
    rows = w.ws_row;
    return true;
}

bool PosixTerminal::inputisterminal() const { return interminal; }

bool PosixTerminal::outputisterminal() const { return outterminal; }

void PosixTerminal::rawmode()
{
    if (!interminal) return;
    StopSignalsHeld held;
    if (rawison || stoprequested) return;
    if (tcgetattr(STDIN_FILENO, &foundmode) != 0) return;
    termios raw = foundmode;
    // Keys arrive byte by byte, unechoed; Enter stays 13 and Ctrl-C,
    // Ctrl-Z, Ctrl-S and Ctrl-V are ordinary bytes. Output processing is
    // left alone, so a bare line feed still starts the next row.
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
        rawsettings = raw;
        rawison = 1;
    }
}

void PosixTerminal::cookedmode()
{
    StopSignalsHeld held;
    restoreinput();
}

bool PosixTerminal::suspend()
{
    if (!interminal) return false;
    if (outterminal) write(leavescreen);
    flush();
    cookedmode();
    // The whole process group stops, as the terminal's own Ctrl-Z would stop
    // it; where SIGTSTP is ignored (no job control), this goes on at once.
    kill(0, SIGTSTP);
    {
        // Resumed: the caller draws the screen again.
        StopSignalsHeld held;
        resumedflag = 0;
        windowflag = 0;
    }
    rawmode();
    return true;
}

void PosixTerminal::noteatexit(std::string_view line)
{
    notes.append(line);
    notes += '\n';
}

void PosixTerminal::noteoutputfailure(int error)
{
    if (outputerror == 0) outputerror = error;
}

int PosixTerminal::finish(int code)
{
    if (outterminal) write(leavescreen);
    flush();
    cookedmode();
    // A terminal that takes no more output was closed, which ends the run
    // as the escape key does; any other output that could not be written
    // fails the run.
    if (outputerror != 0 && !outterminal) {
        notes += outputproblem("tessex", outputerror);
        if (code == 0) code = 1;
    }
    for (std::size_t done = 0; done < notes.size();) {
        ssize_t n = ::write(STDERR_FILENO, notes.data() + done, notes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    notes.clear();
    return code;
}

}  // namespace tess
