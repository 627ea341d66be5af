// The main sequence of the viewer. Errors end the run through error(), in
// text mode: before the screen is opened, or after it has been closed.
#include "tessview/tessview.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <ostream>

#include "commandline/commandline.hpp"
#include "files/answerfile.hpp"
#include "files/levelfile.hpp"
#include "files/messages.hpp"
#include "files/outputfile.hpp"
#include "graph/answers.hpp"
#include "picture/panel.hpp"
#include "picture/positions.hpp"
#include "picture/renderer.hpp"
#include "rules/level.hpp"
#include "tessview/gif.hpp"
#include "tessview/picturefile.hpp"

namespace tess::viewer {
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

// Why a level or its answer file cannot be shown: the viewer's own words
// for standard output where it has them, and the line for standard error.
struct Refusal {
    std::string_view text;
    std::string problem;  // "PATH: REASON"; empty when nothing is refused
};

// A level file that readlevelfile refused with `failure`, errno saying why.
Refusal unreadlevel(const Viewer& v, std::string_view failure)
{
    if (failure == notfounderror) return {failure, tess::notfoundproblem("tessview", v.s, v.path, errno)};
    return {failure, tess::systemproblem("read", v.path.level, errno)};
}

// The level as the viewer reads it, or why it is refused.
Refusal loadlevel(Viewer& v)
{
    if (const auto failure = readlevelfile(v.path.level, v.lv, &v.mixedline); !failure.empty())
        return unreadlevel(v, failure);
    determinexy(v.lv);
    if (const auto failure = copyleveltoboard(v.lv); !failure.empty())
        return {failure, tess::problemat(v.path.level, failure == sliderrangeerror
                                                           ? "a slider line names a cell beyond the board"
                                                           : "a slider line cannot be read")};
    if (!levelfitsviewer(v.lv))
        return {toolargeerror, tess::problemat(v.path.level, tess::toolargereason(v.lv.x, v.lv.y, largestlevel))};
    return {};
}

// The level as the explorer reads it and its answer file, checked as the
// explorer checks it but opened for reading only, since the viewer never
// writes it; then the position asked for: its board in v.lv, or with
// --solution or --gif the walk to it in v.walk; or why it is refused. A
// stored position is the viewer's own matter: its refusals have no text of
// their own on standard output.
Refusal loadstored(Viewer& v, const ShowOptions& o)
{
    if (!tess::readleveltext(v.board, v.path.level, &v.mixedline)) return unreadlevel(v, notfounderror);
    tess::measurelevel(v.board);
    if (v.board.boardwidth > largestlevel || v.board.boardheight > largestlevel)
        return {toolargeerror, tess::problemat(v.path.level, tess::toolargereason(v.board.boardwidth,
                                                                                  v.board.boardheight, largestlevel))};
    const tess::AnswerLoad load = tess::readanswers(v.store, v.board, v.path.answerstem);
    const int openerror = errno;
    const std::string file = tess::answername(v.path.answerstem);
    if (load == tess::AnswerLoad::damaged) return {{}, tess::problemat(file, tess::damagedreason)};
    // Without a file the store holds position 0 as the explorer would begin;
    // either way the level's gate groups are in place for the moves.
    if (load == tess::AnswerLoad::fresh)
        tess::freshstore(v.store, v.board);
    else
        tess::parselevel(v.board);

    const std::string unopened = std::string("cannot be opened: ") + std::strerror(openerror);
    std::int32_t n = o.position;
    if (o.show == Show::position) {
        if (!tess::slotused(v.store, n)) {
            const std::string missing = "position " + std::to_string(n) + " is not stored";
            return {
                {},
                tess::problemat(file, load == tess::AnswerLoad::fresh ? missing + "; the file " + unopened : missing)};
        }
    } else {
        n = bestwon(v.store);
        if (n < 0 && load == tess::AnswerLoad::fresh)
            return {{}, tess::problemat(file, "no solution known; the file " + unopened)};
        if (n < 0) return {{}, tess::problemat(file, "no solution known: no won position is stored")};
    }
    if (o.show == Show::solution || !o.gif.empty()) {
        const std::vector<std::int32_t> path = pathto(v.store, n);
        if (path.empty()) return {{}, tess::problemat(file, tess::damagedreason)};
        buildwalk(v.walk, v.store, v.board, path, o.steps);
    } else {
        tess::loadboard(v.store, v.board, n);
        boardfromposition(v.lv, v.board);
    }
    return {};
}

// The picture or animation file that is the level's own file, the level or
// its answer file by another name (a link, another spelling of the path);
// empty when none is.
std::string ownfile(const tess::LevelPath& path, const ShowOptions& o)
{
    for (const std::string& out : {o.png, o.gif})
        for (const std::string& own : {path.level, tess::answername(path.answerstem)})
            if (!out.empty() && out != standardoutputname && tess::samefile(out, own)) return out;
    return {};
}

std::int32_t stepdelay(const ShowOptions& o) { return o.delayms > 0 ? o.delayms : defaultdelay(o.steps); }

void drawframe(Viewer& v, const Frame& f) { tess::viewer::drawframe(v.g, v.lv, v.t, v.u, f, v.walk.moves); }

// What a picture written to a file keeps: with --board the board that the
// level takes, else the whole screen.
PixelRect keptarea(const Viewer& v, const ShowOptions& o)
{
    if (!o.board) return {};
    if (o.show == Show::level) return boardarea(v.lv.x, v.lv.y);
    return boardarea(v.board.boardwidth, v.board.boardheight);
}

// The walk as an animated GIF, written whole or not at all.
int writeanimation(Viewer& v, const ShowOptions& o, std::ostream& out, std::ostream& err)
{
    Animation a;
    bool ok = startanimation(a, keptarea(v, o), o.scale);
    for (std::size_t i = 0; ok && i < v.walk.frames.size(); ++i) {
        drawframe(v, v.walk.frames[i]);
        ok = addframe(a, v.g, i + 1 == v.walk.frames.size() ? lastframems : stepdelay(o));
    }
    ok = ok && finishanimation(a);
    const int failure = ok ? putpicture(o.gif, a.bytes) : ENOMEM;
    if (failure == 0) return 0;
    // Standard output that fails is said once, at the end of the run.
    if (o.gif != standardoutputname || !ok)
        err << "tessview: " << tess::systemproblem("write", o.gif, failure) << '\n' << std::flush;
    return error(out, picturewriteerror);
}

// The walk in the window, one step at a time, until it is ended.
int stepthrough(Viewer& v, const ShowOptions& o, Screen& screen)
{
    const auto last = static_cast<std::int32_t>(v.walk.frames.size()) - 1;
    std::int32_t at = 0;
    bool playing = false;
    for (;;) {
        drawframe(v, v.walk.frames[static_cast<std::size_t>(at)]);
        const StepKey key = readstep(v.g, screen, playing ? stepdelay(o) : -1);
        if (key != StepKey::timeout && key != StepKey::play) playing = false;
        switch (key) {
            case StepKey::timeout:
                at = std::min(at + 1, last);
                playing = at < last;
                break;
            case StepKey::next: at = std::min(at + 1, last); break;
            case StepKey::previous: at = std::max(at - 1, 0); break;
            case StepKey::first: at = 0; break;
            case StepKey::last: at = last; break;
            case StepKey::play:
                // At the end, playing starts again from the start.
                playing = !playing;
                if (playing && at == last) at = 0;
                break;
            case StepKey::quit: closegraph(screen); return 0;
        }
    }
}

}  // namespace

