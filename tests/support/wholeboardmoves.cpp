// The move search kept as it was when it copied every intermediate board
// whole, with the engine, tile effects, relabelling and opening of the gates
// it ran on (names prefixed "ref").
#include "tests/support/wholeboardmoves.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "rules/cellhash.hpp"
#include "rules/effects.hpp"
#include "rules/relabel.hpp"

namespace tess::testing::wholeboard {

// ---- the relabelling and the opening of the gates ----

void refrelabelpieces(Board& b)
{
    const int w = b.areawidth;
    const int h = b.areaheight;
    // label[t] is the new code of the piece with old code t, 0 until met.
    std::array<std::uint16_t, sliderflag> label{};
    cellword next = 0x41;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            cellword c = b.board[x][y];
            cellword t = tilecode(c);
            if (keptcode(t)) continue;
            if (label[t] == 0) {
                label[t] = static_cast<std::uint16_t>(next);
                next = nextlabel(next);
            }
            b.board[x][y] = floorclass(c) | label[t];
        }
}

void refopengates(Board& b)
{
    const int w = b.areawidth;
    const int h = b.areaheight;
    // open[g]: gate group g has no unmarked gate left.
    std::array<std::uint8_t, 256> open;
    open.fill(1);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (b.board[x][y] == gatetile) open[b.gategroup[x][y]] = 0;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (b.board[x][y] == markedgatetile && open[b.gategroup[x][y]] != 0) b.board[x][y] = emptytile;
}

namespace {

// The four neighbours in the order the effects visit them.
std::array<Cell, 4> neighbours(int x, int y) { return {{{x, y - 1}, {x, y + 1}, {x - 1, y}, {x + 1, y}}}; }

// A plus that stops beside another plus or beside barrier floor is used up
// together with the plus and the barrier it met.
bool plusmeets(Board& b, int nx, int ny)
{
    bool hit = false;
    for (Cell c : neighbours(nx, ny))
        if (tileat(b, c.x, c.y) == plustile) {
            leavecell(b, c.x, c.y);
            hit = true;
        }
    for (Cell c : neighbours(nx, ny))
        if (insidearea(b, c.x, c.y) && floorclass(b.board[c.x][c.y]) == barrierfloor) {
            b.board[c.x][c.y] = tilecode(b.board[c.x][c.y]);
            hit = true;
        }
    if (hit) leavecell(b, nx, ny);
    return hit;
}

// A loose ankh that stops beside fixed ankhs turns them into walls on their
// own floor and is used up.
bool ankhmeets(Board& b, int nx, int ny)
{
    bool hit = false;
    for (Cell c : neighbours(nx, ny))
        if (tileat(b, c.x, c.y) == fixedankhtile) {
            b.board[c.x][c.y] = floorclass(b.board[c.x][c.y]) | walltile;
            hit = true;
        }
    if (hit) leavecell(b, nx, ny);
    return hit;
}

// Every gate beside any "@" cell of the inner area becomes a marked gate.
void markgates(Board& b)
{
    const Area a = areaof(b);
    for (int x = 1; x < a.w - 1; ++x)
        for (int y = 1; y < a.h - 1; ++y) {
            if (tilecode(b.board[x][y]) != playertile) continue;
            for (Cell c : neighbours(x, y))
                if (tilecode(b.board[c.x][c.y]) == gatetile) b.board[c.x][c.y] = markedgatetile;
        }
}

// True when the piece in piecemask has at least one cell and every cell of
// it stands on floor class f. An empty mask is no piece and stands nowhere.
bool whollyon(const Board& b, cellword f)
{
    bool any = false;
    bool off = anypiececell(b, [&](int x, int y) {
        any = true;
        return floorclass(b.board[x][y]) != f;
    });
    return any && !off;
}

// Removes the piece in piecemask, leaving empty floor of each cell's class.
void removepiece(Board& b)
{
    anypiececell(b, [&](int x, int y) {
        b.board[x][y] = floorclass(b.board[x][y]) | emptytile;
        return false;
    });
}

}  // namespace

