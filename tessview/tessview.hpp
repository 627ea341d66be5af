// The viewer's one straight run: the three texts from the command line or
// the prompts, the level file read and decoded, the size checks, the
// screen opened, panel and board drawn, one key, the screen closed. A stored
// position is shown the same way, its board taken from the answer file; a
// solution is stepped through in the window or written as an animated GIF.
#ifndef TESS_TESSVIEW_TESSVIEW_HPP
#define TESS_TESSVIEW_TESSVIEW_HPP

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "files/levelname.hpp"
#include "graph/posstore.hpp"
#include "picture/graphics.hpp"
#include "picture/loading.hpp"
#include "picture/walk.hpp"
#include "rules/board.hpp"
#include "tessview/options.hpp"

namespace tess::viewer {

constexpr std::size_t longestanswer = 255;  // longest s, t, u kept

constexpr std::string_view filenameprompt = "Filename (don't add .TXT): ";
constexpr std::string_view levelnumberprompt = "Level number: ";
constexpr std::string_view levelnameprompt = "Level name: ";
constexpr std::string_view notfounderror = "File not found!";
constexpr std::string_view readerror = "Unable to read the level file!";
constexpr std::string_view graphicserror = "Unable to initialize graphics!";
constexpr std::string_view screensizeerror = "Must be 640x480!";
constexpr std::string_view picturewriteerror = "Unable to write the picture!";

// About 7 MB with the position store: keep it out of the stack.
struct Viewer {
    std::string s;         // level name as given
    tess::LevelPath path;  // the level file it names, and its answer file's stem
    int mixedline = 0;     // the first line that ends in LF alone in a level with CR LF, else 0
    std::string t;         // level number, only shown
    std::string u;         // level name, only shown
    Level lv;
    Graphics g;
    tess::Board board;     // the level as the explorer reads it, for the answer file
    tess::PosStore store;  // the answer file's positions
    PictureWalk walk;      // the pictures of a solution or of the way to a position
};

// Writes the message and a line end to out and gives the exit code 1; the
// caller returns it at once.
[[nodiscard]] int error(std::ostream& out, std::string_view message);

// Reads the level file at path into lv.level as the explorer reads its
// levels, LF line ends read as CR LF in a file without any CR, but opened
// for reading only: the viewer never writes it. Returns an empty view, or
// the message of the failure, errno then saying why. mixedline, when given,
// takes the first line that ends in LF alone in a file that holds CR.
std::string_view readlevelfile(const std::string& path, Level& lv, int* mixedline = nullptr);

// The whole run; params are the command-line parameters after the
// options. Prompts go to out and answers come from in. Returns the exit
// code: 0 after the key (or the end of the stepping, or the file written),
// 1 after an error message. Where the message is "File not found!" or
// "Unable to write the picture!", a line on err (standard error when null)
// names the file and the reason. A picture or animation file that is the
// level file or its answer file is refused before anything is read or
// written, with a line on err alone and the exit code of a refused command
// line.
int runviewer(Viewer& v, std::span<const std::string> params, Screen& screen, std::istream& in, std::ostream& out,
              const ShowOptions& options = {}, std::ostream* err = nullptr);

}  // namespace tess::viewer

#endif
