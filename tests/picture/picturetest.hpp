// Helpers for the picture tests: a level drawn as rows of text becomes a
// decoded Level, and pixels are checked against tables written from the
// drawing rules.
#ifndef TESS_TESTS_PICTURE_PICTURETEST_HPP
#define TESS_TESTS_PICTURE_PICTURETEST_HPP

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "picture/graphics.hpp"
#include "picture/loading.hpp"
#include "tests/support/leveltext.hpp"

namespace tess::viewer::testing {

using tess::testing::leveltext;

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

}  // namespace tess::viewer::testing

#endif