Effect reftileeffects(Board& b, cellword t, int nx, int ny)
{
    if (t == plustile && plusmeets(b, nx, ny)) return Effect::changed;
    if (t == looseankhtile && ankhmeets(b, nx, ny)) {
        wakesleepers(b);
        return Effect::changed;
    }
    bool player = tileat(b, nx, ny) == playertile;
    if (player) markgates(b);
    if (whollyon(b, exitfloor)) {
        removepiece(b);
        return Effect::changed;
    }
    if (player && whollyon(b, goalfloor)) {
        removepiece(b);
        return Effect::won;
    }
    return Effect::none;
}

namespace {

bool isdirection(int dx, int dy) { return (dx == 0 && (dy == 1 || dy == -1)) || (dy == 0 && (dx == 1 || dx == -1)); }

bool isblobtile(cellword t) { return t == blobtile || t == blobtile2; }

// Empties the piece: only its listed cells are 1 in the mask.
void clearpiece(Board& b)
{
    anypiececell(b, [&](int x, int y) {
        b.piecemask[x][y] = 0;
        return false;
    });
    b.piececount = 0;
}

// Adds (x, y), not yet in the piece, to it.
void addcell(Board& b, int x, int y)
{
    b.piecemask[x][y] = 1;
    b.piececells[static_cast<std::size_t>(b.piececount++)] = {static_cast<std::uint8_t>(x),
                                                              static_cast<std::uint8_t>(y)};
}

bool inmask(const Board& b, const Area& a, int x, int y) { return a.inside(x, y) && b.piecemask[x][y] != 0; }

cellword tilein(const Board& b, const Area& a, int x, int y)
{
    return a.inside(x, y) ? tilecode(b.board[x][y]) : outsidetile;
}

// A letter piece is every cell of the inner area with its tile code, whether
// the cells touch or not. The caller has emptied the piece.
void gatherletter(Board& b, cellword t)
{
    const Area a = areaof(b);
    std::int32_t n = b.piececount;  // counted here: a store into the mask could otherwise be taken to change it
    for (int x = 1; x < a.w - 1; ++x)
        for (int y = 1; y < a.h - 1; ++y)
            if (tilecode(b.board[x][y]) == t) {
                b.piecemask[x][y] = 1;
                b.piececells[static_cast<std::size_t>(n++)] = {static_cast<std::uint8_t>(x),
                                                               static_cast<std::uint8_t>(y)};
            }
    b.piececount = n;
}

// Adds to the piece every "%" and "/" cell connected to (x, y) through such
// cells; stops at cells already in it.
void floodblob(Board& b, int x, int y)
{
    floodfill(b, x, y, [&](int cx, int cy) {
        if (!isblobtile(tilecode(b.board[cx][cy])) || b.piecemask[cx][cy] != 0) return false;
        addcell(b, cx, cy);
        return true;
    });
}

// The blob kind that a moving blob may not come to touch; 0 for every other
// piece, a code no cell holds.
cellword opposingblob(cellword t)
{
    if (t == blobtile) return blobtile2;
    if (t == blobtile2) return blobtile;
    return 0;
}

// True when one of the four neighbours of (x, y) holds tile code o; cells
// outside the measured area hold none.
bool touches(const Board& b, const Area& a, int x, int y, cellword o)
{
    return tilein(b, a, x - 1, y) == o || tilein(b, a, x + 1, y) == o || tilein(b, a, x, y - 1) == o ||
           tilein(b, a, x, y + 1) == o;
}

// What the scan of the piece's cells before a move found.
enum class Scan {
    free,
    blocked,
    leavefault,  // free, but a cell the piece would leave holds no tile
};

// The blocking rules: a leading cell of the piece, one whose target holds no
// cell of the piece, may not go on when the target is not empty, is barrier
// floor, or (for a blob) touches a cell of the opposing kind. Any blocked
// leading cell refuses the move, so the order of the cells does not matter.
//
// The same scan makes the shift's consistency checks, so that the shift
// never stops half-way: a cell the piece leaves (one that no piece cell
// follows into) must hold a tile, and a cell it enters must be empty, which
// the blocking rules already demand. On a board the rules made the piece's
// cells hold its own tile, so neither check ever fails.
Scan scanpiece(const Board& b, int dx, int dy, cellword opposing)
{
    const Area a = areaof(b);
    bool fault = false;
    bool blocked = anypiececell(b, [&](int x, int y) {
        if (!inmask(b, a, x - dx, y - dy) && tilecode(b.board[x][y]) == emptytile) fault = true;
        int tx = x + dx;
        int ty = y + dy;
        if (inmask(b, a, tx, ty)) return false;
        return tilein(b, a, tx, ty) != emptytile || floorclass(b.board[tx][ty]) == barrierfloor ||
               (opposing != 0 && touches(b, a, tx, ty, opposing));
    });
    return blocked ? Scan::blocked : fault ? Scan::leavefault : Scan::free;
}

// The top-left-most cell of the piece, the first of a row-by-row scan; the
// caller knows the piece is not empty.
Cell findanchor(const Board& b)
{
    Cell anchor{maxside, maxside};
    anypiececell(b, [&](int x, int y) {
        if (y < anchor.y || (y == anchor.y && x < anchor.x)) anchor = {x, y};
        return false;
    });
    return anchor;
}

// Moves every cell of the piece by (dx, dy): a cell is entered when a piece
// cell moves into it and no piece cell was there, and left when it holds a
// piece cell and no piece cell follows into it. The decisions depend on
// piecemask alone, which the shift does not change, so the order of the
// visits does not matter; the scan before it has made sure that every cell
// entered lies inside the measured area.
void shift(Board& b, int dx, int dy, cellword p)
{
    const Area a = areaof(b);
    anypiececell(b, [&](int x, int y) {
        int tx = x + dx;
        int ty = y + dy;
        if (a.inside(tx, ty) && b.piecemask[tx][ty] == 0) b.board[tx][ty] = floorclass(b.board[tx][ty]) | p;
        if (!inmask(b, a, x - dx, y - dy)) leavecell(b, x, y);
        return false;
    });
}

MoveResult fromeffect(Effect e)
{
    switch (e) {
        case Effect::changed: return MoveResult::dropped;
        case Effect::won: return MoveResult::won;
        default: return MoveResult::moved;
    }
}

}  // namespace

