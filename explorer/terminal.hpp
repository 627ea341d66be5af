// The terminal under the explorer: a byte sink with an output buffer, a
// byte source shared by the name line and the keys, raw mode for the keys,
// and the notes for standard error. Each front end puts its own terminal
// under the explorer (tessex the POSIX one, on the file descriptors 0 and
// 1) and gives it back at the end of the run itself; MemoryTerminal plays
// back given input and records the output, so that whole runs can be
// checked in-process.
#ifndef TESS_EXPLORER_TERMINAL_HPP
#define TESS_EXPLORER_TERMINAL_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

// What readbyte gives when no byte will come any more.
constexpr int endofinput = -1;
// What readbytewithin gives when no byte came in time.
constexpr int nobyte = -2;
// What readkeybyte gives when, while it waited, the window changed its size
// or the program was resumed after a stop: the screen wants drawing again.
constexpr int windowchanged = -3;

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
    // As readbyte, for the first byte of a key: windowchanged when the
    // window changed while it waited (reported once per change).
    virtual int readkeybyte() { return readbyte(); }

    // The size of the window that output goes to, when it is a terminal
    // that knows it; false otherwise.
    virtual bool windowsize(int& /*columns*/, int& /*rows*/) const { return false; }

    virtual bool inputisterminal() const = 0;
    virtual bool outputisterminal() const = 0;

    // Keys one byte at a time, unechoed; a no-op unless input is a terminal.
    virtual void rawmode() = 0;
    // Back to the input mode found at the start.
    virtual void cookedmode() = 0;

    // Ctrl-Z: gives the terminal back as it was found (leavescreen on a
    // terminal's output, the input mode) and stops the program until it is
    // resumed, then puts raw mode on again. False, doing nothing, when input
    // is not a terminal.
    virtual bool suspend() { return false; }

    // A line for standard error, written at the end of the run once the
    // front end has given the terminal back.
    virtual void noteatexit(std::string_view line) = 0;
};

class MemoryTerminal final : public Terminal {
public:
    // Plays back input, then reports the end of input. Neither side is a
    // terminal, unless outputterminal asks the output to pretend it is one.
    explicit MemoryTerminal(std::string_view input, bool outputterminal = false);

    // Every byte written so far, and the notes for standard error, each
    // ended by a line feed.
    const std::string& output() const { return written; }
    const std::string& notes() const { return notelines; }
    // How often suspend stopped the program.
    int suspensions() const { return stops; }

    // The input pretends to be a terminal: suspend works.
    void setinputterminal(bool on) { interminal = on; }
    // The window size; unknown (0 x 0) unless set.
    void setwindow(int columns, int rows);
    // Before the key byte at offset of the input, the window becomes
    // columns x rows and readkeybyte reports windowchanged.
    void changewindowat(std::size_t offset, int columns, int rows);

    void write(std::string_view bytes) override;
    void flush() override {}
    int readbyte() override;
    int readbytewithin(int milliseconds) override;
    int readkeybyte() override;
    bool windowsize(int& columns, int& rows) const override;
    bool inputisterminal() const override { return interminal; }
    bool outputisterminal() const override { return outterminal; }
    void rawmode() override {}
    void cookedmode() override {}
    // Writes leavescreen when the output pretends to be a terminal and
    // counts the stop; false unless the input pretends to be a terminal.
    bool suspend() override;
    void noteatexit(std::string_view line) override;
    // The end of the run: writes leavescreen when the output pretends to be
    // a terminal, and returns the exit code.
    int finish(int code);

private:
    struct WindowChange {
        std::size_t offset;
        int columns;
        int rows;
    };

    std::string input;
    std::size_t inpos = 0;
    std::string written;
    std::string notelines;
    bool outterminal = false;
    bool interminal = false;
    int windowcolumns = 0;
    int windowrows = 0;
    std::vector<WindowChange> changes;
    std::size_t nextchange = 0;
    int stops = 0;
};

}  // namespace tess

#endif
