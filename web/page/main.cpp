// The web edition's entry points: the page starts the explorer on a level
// that it put on the file system, hands it keys, and reads back the screen,
// the position shown and the viewer's picture of the board; it walks the
// shortest known solution in pictures; and it checks an answer file as the
// explorer checks it before it stores one. The page owns the loop: each key
// handed in goes to handlekey as soon as it is whole, and each entry point
// returns once the explorer waits for the page again. One instance of the
// module serves every session; each open starts from fresh tables, as each
// tessex run does.
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "explorer/commandloop.hpp"
#include "explorer/primitives.hpp"
#include "explorer/screengrid.hpp"
#include "explorer/startup.hpp"
#include "files/answerfile.hpp"
#include "files/levelfile.hpp"
#include "graph/posstore.hpp"
#include "picture/graphics.hpp"
#include "picture/loading.hpp"
#include "picture/panel.hpp"
#include "picture/positions.hpp"
#include "picture/renderer.hpp"
#include "picture/walk.hpp"
#include "rules/level.hpp"
#include "web/page/webterminal.hpp"

namespace {

// The viewer's texts when none is given: level number 1, named NAMELESS.
constexpr const char* picturenumber = "1";
constexpr const char* picturename = "NAMELESS";

// The canvas under the viewer's drawing: always there, always 640 x 480;
// the page copies the frame buffer itself.
class CanvasScreen final : public tess::viewer::Screen {
public:
    int open(int& maxx, int& maxy) override
    {
        maxx = tess::viewer::screenwidth - 1;
        maxy = tess::viewer::screenheight - 1;
        return tess::viewer::graphicsok;
    }
    bool waitkey(const tess::viewer::Graphics&) override { return true; }
    void close() override {}
};

// What the page reads of the explorer between keys: the board as it is on
// the screen (a push under way included), its position, and the store.
struct Shown {
    tess::Board board;
    std::int32_t position = 0;
    bool picked = false;
    const tess::PosStore* store = nullptr;
    // Counts the changes of the board's cells, so that the page draws the
    // picture again only when it changed.
    std::int32_t boardchanges = 0;
};

// What the session waits for: a key, the byte that ends a fatal stop (as
// tessex waits for Enter), or nothing more.
enum class Waiting : std::uint8_t { key, enter, ended };

// What the entry points return while the session goes on; once it has
// ended, they return its exit code.
constexpr int going = -1;

struct Page {
    tess::WebTerminal term;
    tess::Session session{term};
    Waiting waiting = Waiting::key;
    int code = 0;
    Shown shown;
    tess::viewer::Graphics g;
    tess::viewer::Level lv;
    tess::viewer::PictureWalk walk;
    tess::Board walkboard;
};

std::unique_ptr<Page>& current()
{
    static std::unique_ptr<Page> p;
    return p;
}

Page& page()
{
    if (!current()) current() = std::make_unique<Page>();
    return *current();
}

void noteshown(Page& p, const tess::Explorer& e)
{
    Shown& s = p.shown;
    if (s.boardchanges == 0 || s.board.board != e.board.board || s.board.boardwidth != e.board.boardwidth)
        ++s.boardchanges;
    s.board = e.board;
    s.position = e.curpos;
    s.picked = e.picked != 0;
    s.store = &e.store;
}

// A fresh screen in the viewer's start state: black, white drawing and fill.
tess::viewer::Graphics& cleargraphics()
{
    CanvasScreen screen;
    tess::viewer::Graphics& g = page().g;
    g = tess::viewer::Graphics{};
    tess::viewer::initgraph(g, screen);
    return g;
}

bool fitsviewer(const tess::Board& b)
{
    return b.boardwidth <= tess::viewer::largestlevel && b.boardheight <= tess::viewer::largestlevel;
}

// Follows the explorer's answers until it waits for the page again.
int settle(Page& p, tess::Outcome o)
{
    for (;;) {
        switch (o.next) {
            case tess::Next::key:
                noteshown(p, p.session.explorer);
                p.waiting = Waiting::key;
                return going;
            case tess::Next::save: o = tess::saveandend(p.session.explorer); break;
            case tess::Next::stop:
                tess::bailoutscreen(p.session.con, o.message);
                p.waiting = Waiting::enter;
                return going;
            case tess::Next::end:
                p.waiting = Waiting::ended;
                p.code = o.code;
                return p.code;
        }
    }
}

// The keys given so far, each acted on as soon as it is whole.
int takekeys(Page& p)
{
    tess::Console& con = p.session.con;
    for (;;) {
        switch (p.waiting) {
            case Waiting::key:
                if (!tess::keyready(con, p.term.waiting())) return going;
                if (const int r = settle(p, tess::handlekey(p.session.explorer, tess::getkey(con))); r != going)
                    return r;
                break;
            case Waiting::enter:
                if (con.heldbyte == tess::nobyte && p.term.waiting().empty()) return going;
                tess::bailoutwait(con);
                p.waiting = Waiting::ended;
                p.code = 1;
                return p.code;
            case Waiting::ended: return p.code;
        }
    }
}

}  // namespace