MoveKind refmovekind(cellword t)
{
    switch (t) {
        case emptytile:
        case walltile:
        case gatetile:
        case markedgatetile:
        case fixedankhtile:
        case sleepertile: return MoveKind::none;
        case looseankhtile:
        case plustile: return MoveKind::onecell;
        case blobtile:
        case blobtile2: return MoveKind::blob;
        default: return MoveKind::letter;
    }
}

void refgatherpiece(Board& b, int x, int y)
{
    clearpiece(b);
    if (!insidearea(b, x, y)) return;
    cellword t = tilecode(b.board[x][y]);
    switch (refmovekind(t)) {
        case MoveKind::none: break;
        case MoveKind::onecell: addcell(b, x, y); break;
        case MoveKind::blob: floodblob(b, x, y); break;
        case MoveKind::letter: gatherletter(b, t); break;
    }
}

MoveResult refmovepiece(Board& b, int x, int y, int dx, int dy, MoveMode mode)
{
    x &= 0xFF;
    y &= 0xFF;
    const bool performing = mode == MoveMode::perform;
    if (!isdirection(dx, dy) || !insidearea(b, x, y)) return MoveResult::blocked;

    cellword t = tilecode(b.board[x][y]);
    MoveKind kind = refmovekind(t);
    if (kind == MoveKind::none) return MoveResult::blocked;
    if (kind == MoveKind::onecell) {
        // The test of a one-cell piece looks at its target alone: not at
        // its floor, and it leaves the cursor where it is.
        if (tileat(b, x + dx, y + dy) != emptytile) return MoveResult::blocked;
        if (!performing) return MoveResult::moved;
    }
    refgatherpiece(b, x, y);
    // A letter cell on the outermost ring belongs to no piece: nothing moves.
    if (b.piecemask[x][y] == 0) return MoveResult::blocked;

    Scan scan = scanpiece(b, dx, dy, opposingblob(t));
    if (scan == Scan::blocked) return MoveResult::blocked;

    Cell anchor = findanchor(b);
    b.cursorx = static_cast<std::uint8_t>(anchor.x);
    b.cursory = static_cast<std::uint8_t>(anchor.y);
    cellword p = tilecode(b.board[anchor.x][anchor.y]);

    // The slider rule: a slider whose anchor continues downwards moves only
    // up and down, one whose anchor continues to the right only sideways.
    if (p & sliderflag) {
        if (dy == 0 && tileat(b, anchor.x, anchor.y + 1) == p) return MoveResult::blocked;
        if (dx == 0 && tileat(b, anchor.x + 1, anchor.y) == p) return MoveResult::blocked;
    }
    if (!performing) return MoveResult::moved;

    if (scan == Scan::leavefault) return MoveResult::leavefault;
    shift(b, dx, dy, p);

    // The piece at its new place, found again from the cell the cursor was
    // on: a blob takes in any blob it now touches.
    int nx = x + dx;
    int ny = y + dy;
    refgatherpiece(b, nx, ny);
    return fromeffect(reftileeffects(b, t, nx, ny));
}

