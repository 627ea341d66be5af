// Helpers for the viewer tests: the picture tests' levels and pixel
// tables, the built programs and the PNG files they write. The runs of the
// built tessview go through the shared runner of tests/support.
#ifndef TESS_TESTS_TESSVIEW_VIEWERTEST_HPP
#define TESS_TESTS_TESSVIEW_VIEWERTEST_HPP

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/picture/picturetest.hpp"
#include "tests/support/leveltext.hpp"
#include "tests/support/process.hpp"
#include "tests/support/tempdir.hpp"

namespace tess::viewer::testing {

using tess::testing::bundledlevel;
using tess::testing::bundledlevels;
using tess::testing::Child;
using tess::testing::listdir;
using tess::testing::RunOptions;
using tess::testing::runprogram;
using tess::testing::RunResult;
using tess::testing::TempDir;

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

// The same for a PNG file of any size, which it says in width and height.
std::vector<int> readpicture(const std::filesystem::path& path, unsigned& width, unsigned& height);

// True when a program of that name is on the PATH.
bool onpath(const std::string& name);

}  // namespace tess::viewer::testing

#endif
