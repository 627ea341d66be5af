// The web edition's entry points: the page starts the explorer on a level
// that it put on the file system, hands it keys, and reads back the screen,
// the position shown, what the page's panel says of it (the moves, the best
// known solution, the piece held) and the viewer's pictures of the board;
// it shows a stored position as a jump does, takes the answer image after a
// drop to keep it at once, walks the shortest known solution in pictures,
// and checks an answer file as the explorer checks it before it stores one. The page owns the loop: each key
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
#include "explorer/display.hpp"
#include "explorer/panel.hpp"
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
#include "rules/move.hpp"
#include "rules/notation.hpp"
#include "web/page/boardpicture.hpp"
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

// What the page's panel shows, read by the page as 32-bit words in this
// order (tessik.js names them alike, in statefields).
struct PageState {
    std::int32_t position = -1;  // -1 before the board is shown
    std::int32_t moves = 0;      // from the start to the position shown
    std::int32_t best = -1;      // the moves of the shortest known solution, -1 for none
    std::int32_t held = 0;       // the character of the piece held on the screen, 0 for none
    std::int32_t heldcells = 0;  // how many cells it has (tessik_heldcells lists them)
    std::int32_t won = 0;        // 1 when the position shown is won
    std::int32_t cursorx = 0;    // the cursor's cell
    std::int32_t cursory = 0;
    std::int32_t columns = 0;  // the board's measured size
    std::int32_t rows = 0;
    std::int32_t edits = 0;  // changes whenever the store does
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
    std::vector<std::int32_t> walkpath;
    tess::Board walkboard;
    PageState state;
    // The store's edits when best was last found, so that it is found again
    // only after a change.
    std::uint64_t bestedits = 0;
    bool bestfound = false;
    tess::BoardPicture picture;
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

// The moves of the shortest known solution, -1 for none.
std::int32_t bestmoves(Page& p, const tess::PosStore& store)
{
    if (!p.bestfound || p.bestedits != store.edits) {
        const std::int32_t won = tess::viewer::bestwon(store);
        p.state.best = won < 0 ? -1 : tess::movesof(store, won);
        p.bestedits = store.edits;
        p.bestfound = true;
    }
    return p.state.best;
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

    PageState& st = p.state;
    st.position = e.curpos;
    st.moves = tess::movesof(e.store, e.curpos);
    st.best = bestmoves(p, e.store);
    st.won = tess::iswon(e.store, e.curpos) ? 1 : 0;
    st.cursorx = e.board.cursorx;
    st.cursory = e.board.cursory;
    st.columns = e.board.boardwidth;
    st.rows = e.board.boardheight;
    st.edits = static_cast<std::int32_t>(e.store.edits & 0x7FFFFFFF);
    st.boardchanges = s.boardchanges;
    st.held = 0;
    st.heldcells = 0;
    if (s.picked) {
        // The piece under the cursor, gathered on the copy as a push gathers
        // it: the cursor stands on its anchor from the pick-up on.
        tess::gatherpiece(s.board, e.board.cursorx, e.board.cursory);
        st.held = tess::cellglyph(e.board.board[e.board.cursorx][e.board.cursory]);
        st.heldcells = s.board.piececount;
    }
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

// The session's explorer, while it waits for a key.
tess::Explorer* waitingexplorer()
{
    Page& p = page();
    return p.shown.store && p.waiting == Waiting::key ? &p.session.explorer : nullptr;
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

// What the last of the page's pictures holds: width and height in pixels,
// why there is none (tess::NoPicture), and the board's columns and rows.
struct PictureInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t why = 0;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::int32_t cellx = 0;  // the pixel of the top left corner of cell (0, 0)
    std::int32_t celly = 0;
    std::int32_t cellsize = 0;  // the pixels from one cell to the next
};

PictureInfo pictureinfo;

std::int32_t checkedbest = -1;

const std::uint8_t* shownpicture(const tess::BoardPicture& picture)
{
    pictureinfo = {picture.image.width,
                   picture.image.height,
                   static_cast<std::int32_t>(picture.why),
                   picture.columns,
                   picture.rows,
                   tess::viewer::cellleft(1) - picture.area.left,
                   tess::viewer::celltop(1) - picture.area.top,
                   tess::viewer::cellleft(1) - tess::viewer::cellleft(0)};
    return picture.image.pixels.empty() ? nullptr : picture.image.pixels.data();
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

// What the page's panel shows of the session (PageState).
EMSCRIPTEN_KEEPALIVE const PageState* tessik_state() { return &page().state; }

// The cells of the piece held as pairs of bytes, column and row:
// state.heldcells of them.
EMSCRIPTEN_KEEPALIVE const tess::Place* tessik_heldcells() { return page().shown.board.piececells.data(); }

// Shows stored position n as a jump to it shows it (Home, a letter, F6):
// curpos, the whole screen drawn again, the cursor for the next key. Returns
// as tessik_keys does; a position that is not stored, or a session that
// does not wait for a key, is left as it is.
EMSCRIPTEN_KEEPALIVE int tessik_show(int n)
{
    Page& p = page();
    tess::Explorer* e = waitingexplorer();
    if (!e) return p.waiting == Waiting::ended ? p.code : going;
    if (n < 0 || n >= tess::slotcount || !tess::slotused(e->store, n)) return going;
    e->curpos = n;
    tess::redrawall(*e);
    // An ignored key: only the cursor is put for the next key.
    return settle(p, tess::handlekey(*e, tess::keyunknown));
}

EMSCRIPTEN_KEEPALIVE int tessik_stored(int n)
{
    const tess::Explorer* e = waitingexplorer();
    return e && n >= 0 && n < tess::slotcount && tess::slotused(e->store, n) ? 1 : 0;
}

// The answer image of the store, the bytes that the save at the end would
// write now, and its length; nothing while no session waits for a key.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tessik_answerimage()
{
    const tess::Explorer* e = waitingexplorer();
    return e ? tess::answerimage(e->store).data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE int tessik_answerlength()
{
    const tess::Explorer* e = waitingexplorer();
    return e ? static_cast<int>(tess::answerimage(e->store).size()) : 0;
}

// The screen's column and row (from 0) of board cell (0, 0), as column +
// 256 * row.
EMSCRIPTEN_KEEPALIVE int tessik_boardorigin() { return (tess::boardcolumn - 1) + 256 * (tess::boardrow - 1); }

// The board cell at column and row of the screen (both from 0) as x + 256 *
// y, or -1 where no cell of the board shows: the header, the row numbers,
// the panel, which is drawn over a board 48 columns wide or more.
EMSCRIPTEN_KEEPALIVE int tessik_screencell(int column, int row)
{
    const Shown& s = page().shown;
    const int x = column - (tess::boardcolumn - 1);
    const int y = row - (tess::boardrow - 1);
    if (!s.store || column >= tess::panelcolumn - 1 || row >= tess::screenrows || !tess::insidearea(s.board, x, y))
        return -1;
    return x + 256 * y;
}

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

// The page's picture of the board on the screen, as `tessview --board
// --position N` draws a stored position: colour numbers row by row, or null
// where tessik_pictureinfo says why there is none.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tessik_boardpicture()
{
    Page& p = page();
    if (!p.shown.store) {
        p.picture = {};
        return shownpicture(p.picture);
    }
    tess::drawboardpicture(p.picture, cleargraphics(), p.lv, p.shown.board);
    return shownpicture(p.picture);
}

EMSCRIPTEN_KEEPALIVE const PictureInfo* tessik_pictureinfo() { return &pictureinfo; }

// The board cell under pixel (x, y) of the last of the page's pictures, as x
// + 256 * y, or -1.
EMSCRIPTEN_KEEPALIVE int tessik_picturecell(int x, int y) { return tess::cellatpixel(page().picture, x, y); }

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
    p.walkpath = path;
    tess::viewer::buildwalk(p.walk, *p.shown.store, p.walkboard, path, tess::viewer::Steps::pushes);
    return static_cast<int>(p.walk.frames.size());
}

EMSCRIPTEN_KEEPALIVE int tessik_walkmoves() { return page().walk.moves; }
EMSCRIPTEN_KEEPALIVE int tessik_walkmove(int k)
{
    const tess::viewer::PictureWalk& w = page().walk;
    return k >= 0 && static_cast<std::size_t>(k) < w.frames.size() ? w.frames[static_cast<std::size_t>(k)].move : -1;
}

// The stored position that step k of the walk shows, the last step of its
// move; -1 for a step within a move, and for no step.
EMSCRIPTEN_KEEPALIVE int tessik_walkstored(int k)
{
    const Page& p = page();
    const std::vector<tess::viewer::Frame>& f = p.walk.frames;
    if (k < 0 || static_cast<std::size_t>(k) >= f.size()) return -1;
    const auto at = static_cast<std::size_t>(k);
    if (at + 1 < f.size() && f[at + 1].move == f[at].move) return -1;
    const auto move = static_cast<std::size_t>(f[at].move);
    return move < p.walkpath.size() ? p.walkpath[move] : -1;
}

// The stored position that move m of the walk reaches (0: the start), -1
// for no move.
EMSCRIPTEN_KEEPALIVE int tessik_walkposition(int m)
{
    const std::vector<std::int32_t>& path = page().walkpath;
    return m >= 0 && static_cast<std::size_t>(m) < path.size() ? path[static_cast<std::size_t>(m)] : -1;
}

// Step k of the walk as the page's picture, the board alone.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tessik_walkboard(int k)
{
    Page& p = page();
    if (k < 0 || static_cast<std::size_t>(k) >= p.walk.frames.size()) return nullptr;
    tess::drawwalkpicture(p.picture, cleargraphics(), p.lv, p.walk.frames[static_cast<std::size_t>(k)], p.walk.moves,
                          p.walkboard);
    return shownpicture(p.picture);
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
// text when the file may be used, else the explorer's message. The moves of
// the shortest solution the file knows are then in tessik_checkedbest.
EMSCRIPTEN_KEEPALIVE const char* tessik_checkanswers(const char* stem)
{
    checkedbest = -1;
    auto board = std::make_unique<tess::Board>();
    auto store = std::make_unique<tess::PosStore>();
    const std::string name(stem);
    if (!tess::readleveltext(*board, name + ".TXT")) return tess::nolevelmessage;
    tess::measurelevel(*board);
    if (!tess::levelfits(*board)) return tess::toolargemessage;
    // A file that cannot be read at all is no answer file either.
    if (tess::readanswers(*store, *board, name) != tess::AnswerLoad::loaded) return tess::damagedmessage.data();
    const std::int32_t won = tess::viewer::bestwon(*store);
    checkedbest = won < 0 ? -1 : tess::movesof(*store, won);
    return "";
}

// The moves of the shortest solution in the answer file last checked, -1
// for none.
EMSCRIPTEN_KEEPALIVE int tessik_checkedbest() { return checkedbest; }

}  // extern "C"