int error(std::ostream& out, std::string_view message)
{
    out << message << '\n' << std::flush;
    return 1;
}

std::string_view readlevelfile(const std::string& path, Level& lv, int* mixedline)
{
    tess::LevelFile file;
    if (!file.open(path, true)) {
        errno = file.error();
        return notfounderror;
    }
    std::array<unsigned char, levelbytes> text;
    const std::optional<std::size_t> n = file.readtext(text);
    if (!n) return readerror;
    if (mixedline != nullptr) *mixedline = file.mixedline();
    setleveltext(lv, {reinterpret_cast<const char*>(text.data()), *n});
    return {};
}

int runviewer(Viewer& v, std::span<const std::string> params, Screen& screen, std::istream& in, std::ostream& out,
              const ShowOptions& options, std::ostream* errstream)
{
    std::ostream& err = errstream != nullptr ? *errstream : std::cerr;
    if (params.empty()) {
        v.s = askfor(filenameprompt, in, out);
        v.t = askfor(levelnumberprompt, in, out);
        v.u = askfor(levelnameprompt, in, out);
    } else {
        v.s = firstchars(params[0]);
        v.t = params.size() >= 2 ? firstchars(params[1]) : "1";
        v.u = params.size() >= 3 ? firstchars(params[2]) : "NAMELESS";
    }
    v.path = tess::findlevel(v.s);
    // A picture must never take the place of the level or its saved graph.
    if (const std::string own = ownfile(v.path, options); !own.empty()) {
        err << "tessview: " << own << ": the level's own file; it is not written over\n" << std::flush;
        return tess::exitusage;
    }

    errno = 0;
    const Refusal refused = options.show == Show::level ? loadlevel(v) : loadstored(v, options);
    if (!refused.problem.empty()) {
        if (!refused.text.empty()) out << refused.text << '\n' << std::flush;
        err << "tessview: " << refused.problem << '\n' << std::flush;
        return 1;
    }
    if (v.mixedline != 0)
        err << "tessview: " << tess::problemat(v.path.level, tess::mixedlinereason(v.mixedline)) << '\n' << std::flush;
    if (!options.gif.empty()) return writeanimation(v, options, out, err);

    initgraph(v.g, screen);
    if (graphresult(v.g) != graphicsok) {
        err << "tessview: no window can be opened here; --png FILE draws the picture without one\n" << std::flush;
        return error(out, graphicserror);
    }
    if (getmaxx(v.g) != screenwidth - 1 || getmaxy(v.g) != screenheight - 1) {
        err << "tessview: the screen is " << getmaxx(v.g) + 1 << "x" << getmaxy(v.g) + 1 << ", not 640x480\n";
        closegraph(screen);
        err << std::flush;
        return error(out, screensizeerror);
    }

    if (options.show == Show::solution) return stepthrough(v, options, screen);
    screen.keep(keptarea(v, options), options.scale);
    setupscreen(v.g, v.t, v.u);
    drawcells(v.g, v.lv);

    const bool shown = readkey(v.g, screen);
    const int writefailure = errno;
    closegraph(screen);
    if (!shown && !options.png.empty() && options.png != standardoutputname)
        err << "tessview: " << tess::systemproblem("write", options.png, writefailure) << '\n' << std::flush;
    if (!shown) return error(out, picturewriteerror);
    return 0;
}

}  // namespace tess::viewer
