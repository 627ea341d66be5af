// Reading the command line. Options come before the parameters; "--" ends
// them, so that a level may be named like an option.
#include "tessview/options.hpp"

#include <charconv>

namespace viewer {

const std::string_view usage =
    "Usage: tessview [OPTIONS] [NAME [NUMBER [TITLE]]]\n"
    "Shows the level NAME.TXT in a window until a key is pressed.\n"
    "NUMBER (default 1) and TITLE (default NAMELESS) are only shown.\n"
    "Without NAME, asks for all three.\n"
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
    "  --gif FILE      write the way from the start to the position (--solution,\n"
    "                  --won or --position) into FILE as an animated GIF\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "  --              end of the options\n";

namespace {

// A whole decimal number from low to high, or -1.
std::int32_t numberin(const std::string& text, std::int32_t low, std::int32_t high)
{
    std::int32_t n = -1;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (failure != std::errc{} || end != text.data() + text.size() || n < low || n > high) return -1;
    return n;
}

// What the options ask for together; empty when they fit.
std::string mismatch(const ShowOptions& o, bool stepping)
{
    if (!o.png.empty() && !o.gif.empty()) return "--png and --gif cannot go together";
    if (o.show == Show::solution && !o.png.empty())
        return "--solution shows a series of pictures: write them with --gif, not --png";
    if (!o.gif.empty() && o.show == Show::level) return "--gif needs --solution, --won or --position";
    if (stepping && o.show != Show::solution && o.gif.empty()) return "--steps and --delay go with --solution or --gif";
    return {};
}

}  // namespace

Command parsecommand(std::span<const std::string> args)
{
    Command c;
    ShowOptions& o = c.options;
    bool chosen = false;  // one of --position, --won and --solution was given
    bool stepping = false;
    const auto choose = [&](Show show) {
        if (chosen && o.show != show) c.error = "choose one of --position, --won and --solution";
        chosen = true;
        o.show = show;
    };
    std::size_t a = 0;
    for (; a < args.size() && args[a].starts_with("--") && c.error.empty(); ++a) {
        const std::string& option = args[a];
        if (option == "--") {
            ++a;
            break;
        }
        const bool valued = option == "--png" || option == "--gif" || option == "--position" || option == "--steps" ||
                            option == "--delay";
        if (valued && a + 1 >= args.size()) {
            c.error = option == "--png" || option == "--gif" ? option + " needs a file name" : option + " needs a value";
            break;
        }
        if (option == "--help") {
            c.help = true;
            return c;
        } else if (option == "--version") {
            c.version = true;
            return c;
        } else if (option == "--png") {
            o.png = args[++a];
        } else if (option == "--gif") {
            o.gif = args[++a];
        } else if (option == "--position") {
            choose(Show::position);
            o.position = numberin(args[++a], 0, tess::slotcount - 1);
            if (o.position < 0) c.error = "--position needs a position number from 0 to 65535";
        } else if (option == "--won") {
            choose(Show::won);
        } else if (option == "--solution") {
            choose(Show::solution);
        } else if (option == "--steps") {
            stepping = true;
            const std::string& steps = args[++a];
            if (steps == "pushes")
                o.steps = Steps::pushes;
            else if (steps == "moves")
                o.steps = Steps::moves;
            else
                c.error = "--steps needs pushes or moves";
        } else if (option == "--delay") {
            stepping = true;
            o.delayms = numberin(args[++a], 1, longestdelayms);
            if (o.delayms < 0) c.error = "--delay needs milliseconds from 1 to 655350";
        } else {
            c.error = "unknown option " + option;
        }
    }
    if (c.error.empty()) c.error = mismatch(o, stepping);
    if (c.error.empty()) c.params.assign(args.begin() + static_cast<std::ptrdiff_t>(a), args.end());
    return c;
}

}  // namespace viewer