void refstepcursor(Board& b, int dx, int dy)
{
    if (dy < 0 && b.cursory > 0) --b.cursory;
    if (dy > 0 && b.cursory < b.areaheight - 1) ++b.cursory;
    if (dx < 0 && b.cursorx > 0) --b.cursorx;
    if (dx > 0 && b.cursorx < b.areawidth - 1) ++b.cursorx;
}

MoveResult refpush(Board& b, int dx, int dy)
{
    MoveResult r = refmovepiece(b, b.cursorx, b.cursory, dx, dy, MoveMode::perform);
    if (piecemoved(r)) refstepcursor(b, dx, dy);
    return r;
}

bool refpickup(Board& b)
{
    for (Direction d : pickorder)
        if (refmovepiece(b, b.cursorx, b.cursory, d.dx, d.dy, MoveMode::test) == MoveResult::moved) return true;
    return false;
}

void refdropboard(Board& b)
{
    refopengates(b);
    refrelabelpieces(b);
}

// One intermediate board of a move: its cells, the cursor, and the push that
// reached it from its parent.
struct MoveStates {
    std::size_t stride = 0;  // words of one state: the cells, then the cursor key
    std::vector<std::uint16_t> cells;
    std::vector<std::int32_t> parent;
    std::vector<std::int8_t> direction;  // index into pickorder
    std::vector<std::uint16_t> cursor;   // x | y << 8
    std::int32_t count = 0;
    std::vector<std::uint32_t> slotstate;  // open addressing: state index, valid when
    std::vector<std::uint32_t> slotstamp;  // the stamp equals `stamp`
    std::uint32_t stamp = 0;
};

struct MoveScratch {
    Area area;  // the area the tables below are laid out for
    MoveStates states;
    std::vector<std::uint16_t> position;   // the cells of the position being enumerated, column by column
    std::vector<std::uint32_t> codestamp;  // letter codes picked in this position
    std::array<std::array<std::uint32_t, maxside>, maxside> blobstamp{};     // blob cells grouped
    std::array<std::array<std::uint16_t, maxside>, maxside> blobgroup{};     // the group of each blob cell
    std::array<std::array<std::int32_t, 2>, maxside * maxside> blobfirst{};  // first "%" and "/" cell of a group
    std::array<std::uint8_t, maxside * maxside> blobdone{};                  // the group was picked up in this position
    std::uint32_t pickstamp = 0;
};

MoveSearch::MoveSearch() : scratch(std::make_unique<MoveScratch>())
{
    scratch->codestamp.assign(std::size_t{tilemask} + 1, 0);
}

MoveSearch::~MoveSearch() = default;

