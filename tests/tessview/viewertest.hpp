// Helpers for the viewer tests: a level drawn as rows of text becomes a
// decoded Level, and pixels are checked against tables written from the
// drawing rules. The runs of the built tessview go through the shared
// runner of tests/support.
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
#include "tests/support/leveltext.hpp"
#include "tests/support/process.hpp"
#include "tests/support/tempdir.hpp"

namespace viewer::testing {

using tess::testing::bundledlevel;
using tess::testing::bundledlevels;
using tess::testing::Child;
using tess::testing::leveltext;
using tess::testing::listdir;
using tess::testing::RunOptions;
using tess::testing::runprogram;
using tess::testing::RunResult;
using tess::testing::TempDir;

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

// The built tessview.
std::filesystem::path tessviewpath();
// The built explorer and solver, which make the answer files the viewer
// reads.
std::filesystem::path tessexpath();
std::filesystem::path tessolvepath();

// The pixels of a PNG file as colour numbers (-1 for a colour not in the
// palette), or an empty table; the header must say 640 x 480, 8 bits,
// palette or RGB.
std::vector<int> readpicture(const std::filesystem::path& path);

// True when a program of that name is on the PATH.
bool onpath(const std::string& name);

}  // namespace viewer::testing

#endif
