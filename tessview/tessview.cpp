// The main sequence of the viewer. Errors end the run through error(), in
// text mode: before the screen is opened, or after it has been closed.
#include "tessview/tessview.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <istream>
#include <ostream>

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

// Reads exactly n bytes unless the file ends or fails first.
bool readall(int fd, std::uint8_t* into, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(fd, into + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

int error(std::ostream& out, std::string_view message)
{
    out << message << '\n' << std::flush;
    return 1;
}

std::string_view readlevelfile(const std::string& name, Level& lv)
{
    const int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return notfounderror;
    setleveltext(lv, "");
    struct stat st {};
    bool fine = ::fstat(fd, &st) == 0;
    if (fine) {
        const auto n = static_cast<std::size_t>(std::clamp<off_t>(st.st_size, 0, levelbytes));
        fine = readall(fd, lv.level.data(), n);
    }
    fine = ::close(fd) == 0 && fine;
    return fine ? std::string_view{} : readerror;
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
