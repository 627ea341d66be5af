// tessview: shows one level with the viewer's control panel, in a window
// until a key is pressed, or as a PNG picture with --png FILE; or a stored
// position of the level's answer file, or its solution step by step in the
// window or as an animated GIF.
#include <csignal>
#include <iostream>
#include <memory>
#include <string>

#include "commandline/commandline.hpp"
#include "commandline/standardoutput.hpp"
#include "files/levelname.hpp"
#include "tessview/options.hpp"
#include "tessview/screens.hpp"
#include "tessview/tessview.hpp"

namespace {

// Big enough to be kept out of the stack.
tess::viewer::Viewer view;

}  // namespace

int main(int argc, char** argv)
{
    // A file that may not grow (ulimit -f) fails the write, as a full disk
    // does: a message, and no half-written or temporary file left.
    std::signal(SIGXFSZ, SIG_IGN);
    const tess::viewer::Command command = tess::viewer::parsecommand(argc, argv);
    if (command.help) {
        std::cout << tess::viewer::usage;
        return tess::flushedoutput("tessview", 0);
    }
    if (command.version) {
        std::cout << "tessview " TESS_VERSION "\n";
        return tess::flushedoutput("tessview", 0);
    }
    if (command.levels) {
        std::cout << tess::levellisting(tess::listlevels());
        return tess::flushedoutput("tessview", 0);
    }
    if (!command.error.empty()) tess::usageerror("tessview", command.error);

    std::unique_ptr<tess::viewer::Screen> screen;
    if (!command.options.png.empty())
        screen = std::make_unique<tess::viewer::PngScreen>(command.options.png);
    else
        screen = tess::viewer::makewindowscreen();
    const int status = tess::viewer::runviewer(view, command.params, *screen, std::cin, std::cout, command.options);
    return tess::flushedoutput("tessview", status, status == 0 ? 1 : status);
}