extern "C" {

// Starts the explorer on the level at path (NAME, NAME.TXT beside NAME.AWR)
// as `tessex path` starts, in a fresh session: -1 when it waits for keys,
// else the exit code of a session that ended at once.
EMSCRIPTEN_KEEPALIVE int tessik_start(const char* path)
{
    // The session before is gone first: its files closed, its memory free.
    current().reset();
    Page& p = page();
    return settle(p, tess::startexplorer(p.session, std::string(path)));
}

// Keys for the explorer, as a pipe gives them to tessex: -1 while the
// session goes on, else its exit code. A prefix byte at the end waits for
// its code in the next call; keys after the end of the session are dropped.
EMSCRIPTEN_KEEPALIVE int tessik_keys(const unsigned char* bytes, int count)
{
    Page& p = page();
    if (p.waiting == Waiting::ended) return p.code;
    p.term.givekeys({reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count)});
    return takekeys(p);
}

// The lines for standard error of the session (tessex's notes at its end).
EMSCRIPTEN_KEEPALIVE const char* tessik_notes() { return page().term.notes().c_str(); }
EMSCRIPTEN_KEEPALIVE int tessik_bells() { return page().term.bells(); }

EMSCRIPTEN_KEEPALIVE const unsigned char* tessik_screenchars() { return page().term.screen().characters().data(); }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tessik_screenattrs() { return page().term.screen().attributes().data(); }
EMSCRIPTEN_KEEPALIVE int tessik_cursor()
{
    const tess::ScreenGrid& s = page().term.screen();
    return s.cursorrow() * tess::screencolumns + s.cursorcolumn();
}

// The position shown, or -1 before the first screen of the board.
EMSCRIPTEN_KEEPALIVE int tessik_position() { return page().shown.store ? page().shown.position : -1; }
EMSCRIPTEN_KEEPALIVE int tessik_picked() { return page().shown.picked ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int tessik_boardchanges() { return page().shown.boardchanges; }

// The viewer's 640 x 480 frame of the board on the screen, drawn as
// `tessview --position N` draws a stored position; null before the board is
// shown, or for a level larger than the viewer draws.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tessik_picture()
{
    Page& p = page();
    if (!p.shown.store || !fitsviewer(p.shown.board)) return nullptr;
    tess::viewer::Graphics& g = cleargraphics();
    tess::viewer::boardfromposition(p.lv, p.shown.board);
    tess::viewer::setupscreen(g, picturenumber, picturename);
    tess::viewer::drawcells(g, p.lv);
    return g.pixels.data();
}

// Walks the shortest known solution of the explorer's store, one push a
// step, as `tessview --solution` does: the number of steps, 0 when no
// solution is known, -1 when there is nothing to walk (no board shown, a
// level larger than the viewer draws, parents that loop).
EMSCRIPTEN_KEEPALIVE int tessik_walk()
{
    Page& p = page();
    if (!p.shown.store || !fitsviewer(p.shown.board)) return -1;
    const std::int32_t won = tess::viewer::bestwon(*p.shown.store);
    if (won < 0) return 0;
    const std::vector<std::int32_t> path = tess::viewer::pathto(*p.shown.store, won);
    if (path.empty()) return -1;
    p.walkboard = p.shown.board;
    tess::viewer::buildwalk(p.walk, *p.shown.store, p.walkboard, path, tess::viewer::Steps::pushes);
    return static_cast<int>(p.walk.frames.size());
}

EMSCRIPTEN_KEEPALIVE int tessik_walkmoves() { return page().walk.moves; }
EMSCRIPTEN_KEEPALIVE int tessik_walkmove(int k)
{
    const tess::viewer::PictureWalk& w = page().walk;
    return k >= 0 && static_cast<std::size_t>(k) < w.frames.size() ? w.frames[static_cast<std::size_t>(k)].move : -1;
}

// Step k of the walk, with "Move k of M" in the right status bar.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tessik_walkpicture(int k)
{
    Page& p = page();
    if (k < 0 || static_cast<std::size_t>(k) >= p.walk.frames.size()) return nullptr;
    tess::viewer::Graphics& g = cleargraphics();
    tess::viewer::drawframe(g, p.lv, picturenumber, picturename, p.walk.frames[static_cast<std::size_t>(k)],
                            p.walk.moves);
    return g.pixels.data();
}

// Checks the answer file of the level at stem (stem.TXT, stem.AWR) as the
// explorer checks them at its start, without writing anything: an empty
// text when the file may be used, else the explorer's message.
EMSCRIPTEN_KEEPALIVE const char* tessik_checkanswers(const char* stem)
{
    auto board = std::make_unique<tess::Board>();
    auto store = std::make_unique<tess::PosStore>();
    const std::string name(stem);
    if (!tess::readleveltext(*board, name + ".TXT")) return tess::nolevelmessage;
    tess::measurelevel(*board);
    if (!tess::levelfits(*board)) return tess::toolargemessage;
    // A file that cannot be read at all is no answer file either.
    if (tess::readanswers(*store, *board, name) != tess::AnswerLoad::loaded) return tess::damagedmessage.data();
    return "";
}

}  // extern "C"
