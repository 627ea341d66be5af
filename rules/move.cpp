// One push of one piece by one cell. The piece is gathered anew from the
// board on every call, into the mask and the list of its cells (the mask
// answers "is this cell the piece's", the list lets every pass over the
// piece visit its cells alone); the blocking scan, the anchor and the
// slider rule decide whether it may go; the shift moves it, and the tile
// effects run at its new place and say whether the piece drops by itself.
//
// Levels normally close the grid with walls, so no piece stands on the
// outermost ring. Where one does (a gap in the ring, a short padded row),
// a rule never looks outside the measured area: such a cell counts as not
// empty and equal to no tile code, so a piece never moves out of the area.
// The blocking scan looks at every cell of the piece, on the ring as well,
// and a ring cell at the back of the piece is left like any other, so a piece
// on the ring neither runs into a tile nor leaves a copy of itself behind.
#include "rules/move.hpp"

#include <cstddef>
#include <cstdint>

#include "rules/effects.hpp"
#include "rules/relabel.hpp"

namespace tess {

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

const char* faultmessage(MoveResult r)
{
    switch (r) {
        case MoveResult::enterfault: return enterfaultmessage;
        case MoveResult::leavefault: return leavefaultmessage;
        default: return nullptr;
    }
}

void gatherpiece(Board& b, int x, int y)
{
    clearpiece(b);
    if (!insidearea(b, x, y)) return;
    cellword t = tilecode(b.board[x][y]);
    switch (movekind(t)) {
        case MoveKind::none: break;
        case MoveKind::onecell: addcell(b, x, y); break;
        case MoveKind::blob: floodblob(b, x, y); break;
        case MoveKind::letter: gatherletter(b, t); break;
    }
}

namespace {

// A letter piece after its shift: every cell of its list moved by (dx, dy),
// those that came to the outermost ring left out. The piece was every inner
// cell with its code, and the shift wrote that code into the moved cells
// alone, so these are the inner cells with the code once more, in the same
// column-by-column order as gatherletter lists them.
void shiftletter(Board& b, int dx, int dy)
{
    const Area a = areaof(b);
    const std::int32_t n = b.piececount;
    for (std::int32_t i = 0; i < n; ++i) {
        const Place c = b.piececells[static_cast<std::size_t>(i)];
        b.piecemask[c.x][c.y] = 0;
    }
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const Place c = b.piececells[static_cast<std::size_t>(i)];
        const int x = c.x + dx;
        const int y = c.y + dy;
        if (x < 1 || y < 1 || x >= a.w - 1 || y >= a.h - 1) continue;
        b.piecemask[x][y] = 1;
        b.piececells[static_cast<std::size_t>(kept++)] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
    }
    b.piececount = kept;
}

// movepiece, with the piece in piecemask already gathered at (x, y) when
// `held` says so.
MoveResult moveat(Board& b, int x, int y, int dx, int dy, bool performing, bool held)
{
    x &= 0xFF;
    y &= 0xFF;
    if (!isdirection(dx, dy) || !insidearea(b, x, y)) return MoveResult::blocked;

    cellword t = tilecode(b.board[x][y]);
    MoveKind kind = movekind(t);
    if (kind == MoveKind::none) return MoveResult::blocked;
    if (kind == MoveKind::onecell) {
        // The test of a one-cell piece looks at its target alone: not at
        // its floor, and it leaves the cursor where it is.
        if (tileat(b, x + dx, y + dy) != emptytile) return MoveResult::blocked;
        if (!performing) return MoveResult::moved;
    }
    if (!held) gatherpiece(b, x, y);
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
    // on: a blob takes in any blob it now touches. A letter piece is its
    // own cells moved, found without a pass over the board.
    int nx = x + dx;
    int ny = y + dy;
    if (kind == MoveKind::letter)
        shiftletter(b, dx, dy);
    else
        gatherpiece(b, nx, ny);
    return fromeffect(tileeffects(b, t, nx, ny));
}

}  // namespace

MoveResult movepiece(Board& b, int x, int y, int dx, int dy, MoveMode mode)
{
    return moveat(b, x, y, dx, dy, mode == MoveMode::perform, false);
}

void stepcursor(Board& b, int dx, int dy)
{
    if (dy < 0 && b.cursory > 0) --b.cursory;
    if (dy > 0 && b.cursory < b.areaheight - 1) ++b.cursory;
    if (dx < 0 && b.cursorx > 0) --b.cursorx;
    if (dx > 0 && b.cursorx < b.areawidth - 1) ++b.cursorx;
}

MoveResult push(Board& b, int dx, int dy)
{
    MoveResult r = movepiece(b, b.cursorx, b.cursory, dx, dy, MoveMode::perform);
    if (piecemoved(r)) stepcursor(b, dx, dy);
    return r;
}

bool pickup(Board& b)
{
    for (Direction d : pickorder)
        if (movepiece(b, b.cursorx, b.cursory, d.dx, d.dy, MoveMode::test) == MoveResult::moved) return true;
    return false;
}

MoveResult pushheld(Board& b, int dx, int dy)
{
    MoveResult r = moveat(b, b.cursorx, b.cursory, dx, dy, true, true);
    if (piecemoved(r)) stepcursor(b, dx, dy);
    return r;
}

MoveResult testheld(Board& b, int dx, int dy) { return moveat(b, b.cursorx, b.cursory, dx, dy, false, true); }

void dropboard(Board& b)
{
    opengates(b);
    relabelpieces(b);
}

}  // namespace tess
