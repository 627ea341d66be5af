// The viewer's command line: the options that choose what is shown (the
// level, a stored position, the won position or the solution walked step by
// step) and where it goes (a window, a PNG picture or an animated GIF), then
// the three parameters.
#ifndef TESS_TESSVIEW_OPTIONS_HPP
#define TESS_TESSVIEW_OPTIONS_HPP

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "picture/walk.hpp"

namespace tess::viewer {

enum class Show {
    level,     // the level text's start, as the viewer reads it
    position,  // a stored position of the answer file
    won,       // the won position of the shortest known solution
    solution,  // the walk from the start to that position
};

// A step is one push, so that the pieces are seen sliding cell by cell.
constexpr Steps defaultsteps = Steps::pushes;

struct ShowOptions {
    Show show = Show::level;
    std::int32_t position = 0;
    Steps steps = defaultsteps;
    std::int32_t delayms = 0;  // 0: the default of the steps
    std::string png;           // the PNG file, empty for none
    std::string gif;           // the animated GIF, empty for none
    bool board = false;        // the picture only of the board the level takes
    std::int32_t scale = 1;    // each pixel of the picture a scale x scale block
};

constexpr std::int32_t largestscale = 8;

constexpr std::int32_t longestdelayms = 655350;  // what a GIF frame can hold

extern const std::string_view usage;

struct Command {
    ShowOptions options;
    std::vector<std::string> params;  // the parameters after the options
    bool help = false;
    bool version = false;
    bool levels = false;  // --levels: list the levels that a name finds
    std::string error;    // a refused command line: what is wrong, in one line
};

// Reads the options with getopt_long, up to the first parameter or "--":
// the options come before the parameters, so that a NUMBER or TITLE that
// starts with "-" is taken as it is.
Command parsecommand(int argc, char** argv);

}  // namespace tess::viewer

#endif
