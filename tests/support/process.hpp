// Programs started by the tests. runprogram runs one to its end: its
// standard input given whole, its output and its exit status taken back.
// A Child is a program the test talks to while it runs, through pipes; a
// TerminalRun one that runs on a pseudo-terminal of its own. All three
// start the program the same way: the signal state a shell gives, the
// environment, the user and the directory of the options, nothing of the
// test's open files but the three standard ones.
#ifndef TESS_TESTS_SUPPORT_PROCESS_HPP
#define TESS_TESTS_SUPPORT_PROCESS_HPP

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tess::testing {

struct RunOptions {
    std::filesystem::path cwd{};          // where it runs; empty: where the test runs
    std::string input{};                  // its standard input, whole
    bool closedinput = false;             // no standard input at all, not even an empty one
    std::vector<std::string> setenv{};    // "NAME=value" added to the environment
    std::vector<std::string> unsetenv{};  // names taken out of it
    int uid = -1;                         // run as this user (and group) when >= 0
    long long filesizelimit = -1;         // when >= 0, no file it writes may grow past this many bytes
    // A run of runprogram that takes longer has hung and is killed. 0s sets
    // no limit.
    std::chrono::seconds timeout{120};
    // (TerminalRun) standard error on the terminal too, not the test's own.
    bool errorterminal = false;
    // (TerminalRun) standard input a pipe that feed fills, not the terminal,
    // which stays the program's output and controlling terminal.
    bool pipedinput = false;
};

// How a program ended. A start that failed in the child ends with 125
// (the user or the file size limit could not be taken), 126 (no such
// directory) or 127 (no such program).
struct RunResult {
    int status = -1;        // the exit code, 128 + the signal that ended it, -1 when it did not start
    bool timedout = false;  // stopped because its time was up
    std::string out;        // its standard output
    std::string err;        // its standard error
    long peakkib = -1;      // (runprogram) the most memory it held resident at once, in KiB; -1 unknown
};

// Runs argv[0] (a path, or a name looked up on the PATH) with the other
// arguments to its end. Its standard input, output and error are unlinked
// temporary files: an input of any length is read the same in every run,
// and nothing waits for a pipe.
RunResult runprogram(const std::vector<std::string>& argv, const RunOptions& options = {});

// A started program with pipes on its standard input, output and error.
// options.input is sent first; the timeout of the options does not apply,
// every wait takes its own. The destructor stops the program if it still
// runs, so that no test leaves one behind.
class Child {
public:
    Child(const std::vector<std::string>& argv, const RunOptions& options);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }

    // More standard input; a short piece, which the pipe takes whole. A
    // program that has ended or closed its input does not get it.
    void send(std::string_view bytes);
    // The end of its standard input.
    void endinput();
    // The test reads no more of its standard output: its writes fail.
    void endoutput();

    // True while the program has not ended; does not wait.
    bool running();
    // Sends the program a signal, as another process would.
    void sendsignal(int sig);

    // Reads output until it holds a line end or the time is up; the line
    // without its end, or "" when none came.
    std::string readline(std::chrono::milliseconds patience);
    // Reads output until what is unread of it holds want; false when the
    // time is up or the output ended first.
    bool shows(std::string_view want, std::chrono::milliseconds patience);
    // Ends the input and waits for the end, collecting the output; kills
    // the program when the time is up.
    RunResult wait(std::chrono::milliseconds patience);
    // The same with the input left open: the program ends by itself.
    RunResult waitopen(std::chrono::milliseconds patience);
    // Asks the program to end (SIGTERM), so that it can clean up after
    // itself, and waits for it; kills it when the time is up.
    RunResult terminate(std::chrono::milliseconds patience);

private:
    // Reads what comes within the time; false once both pipes have ended.
    bool pump(std::chrono::milliseconds patience);
    RunResult reap(std::chrono::milliseconds patience);

    pid_t pid_ = -1;
    int infd_ = -1;
    int outfd_ = -1;
    int errfd_ = -1;
    std::string out_;
    std::string err_;
    bool reaped_ = false;
    int status_ = 0;
};

// A program on a pseudo-terminal of columns x rows, which is its standard
// input and output and its controlling terminal; its standard error stays
// the test's. The test types on the terminal and reads what it shows.
class TerminalRun {
public:
    // How long any one wait lasts before the run counts as hung: long
    // enough for a loaded machine under the sanitizers.
    static constexpr std::chrono::seconds patience{60};

    explicit TerminalRun(unsigned short columns = 80, unsigned short rows = 25);
    ~TerminalRun();  // kills the program if it still runs
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    bool opened() const { return master_ >= 0; }

    // The terminal's settings now, and settings given before the start.
    termios mode() const;
    void setmode(const termios& t);

    // Starts the program; `found` keeps the settings it finds.
    void start(const std::vector<std::string>& argv, const RunOptions& options = {});

    void type(std::string_view keys);
    // Standard input, when it is a pipe (options.pipedinput).
    void feed(std::string_view bytes);
    void sendsignal(int sig);
    // The terminal goes away, as when its window is closed.
    void hangup();

    // Reads until the output holds want (true) or the patience is gone.
    bool shows(std::string_view want);
    // The exit code or 128 + the signal that ended the program, -1 when it
    // had to be killed; the output is read to its end on the way.
    int finish();

    termios found{};
    std::string output;

private:
    int master_ = -1;
    int slave_ = -1;
    int feed_ = -1;
    pid_t pid_ = -1;
};

}  // namespace tess::testing

#endif
