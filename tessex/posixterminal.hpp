// The explorer's terminal on standard input and output: termios raw mode
// for the keys, the stop signals, the window's size and Ctrl-Z.
#ifndef TESSEX_POSIXTERMINAL_HPP
#define TESSEX_POSIXTERMINAL_HPP

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "explorer/terminal.hpp"

namespace tess {

// Standard input and output. Only one may exist at a time: it installs the
// handlers for SIGHUP and SIGTERM (after either, reading reports the end of
// input), for SIGWINCH when output is a terminal and SIGCONT when input is
// one, ignores SIGPIPE and SIGXFSZ and restores the terminal at every way
// out.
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
    [[noreturn]] void quit(int code) override;

private:
    enum class Fill { data, ended, timedout, window };
    // Waits for input (flushing first). Only with reportwindow does a change
    // of the window end the wait.
    Fill fillinput(int milliseconds, bool reportwindow);

    std::array<char, 8192> outbuf{};
    std::size_t outlen = 0;
    std::array<unsigned char, 4096> inbuf{};
    std::size_t inpos = 0;
    std::size_t inlen = 0;
    bool inputended = false;
    bool interminal = false;
    bool outterminal = false;
    std::string notes;
};

}  // namespace tess

#endif
