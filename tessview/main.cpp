// tessview: shows one level with the viewer's control panel, in a window
// until a key is pressed, or as a PNG picture with --png FILE.
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessview/screens.hpp"
#include "tessview/tessview.hpp"

namespace {

constexpr std::string_view usage =
    "Usage: tessview [--png FILE] [NAME [NUMBER [TITLE]]]\n"
    "Shows the level NAME.TXT in a window until a key is pressed.\n"
    "NUMBER (default 1) and TITLE (default NAMELESS) are only shown.\n"
    "Without NAME, asks for all three.\n"
    "\n"
    "  --png FILE  draw the picture into the PNG file FILE instead of a window\n"
    "  --help      show this text\n"
    "  --          end of the options\n";

// Big enough to be kept out of the stack.
viewer::Viewer view;

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string pngpath;
    bool topng = false;
    std::size_t a = 0;
    for (; a < args.size() && args[a].starts_with("--"); ++a) {
        const std::string& option = args[a];
        if (option == "--") {
            ++a;
            break;
        }
        if (option == "--help") {
            std::cout << usage;
            return 0;
        }
        if (option == "--png" && a + 1 < args.size()) {
            topng = true;
            pngpath = args[++a];
            continue;
        }
        std::cerr << (option == "--png" ? "tessview: --png needs a file name\n" : "tessview: unknown option " + option + "\n")
                  << usage;
        return 1;
    }
    const std::vector<std::string> params(args.begin() + static_cast<std::ptrdiff_t>(a), args.end());

    std::unique_ptr<viewer::Screen> screen;
    if (topng)
        screen = std::make_unique<viewer::PngScreen>(pngpath);
    else
        screen = viewer::makewindowscreen();
    return viewer::runviewer(view, params, *screen, std::cin, std::cout);
}
