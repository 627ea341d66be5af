// Reading the command line. Options come before the parameters; "--" ends
// them, so that a level may be named like an option.
#include "tessview/options.hpp"

#include <getopt.h>

#include <charconv>

#include "commandline/commandline.hpp"
#include "tessview/picturefile.hpp"

namespace tess::viewer {

const std::string_view usage =
    "Usage: tessview [OPTIONS] [NAME [NUMBER [TITLE]]]\n"
    "Shows the level NAME in a window until a key is pressed. NAME is found\n"
    "as tessex finds it. NUMBER (default 1) and TITLE (default NAMELESS) are\n"
    "only shown. Without NAME, asks for all three. The options come before\n"
    "NAME.\n"
    "\n"
    "  --position N    show the stored position N of the answer file NAME.AWR\n"
    "  --won           show the won position of the shortest solution in NAME.AWR\n"
    "  --solution      step through that solution from the start: Right or Space\n"
    "                  the next step, Left the previous, Home the start, End the\n"
    "                  won position, P plays it, Escape or Q ends\n"
    "  --steps pushes  a step is one push of a piece (the default)\n"
    "  --steps moves   a step is one whole move\n"
    "  --delay MS      the pause after each step when it plays (default 250\n"
    "                  milliseconds a push, 600 a move)\n"
    "  --png FILE      draw the picture into the PNG file FILE instead of a window\n"
    "                  (- for standard output, as for --gif)\n"
    "  --gif FILE      write the way from the start to the position (--solution,\n"
    "                  --won or --position) into FILE as an animated GIF\n"
    "  --board         draw in the PNG or GIF only the board the level takes and\n"
    "                  a small margin\n"
    "  --scale K       draw the PNG or GIF K times its size (1 to 8, default 1),\n"
    "                  each pixel a K x K block\n"
    "  --levels        list the levels that a NAME without a directory finds\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "  --              end of the options\n"
    "\n"
    "Exit status: 0 done; 1 a level or answer file that cannot be used, no\n"
    "window, or a picture not written; 2 a refused option or argument.\n";

namespace {

// A whole decimal number from low to high, or -1.
std::int32_t numberin(const std::string& text, std::int32_t low, std::int32_t high)
{
    // A minus sign is read but fails against low, which is 0 or 1 in the calls here, so -1 cannot
    // be mistaken for a valid number.
    std::int32_t n = -1;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The end check refuses trailing text such as "12x"; empty text, a leading space or plus sign,
    // and numbers too large for 32 bits fail in from_chars.
    if (failure != std::errc{} || end != text.data() + text.size() || n < low || n > high) return -1;
    return n;
}

// What the options ask for together; empty when they fit.
std::string mismatch(const ShowOptions& o, bool stepping)
{
    // The first rule broken gives the message, so the order of the tests decides what the user
    // reads.
    if (!o.png.empty() && !o.gif.empty()) return "--png and --gif cannot go together";
    if (o.show == Show::solution && !o.png.empty())
        return "--solution shows a series of pictures: write them with --gif, not --png";
    if (!o.gif.empty() && o.show == Show::level) return "--gif needs --solution, --won or --position";
    const bool file = !o.png.empty() || !o.gif.empty();
    if (o.board && !file) return "--board goes with --png or --gif";
    // Compares with the default, so an explicit --scale 1 passes even without a file.
    if (o.scale != 1 && !file) return "--scale goes with --png or --gif";
    // With --gif the steps and the delay also make sense for --won and --position, since the GIF
    // shows the way there.
    if (stepping && o.show != Show::solution && o.gif.empty()) return "--steps and --delay go with --solution or --gif";
    return {};
}

}  // namespace

Command parsecommand(int argc, char** argv)
{
    enum : int {
        optposition = tess::firstlongvalue,
        optwon,
        optsolution,
        optsteps,
        optdelay,
        optpng,
        optgif,
        optboard,
        optscale,
        optlevels,
        opthelp,
        optversion
    };
    static const option longoptions[] = {
        {"position", required_argument, nullptr, optposition},
        {"won", no_argument, nullptr, optwon},
        {"solution", no_argument, nullptr, optsolution},
        {"steps", required_argument, nullptr, optsteps},
        {"delay", required_argument, nullptr, optdelay},
        {"png", required_argument, nullptr, optpng},
        {"gif", required_argument, nullptr, optgif},
        {"board", no_argument, nullptr, optboard},
        {"scale", required_argument, nullptr, optscale},
        {"levels", no_argument, nullptr, optlevels},
        {"help", no_argument, nullptr, opthelp},
        {"version", no_argument, nullptr, optversion},
        {nullptr, 0, nullptr, 0},
    };
    Command c;
    ShowOptions& o = c.options;
    bool chosen = false;  // one of --position, --won and --solution was given
    bool stepping = false;
    const auto choose = [&](Show show) {
        if (chosen && o.show != show) c.error = "choose one of --position, --won and --solution";
        chosen = true;
        o.show = show;
    };
    opterr = 0;
    optind = 0;  // a fresh scan, also when parsed before
    for (int got; c.error.empty() && (got = getopt_long(argc, argv, "+:", longoptions, nullptr)) != -1;) {
        const std::string value = optarg != nullptr ? optarg : "";
        switch (got) {
            case opthelp: c.help = true; return c;
            case optversion: c.version = true; return c;
            case optlevels: c.levels = true; return c;
            case optpng:
                o.png = value;
                if (value.empty()) c.error = "--png needs a file name";
                break;
            case optgif:
                o.gif = value;
                if (value.empty()) c.error = "--gif needs a file name";
                break;
            case optposition:
                choose(Show::position);
                o.position = numberin(value, 0, tess::slotcount - 1);
                if (o.position < 0 && c.error.empty()) c.error = "--position needs a position number from 0 to 65535";
                break;
            case optboard: o.board = true; break;
            case optscale:
                o.scale = numberin(value, 1, largestscale);
                if (o.scale < 0) c.error = "--scale needs a whole number from 1 to 8";
                break;
            case optwon: choose(Show::won); break;
            case optsolution: choose(Show::solution); break;
            case optsteps:
                stepping = true;
                if (value == "pushes")
                    o.steps = Steps::pushes;
                else if (value == "moves")
                    o.steps = Steps::moves;
                else
                    c.error = "--steps needs pushes or moves";
                break;
            case optdelay:
                stepping = true;
                o.delayms = numberin(value, 1, longestdelayms);
                if (o.delayms < 0) c.error = "--delay needs milliseconds from 1 to 655350";
                break;
            default:
                if (got == ':' && (optopt == optpng || optopt == optgif))
                    c.error = std::string(optopt == optpng ? "--png" : "--gif") + " needs a file name";
                else
                    c.error = tess::optionproblem(got, argv, longoptions);
        }
    }
    if (c.error.empty()) c.error = mismatch(o, stepping);
    if (c.error.empty()) c.params.assign(argv + optind, argv + argc);
    if (c.error.empty() && c.params.size() > 3) c.error = "only NAME, NUMBER and TITLE follow the options";
    if (c.error.empty() && !c.params.empty() && c.params[0].empty()) c.error = "the level name is empty";
    // The prompts for NAME would go before the picture.
    if (c.error.empty() && c.params.empty() && (o.png == standardoutputname || o.gif == standardoutputname))
        c.error = "a picture on standard output needs NAME";
    return c;
}

}  // namespace tess::viewer
