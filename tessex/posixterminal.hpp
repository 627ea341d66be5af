// The explorer's terminal on standard input and output: termios raw mode
// for the keys, the stop signals, the window's size and Ctrl-Z.
#ifndef TESS_TESSEX_POSIXTERMINAL_HPP
#define TESS_TESSEX_POSIXTERMINAL_HPP

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "explorer/terminal.hpp"

namespace tess {

// Standard input and output. Only one may exist at a time: it catches the
// stop signals (files/stopsignals.hpp) that would end the run, after any of
// which reading reports the end of input; it catches SIGWINCH when output is
// a terminal and SIGCONT when input is one, ignores SIGXFSZ and restores the
// terminal at every way out. Output that could not be written, to anything
// but a terminal, is said on standard error at finish and fails the run.
class PosixTerminal final : public Terminal {
public:
    PosixTerminal();
    ~PosixTerminal() override;
    PosixTerminal(const PosixTerminal&) = delete;
    PosixTerminal& operator=(const PosixTerminal&) = delete;

    void write(std::string_view bytes) override;
    void flush() override;
    int readbyte() override;
    int readbytewithin(int milliseconds) override;
    int readkeybyte() override;
    bool windowsize(int& columns, int& rows) const override;
    bool inputisterminal() const override;
    bool outputisterminal() const override;
    void rawmode() override;
    void cookedmode() override;
    bool suspend() override;
    void noteatexit(std::string_view line) override;
    // The end of the run: flushes, gives the terminal back (leavescreen on a
    // terminal, the input mode), writes the notes to standard error and
    // returns the exit code to end with; 1 instead of 0 where output that
    // could not be delivered fails the run, which the notes then say.
    int finish(int code);

private:
    enum class Fill { data, ended, timedout, window };
    // Waits for input (flushing first). Only with reportwindow does a change
    // of the window end the wait.
    Fill fillinput(int milliseconds, bool reportwindow);
    // Keeps the first reason why output could not be written.
    void noteoutputfailure(int error);

    std::array<char, 8192> outbuf{};
    std::size_t outlen = 0;
    std::array<unsigned char, 4096> inbuf{};
    std::size_t inpos = 0;
    std::size_t inlen = 0;
    bool inputended = false;
    bool interminal = false;
    bool outterminal = false;
    int outputerror = 0;
    std::string notes;
};

}  // namespace tess

#endif
