// Helpers for the viewer tests: a level drawn as rows of text becomes a
// decoded Level, pixels are checked against tables written from the
// drawing rules, and the built tessview runs as a child process with a
// time limit.
#ifndef TESS_TESTS_TESSVIEW_VIEWERTEST_HPP
#define TESS_TESTS_TESSVIEW_VIEWERTEST_HPP

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessview/graphics.hpp"
#include "tessview/loading.hpp"

namespace viewer::testing {

// Rows joined by "|", each ended by CR LF as in a level file, then "!" and
// the slider lines joined by "|": leveltext("#A#|#.#", "1,1").
std::string leveltext(std::string_view rows, std::string_view sliders = "");

// The text measured and decoded; the loader must accept it.
std::unique_ptr<Level> loadlevel(std::string_view text);

// A black frame buffer with the default colours.
std::unique_ptr<Graphics> blankscreen();

// One expected pixel: at (x, y), colour c.
struct Pixel {
    int x;
    int y;
    int colour;
};

// Checks every pixel of the table; the failure names the pixel.
void expectpixels(const Graphics& g, const std::vector<Pixel>& expected);

// A picture of the screen from (x0, y0), one character a pixel:
//   . and d dark grey, k black, n blue, g green, c cyan, r red, m magenta,
//   b brown, w light grey, L light blue, G light green, C light cyan,
//   R light red, M light magenta, Y yellow, W white, ? any colour.
void expectpicture(const Graphics& g, int x0, int y0, const std::vector<std::string_view>& rows);

// The pixels of the rectangle x1..x2, y1..y2 that are not all `colour`.
int pixelsnotof(const Graphics& g, int x1, int y1, int x2, int y2, int colour);

// A fresh directory under the system's temporary directory, removed at
// the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

struct RunResult {
    int exitcode = -1;  // -1 when killed or not started
    bool timedout = false;
    std::string out;
    std::string err;
};

struct RunOptions {
    std::filesystem::path cwd;
    std::string input;                  // standard input; empty gives /dev/null
    bool inputpipe = false;             // feed input through a pipe even when empty
    std::vector<std::string> setenv;    // "NAME=value" added to the environment
    std::vector<std::string> unsetenv;  // names removed from it
    int timeoutms = 10000;
    int uid = -1;                       // run as this user (and group) when >= 0
};

// A started program with pipes on its standard output and error. The
// destructor kills it if it still runs, so no test leaves one behind.
class Child {
public:
    Child(const std::vector<std::string>& argv, const RunOptions& options);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads output until it holds a line end or the time is up; the line
    // without its end, or an empty text.
    std::string readline(int timeoutms);
    // Waits for the end, collecting output; kills the program when the
    // time is up.
    RunResult wait(int timeoutms);
    // Asks the program to end (SIGTERM), so that it can clean up after
    // itself, and waits for it; kills it when the time is up.
    RunResult terminate(int timeoutms);
    bool started() const { return pid_ > 0; }

private:
    // Reads what is there within timeoutms; false once both pipes ended.
    bool pump(int timeoutms);
    int pid_ = -1;
    int outfd_ = -1;
    int errfd_ = -1;
    std::string out_;
    std::string err_;
    bool reaped_ = false;
    int status_ = 0;
};

// Runs a program to its end and collects its output; killed after the
// time limit.
RunResult runprogram(const std::vector<std::string>& argv, const RunOptions& options);

// The built build/tessview, beside the test program.
std::filesystem::path tessviewpath();

// True when a program of that name is on the PATH.
bool onpath(const std::string& name);

}  // namespace viewer::testing

#endif
