// The terminal under the explorer: a byte sink with an output buffer, a
// byte source shared by the name line and the keys, raw mode for the keys,
// and the one way to end the program. PosixTerminal drives the real file
// descriptors 0 and 1; MemoryTerminal plays back given input and records
// the output, so that whole runs can be checked in-process.
#ifndef TESSEX_TERMINAL_HPP
#define TESSEX_TERMINAL_HPP

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tess {

// What readbyte gives when no byte will come any more.
constexpr int endofinput = -1;
// What readbytewithin gives when no byte came in time.
constexpr int nobyte = -2;

// Written at the end of a run on a terminal: default colours, and the
// cursor on the line below the 25-row screen (a line feed from row 25
// scrolls a 25-row terminal and steps down on a taller one).
constexpr std::string_view leavescreen = "\x1b[0m\x1b[25;1H\n";

class Terminal {
public:
    virtual ~Terminal() = default;

    // Buffered; the bytes reach the output in the order written.
    virtual void write(std::string_view bytes) = 0;
    virtual void flush() = 0;

    // One input byte 0-255, or endofinput (for good once it was given).
    virtual int readbyte() = 0;
    // As readbyte, but nobyte when nothing arrives within the given time.
    virtual int readbytewithin(int milliseconds) = 0;

    virtual bool inputisterminal() const = 0;
    virtual bool outputisterminal() const = 0;

    // Keys one byte at a time, unechoed; a no-op unless input is a terminal.
    virtual void rawmode() = 0;
    // Back to the input mode found at the start.
    virtual void cookedmode() = 0;

    // Flushes, restores the terminal and ends the run with the exit code.
    [[noreturn]] virtual void quit(int code) = 0;
};

// Standard input and output. Only one may exist at a time: it installs the
// handlers for SIGHUP and SIGTERM (after either, reading reports the end of
// input), ignores SIGPIPE and restores the terminal at every way out.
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
    bool inputisterminal() const override;
    bool outputisterminal() const override;
    void rawmode() override;
    void cookedmode() override;
    [[noreturn]] void quit(int code) override;

private:
    // Waits for input (flushing first); false at the end of input.
    bool fillinput(int milliseconds, bool& timedout);

    std::array<char, 8192> outbuf{};
    std::size_t outlen = 0;
    std::array<unsigned char, 4096> inbuf{};
    std::size_t inpos = 0;
    std::size_t inlen = 0;
    bool inputended = false;
    bool interminal = false;
    bool outterminal = false;
};

// How a MemoryTerminal run ends: quit throws this instead of exiting.
struct TerminalQuit {
    int code;
};

class MemoryTerminal final : public Terminal {
public:
    // Plays back input, then reports the end of input. Neither side is a
    // terminal, unless outputterminal asks the output to pretend it is one.
    explicit MemoryTerminal(std::string_view input, bool outputterminal = false);

    // Every byte written so far.
    const std::string& output() const { return written; }

    void write(std::string_view bytes) override;
    void flush() override {}
    int readbyte() override;
    int readbytewithin(int milliseconds) override;
    bool inputisterminal() const override { return false; }
    bool outputisterminal() const override { return outterminal; }
    void rawmode() override {}
    void cookedmode() override {}
    // Writes leavescreen when the output pretends to be a terminal, then
    // throws TerminalQuit{code}.
    [[noreturn]] void quit(int code) override;

private:
    std::string input;
    std::size_t inpos = 0;
    std::string written;
    bool outterminal = false;
};

}  // namespace tess

#endif