namespace {

constexpr std::uint16_t lettercursor = 0xFFFF;  // the cursor key of every letter-piece state

std::uint16_t packcursor(int x, int y) { return static_cast<std::uint16_t>(x | (y << 8)); }

// The pieces of one position, each with the cell it is picked up at.
struct Pick {
    std::uint8_t x, y;
    MoveKind kind;
    std::int32_t blob;  // the blob group, -1 for the other kinds
};

// ---- the intermediate boards of one move ----

// The measured area as 16-bit cells, column by column: every cellword the
// rules make fits 16 bits, as the position store keeps them.
void copyout(const Board& b, Area a, std::uint16_t* out)
{
    for (int x = 0; x < a.w; ++x)
        for (int y = 0; y < a.h; ++y) *out++ = static_cast<std::uint16_t>(b.board[x][y]);
}

void copyin(Board& b, Area a, const std::uint16_t* in)
{
    for (int x = 0; x < a.w; ++x)
        for (int y = 0; y < a.h; ++y) b.board[x][y] = *in++;
}

// Lays the tables out for boards of the area a.
void fitscratch(MoveScratch& s, Area a)
{
    s.area = a;
    MoveStates& m = s.states;
    m.stride = static_cast<std::size_t>(a.w) * static_cast<std::size_t>(a.h) + 1;
    m.cells.clear();
    m.parent.clear();
    m.direction.clear();
    m.cursor.clear();
    m.count = 0;
    m.slotstate.assign(1024, 0);
    m.slotstamp.assign(1024, 0);
    m.stamp = 1;
    s.position.resize(m.stride - 1);
}

void resetstates(MoveStates& m)
{
    m.count = 0;
    // A new stamp empties every slot at once; on wrap-around the stamps are
    // cleared for real.
    if (++m.stamp == 0) {
        std::fill(m.slotstamp.begin(), m.slotstamp.end(), 0u);
        m.stamp = 1;
    }
}

const std::uint16_t* statecells(const MoveStates& m, std::int32_t i)
{
    return m.cells.data() + static_cast<std::size_t>(i) * m.stride;
}

std::uint64_t statehash(const MoveStates& m, std::int32_t i)
{
    return hashbytes(reinterpret_cast<const std::uint8_t*>(statecells(m, i)), m.stride * sizeof(std::uint16_t));
}

void growslots(MoveStates& m)
{
    std::size_t size = m.slotstate.size() * 2;
    m.slotstate.assign(size, 0);
    m.slotstamp.assign(size, 0);
    m.stamp = 1;
    for (std::int32_t i = 0; i < m.count; ++i) {
        std::size_t j = static_cast<std::size_t>(statehash(m, i)) & (size - 1);
        while (m.slotstamp[j] == m.stamp) j = (j + 1) & (size - 1);
        m.slotstamp[j] = m.stamp;
        m.slotstate[j] = static_cast<std::uint32_t>(i);
    }
}

enum class Added { added, known, full };

// Adds the board as it stands in b as the next state, unless the same cells
// and cursor key are there already.
Added addstate(MoveScratch& s, const Board& b, std::uint16_t cursorkey, std::int32_t parent, int direction)
{
    MoveStates& m = s.states;
    std::size_t need = (static_cast<std::size_t>(m.count) + 1) * m.stride;
    if (need > m.cells.size()) {
        if (need * sizeof(std::uint16_t) > maxmovebytes) return Added::full;
        m.cells.resize(std::max(need, std::min(m.cells.size() * 2, maxmovebytes / sizeof(std::uint16_t))));
    }
    std::uint16_t* cells = m.cells.data() + static_cast<std::size_t>(m.count) * m.stride;
    copyout(b, s.area, cells);
    cells[m.stride - 1] = cursorkey;

    std::size_t size = m.slotstate.size();
    std::size_t j = static_cast<std::size_t>(statehash(m, m.count)) & (size - 1);
    for (; m.slotstamp[j] == m.stamp; j = (j + 1) & (size - 1))
        if (std::memcmp(statecells(m, static_cast<std::int32_t>(m.slotstate[j])), cells,
                        m.stride * sizeof(std::uint16_t)) == 0)
            return Added::known;
    m.slotstamp[j] = m.stamp;
    m.slotstate[j] = static_cast<std::uint32_t>(m.count);
    std::size_t i = static_cast<std::size_t>(m.count);
    if (m.parent.size() <= i) {
        m.parent.resize(2 * i + 16);
        m.direction.resize(2 * i + 16);
        m.cursor.resize(2 * i + 16);
    }
    m.parent[i] = parent;
    m.direction[i] = static_cast<std::int8_t>(direction);
    m.cursor[i] = packcursor(b.cursorx, b.cursory);
    ++m.count;
    if (static_cast<std::size_t>(m.count) * 2 > size) growslots(m);
    return Added::added;
}

// Puts state i on b, cursor included.
void loadstate(const MoveScratch& s, Board& b, std::int32_t i)
{
    copyin(b, s.area, statecells(s.states, i));
    b.cursorx = static_cast<std::uint8_t>(s.states.cursor[static_cast<std::size_t>(i)] & 0xFF);
    b.cursory = static_cast<std::uint8_t>(s.states.cursor[static_cast<std::size_t>(i)] >> 8);
}

// ---- one move: every board that one picked piece can be dropped on ----

// The drop of a move. Gates change only when the "@" piece moves (it marks
// them) and every position but the start is the canonical board of a drop,
// whose gates were opened then; so for any other piece, away from the
// start, opengates would find nothing to open and is left out.
void dropmove(Board& b, bool gatesmayopen)
{
    if (gatesmayopen) {
        refdropboard(b);
        return;
    }
    refrelabelpieces(b);
}

// One enumeration: the scratch, the board it runs on and where the moves go.
struct Run {
    MoveSearch& search;
    MoveScratch& s;
    Board& b;
    bool start;
    MoveVisitor visit;
};

MovesEnd runmove(Run& run, const Pick& pick)
{
    MoveScratch& s = run.s;
    Board& b = run.b;
    const MoveKind kind = pick.kind;
    resetstates(s.states);
    const bool gatesmayopen = run.start || tilecode(b.board[b.cursorx][b.cursory]) == playertile;
    const std::uint8_t fromx = b.cursorx;
    const std::uint8_t fromy = b.cursory;
    auto cursorkey = [&] { return kind == MoveKind::letter ? lettercursor : packcursor(b.cursorx, b.cursory); };
    if (addstate(s, b, cursorkey(), -1, -1) == Added::full) return MovesEnd::toomany;
    std::int32_t inboard = 0;  // the state b holds, -1 after a drop
    for (std::int32_t i = 0; i < s.states.count; ++i) {
        if (inboard != i) loadstate(s, b, i);
        inboard = i;
        const std::uint8_t cx = b.cursorx;
        const std::uint8_t cy = b.cursory;
        for (int d = 0; d < 4; ++d) {
            ++run.search.pushes;
            // A refused push leaves the board as it was, but the slider rule
            // may have put the cursor on the anchor; the held piece's cursor
            // is on the anchor already, so that changes nothing, but it is
            // put back all the same.
            MoveResult r =
                refpush(b, pickorder[static_cast<std::size_t>(d)].dx, pickorder[static_cast<std::size_t>(d)].dy);
            if (!piecemoved(r)) {
                b.cursorx = cx;
                b.cursory = cy;
                continue;
            }
            if (dropsitself(r)) {
                FoundMove f{pick.x,    pick.y,
                            fromx,     fromy,
                            b.cursorx, b.cursory,
                            true,      r == MoveResult::won,
                            i,         static_cast<std::int8_t>(d)};
                dropmove(b, gatesmayopen);
                if (run.visit(f, b) == Flow::stop) return MovesEnd::stopped;
                loadstate(s, b, i);
                continue;
            }
            if (addstate(s, b, cursorkey(), i, d) == Added::full) return MovesEnd::toomany;
            // Back to state i for the next push: its cells as stored.
            copyin(b, s.area, statecells(s.states, i));
            b.cursorx = cx;
            b.cursory = cy;
        }
        // Enter drops the piece where state i has it.
        if (i > 0 || run.start) {
            FoundMove f{pick.x, pick.y, fromx, fromy, b.cursorx, b.cursory, false, false, i, -1};
            dropmove(b, gatesmayopen);
            inboard = -1;
            if (run.visit(f, b) == Flow::stop) return MovesEnd::stopped;
        }
    }
    return MovesEnd::done;
}

// The next stamp of a table that is emptied by a new stamp; on wrap-around
// the table is cleared for real.
template <class F>
std::uint32_t nextstamp(std::uint32_t& stamp, F&& clear)
{
    if (++stamp == 0) {
        clear();
        stamp = 1;
    }
    return stamp;
}

// The pieces of the position on b in the order of a row-by-row scan, each
// at its pick-up cell. The blob cells are grouped as the move engine groups
// them: "%" and "/" cells joined by orthogonal steps.
int findpicks(MoveScratch& s, const Board& b, std::array<Pick, maxside * maxside>& picks)
{
    const int w = s.area.w;
    const int h = s.area.h;
    std::uint32_t stamp = nextstamp(s.pickstamp, [&] {
        std::fill(s.codestamp.begin(), s.codestamp.end(), 0u);
        for (auto& column : s.blobstamp) column.fill(0);
    });
    int n = 0;
    int groups = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            cellword t = tilecode(b.board[x][y]);
            MoveKind kind = refmovekind(t);
            std::int32_t blob = -1;
            switch (kind) {
                case MoveKind::none: continue;
                case MoveKind::onecell: break;
                case MoveKind::letter:
                    // A letter piece is gathered from the inner area only; a cell
                    // on the outermost ring picks up nothing.
                    if (x == 0 || y == 0 || x == w - 1 || y == h - 1 || s.codestamp[t] == stamp) continue;
                    s.codestamp[t] = stamp;
                    break;
                case MoveKind::blob: {
                    if (s.blobstamp[x][y] != stamp) {
                        // A new group: the first "%" and the first "/" cell in
                        // row-by-row order are its pick-up cells.
                        std::int32_t g = groups++;
                        s.blobfirst[static_cast<std::size_t>(g)] = {-1, -1};
                        floodfill(b, x, y, [&](int vx, int vy) {
                            cellword v = tilecode(b.board[vx][vy]);
                            if ((v != blobtile && v != blobtile2) || s.blobstamp[vx][vy] == stamp) return false;
                            s.blobstamp[vx][vy] = stamp;
                            s.blobgroup[vx][vy] = static_cast<std::uint16_t>(g);
                            std::int32_t& first = s.blobfirst[static_cast<std::size_t>(g)][v == blobtile ? 0 : 1];
                            std::int32_t place = vy * w + vx;
                            if (first < 0 || place < first) first = place;
                            return true;
                        });
                    }
                    blob = s.blobgroup[x][y];
                    if (s.blobfirst[static_cast<std::size_t>(blob)][t == blobtile ? 0 : 1] != y * w + x) continue;
                    s.blobdone[static_cast<std::size_t>(blob)] = 0;
                    break;
                }
            }
            picks[static_cast<std::size_t>(n++)] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), kind,
                                                    blob};
        }
    return n;
}

}  // namespace

