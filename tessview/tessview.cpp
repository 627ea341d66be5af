// The main sequence of the viewer. Errors end the run through error(), in
// text mode: before the screen is opened, or after it has been closed.
#include "tessview/tessview.hpp"

#include <array>
#include <istream>
#include <optional>
#include <ostream>

#include "files/levelfile.hpp"
#include "tessview/panel.hpp"
#include "tessview/renderer.hpp"

namespace viewer {
namespace {

std::string firstchars(std::string_view text) { return std::string(text.substr(0, longestanswer)); }

std::string askfor(std::string_view prompt, std::istream& in, std::ostream& out)
{
    out << prompt << std::flush;
    std::string answer;
    if (!std::getline(in, answer)) answer.clear();
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    return firstchars(answer);
}

}  // namespace

int error(std::ostream& out, std::string_view message)
{
    out << message << '\n' << std::flush;
    return 1;
}

std::string_view readlevelfile(const std::string& name, Level& lv)
{
    tess::LevelFile file;
    if (!file.open(name)) return notfounderror;
    std::array<unsigned char, levelbytes> text;
    const std::optional<std::size_t> n = file.readtext(text);
    if (!n) return readerror;
    setleveltext(lv, {reinterpret_cast<const char*>(text.data()), *n});
    return {};
}

int runviewer(Viewer& v, std::span<const std::string> params, Screen& screen, std::istream& in, std::ostream& out)
{
    if (params.empty()) {
        v.s = askfor(filenameprompt, in, out);
        v.t = askfor(levelnumberprompt, in, out);
        v.u = askfor(levelnameprompt, in, out);
    } else {
        v.s = firstchars(params[0]);
        v.t = params.size() >= 2 ? firstchars(params[1]) : "1";
        v.u = params.size() >= 3 ? firstchars(params[2]) : "NAMELESS";
    }

    if (const auto failure = readlevelfile(v.s + ".TXT", v.lv); !failure.empty()) return error(out, failure);
    determinexy(v.lv);
    if (const auto failure = copyleveltoboard(v.lv); !failure.empty()) return error(out, failure);
    if (!levelfitsviewer(v.lv)) return error(out, toolargeerror);

    initgraph(v.g, screen);
    if (graphresult(v.g) != grok) return error(out, graphicserror);
    if (getmaxx(v.g) != screenwidth - 1 || getmaxy(v.g) != screenheight - 1) {
        closegraph(screen);
        return error(out, screensizeerror);
    }

    setupscreen(v.g, v.t, v.u);
    drawcells(v.g, v.lv);

    const bool shown = readkey(v.g, screen);
    closegraph(screen);
    if (!shown) return error(out, picturewriteerror);
    return 0;
}

}  // namespace viewer
