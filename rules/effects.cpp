// The special tiles after a move, tried in a fixed order: plus, loose ankh,
// gate marking, exit floor, win. The plus and the loose ankh end the stage
// when they fire; so does the exit floor, which is why an "@" piece that
// comes to rest wholly on exit floor leaves without a win. Neighbours
// outside the measured area are no cells and set nothing off.
#include "rules/effects.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tess {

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
// The moved piece is the "@" piece here, and a letter piece is every inner
// cell with its code, so its own cells are those "@" cells.
void markgates(Board& b)
{
    anypiececell(b, [&](int x, int y) {
        for (Cell c : neighbours(x, y))
            if (tilecode(b.board[c.x][c.y]) == gatetile) b.board[c.x][c.y] = markedgatetile;
        return false;
    });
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

Effect tileeffects(Board& b, cellword t, int nx, int ny)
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

void wakesleepers(Board& b)
{
    const int w = b.areawidth;
    const int h = b.areaheight;
    cellword m = 0x41;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            cellword t = tilecode(b.board[x][y]);
            if (t < sliderflag) m = std::max(m, t);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (tilecode(b.board[x][y]) == sleepertile) b.board[x][y] = ++m;
}

void opengates(Board& b)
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

}  // namespace tess