// A blob of both kinds is tried at its first cell of either kind: Enter
// asks the blocking rules with the kind of the cell under the cursor, so one
// kind may be refused where the other is not. Either way the cursor is then
// on the blob's anchor, and the pushes are the same, so the blob is moved
// from the first of the two whose pick-up succeeds.
MovesEnd eachmove(MoveSearch& m, Board& b, bool start, MoveVisitor visit)
{
    MoveScratch& s = *m.scratch;
    const Area a = areaof(b);
    if (a.w != s.area.w || a.h != s.area.h || s.states.stride == 0) fitscratch(s, a);
    copyout(b, a, s.position.data());
    std::array<Pick, maxside * maxside> picks;
    int n = findpicks(s, b, picks);
    Run run{m, s, b, start, visit};
    bool dirty = false;
    for (int k = 0; k < n; ++k) {
        const Pick& p = picks[static_cast<std::size_t>(k)];
        if (p.blob >= 0 && s.blobdone[static_cast<std::size_t>(p.blob)]) continue;
        if (dirty) copyin(b, a, s.position.data());
        dirty = false;
        b.cursorx = p.x;
        b.cursory = p.y;
        if (!refpickup(b)) continue;
        if (p.blob >= 0) s.blobdone[static_cast<std::size_t>(p.blob)] = 1;
        dirty = true;
        MovesEnd e = runmove(run, p);
        if (e != MovesEnd::done) {
            copyin(b, a, s.position.data());
            return e;
        }
    }
    if (dirty) copyin(b, a, s.position.data());
    return MovesEnd::done;
}

MoveRoute routeof(const MoveSearch& m, const FoundMove& f)
{
    const MoveStates& states = m.scratch->states;
    MoveRoute r;
    r.pickx = f.pickx;
    r.picky = f.picky;
    r.fromx = f.fromx;
    r.fromy = f.fromy;
    r.tox = f.tox;
    r.toy = f.toy;
    for (std::int32_t i = f.state; states.parent[static_cast<std::size_t>(i)] >= 0;
         i = states.parent[static_cast<std::size_t>(i)])
        r.pushes.push_back(pickorder[static_cast<std::uint8_t>(states.direction[static_cast<std::size_t>(i)])]);
    std::reverse(r.pushes.begin(), r.pushes.end());
    if (f.lastpush >= 0) r.pushes.push_back(pickorder[static_cast<std::uint8_t>(f.lastpush)]);
    r.autodrop = f.autodrop;
    r.won = f.won;
    return r;
}

}  // namespace tess::testing::wholeboard
