// The puzzle's working state and its vocabulary: the raw level text, the
// measured size, the working board of cellwords and the small grids the
// rules share; reading a cell, the measured area, the leave-a-cell rule and
// the one flood fill. The move engine and the tile effects both speak
// through these, so neither calls into the other. Everything here is plain
// data of fixed size, so a test can build a fresh Board on the stack and the
// rules never allocate.
#ifndef TESS_RULES_BOARD_HPP
#define TESS_RULES_BOARD_HPP

#include <array>
#include <cstddef>
#include <cstdint>

namespace tess {

// A cell value: the code in bits 0-11, the slider flag in bit 12 and the
// floor class in bits 13-15. Bits 16-31 are never set by the rules.
using cellword = std::uint32_t;

constexpr int levelsize = 4000;  // bytes of level text that are read
constexpr int maxside = 50;      // the board holds at most 50 x 50 cells

constexpr cellword codemask = 0x0FFF;
constexpr cellword sliderflag = 0x1000;
constexpr cellword floormask = 0xE000;
constexpr cellword tilemask = 0x1FFF;  // the code together with sliderflag

// Floor classes as they stand in the cellword.
constexpr cellword plainfloor = 0x0000;
constexpr cellword goalfloor = 0x2000;
constexpr cellword crumblingfloor = 0x4000;
constexpr cellword exitfloor = 0x8000;
constexpr cellword barrierfloor = 0xA000;

// Tile codes of the special tiles.
constexpr cellword emptytile = 0x20;
constexpr cellword sleepertile = 0x22;
constexpr cellword walltile = 0x23;
constexpr cellword looseankhtile = 0x24;
constexpr cellword blobtile = 0x25;  // "%", the first blob kind
constexpr cellword fixedankhtile = 0x26;
constexpr cellword plustile = 0x2B;
constexpr cellword markedgatetile = 0x2D;
constexpr cellword blobtile2 = 0x2F;  // "/", the second blob kind
constexpr cellword gatetile = 0x3D;
constexpr cellword playertile = 0x40;  // the "@" piece

// Level text bytes with a meaning of their own.
constexpr unsigned char textend = '!';
constexpr unsigned char textcr = 0x0D;
constexpr unsigned char textlf = 0x0A;

constexpr cellword tilecode(cellword c) { return c & tilemask; }
constexpr cellword floorclass(cellword c) { return c & floormask; }

// board[x][y]: x the column, y the row, both from 0; the 50 cells of one
// column lie together.
using Grid = std::array<std::array<cellword, maxside>, maxside>;
using ByteGrid = std::array<std::array<std::uint8_t, maxside>, maxside>;

// A cell kept in a table: column and row, both from 0.
struct Place {
    std::uint8_t x, y;
};

struct Board {
    std::array<unsigned char, levelsize> level{};  // the raw level text
    // The size as measured; larger than maxside for a grid that does not fit.
    std::int32_t boardwidth = 0;
    std::int32_t boardheight = 0;
    // The measured area as the board holds it: the measured size clamped to
    // 0..maxside once, when it is set (setboardsize). Every rule, drawing and
    // copy of the board keeps within columns 0 to areawidth - 1 and rows 0 to
    // areaheight - 1.
    std::int32_t areawidth = 0;
    std::int32_t areaheight = 0;
    Grid board{};
    ByteGrid gategroup{};  // gate-group number of every gate cell at load
    // The cells of the piece being moved (scratch of the move engine): 1 in
    // the mask, and the same cells listed, so that a pass over the piece
    // visits its own cells alone. Outside the list the mask is 0.
    ByteGrid piecemask{};
    std::array<Place, maxside * maxside> piececells{};
    std::int32_t piececount = 0;
    std::uint8_t cursorx = 0;
    std::uint8_t cursory = 0;
};

// Sets the measured size and, clamped, the area within the board.
void setboardsize(Board& b, std::int32_t w, std::int32_t h);

// A cell of the board: column x and row y, both from 0.
struct Cell {
    int x;
    int y;
};

// A measured area: columns 0 to w - 1, rows 0 to h - 1.
struct Area {
    int w = 0;
    int h = 0;
    constexpr bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

// The board's measured area as a value. A loop over the board takes it once:
// a store into the board's cells could otherwise be taken to change it, and
// the size would be read again at every step.
inline Area areaof(const Board& b) { return {b.areawidth, b.areaheight}; }

// True for a cell of the measured area.
inline bool insidearea(const Board& b, int x, int y) { return areaof(b).inside(x, y); }

// What a rule reads for a cell outside the measured area: not empty, and
// equal to no tile code.
inline constexpr cellword outsidetile = 0xFFFFFFFF;

// The tile code of (x, y), or outsidetile outside the measured area.
inline cellword tileat(const Board& b, int x, int y)
{
    return insidearea(b, x, y) ? tilecode(b.board[x][y]) : outsidetile;
}

// A cell that a piece leaves, or that is removed from under one: crumbling
// floor becomes a wall, any other floor keeps its class and becomes empty.
// Nothing happens outside the measured area.
void leavecell(Board& b, int x, int y);

// Calls step(x, y) for every cell of the piece being moved, in the order
// the move engine listed them, until a step answers true; true when one did.
template <class Step>
bool anypiececell(const Board& b, Step&& step)
{
    const std::int32_t n = b.piececount;
    for (std::int32_t i = 0; i < n; ++i) {
        const Place c = b.piececells[static_cast<std::size_t>(i)];
        if (step(c.x, c.y)) return true;
    }
    return false;
}

// Visits every cell joined to (x, y) by orthogonal steps within the measured
// area through cells that `join` takes in. join(cx, cy) answers whether the
// cell belongs and marks it as taken, so that no cell is taken twice; a cell
// outside the area is never offered. An explicit stack in place of
// recursion: a cell is marked when it is pushed, so the stack never holds
// more than every cell once.
template <class Join>
void floodfill(const Board& b, int x, int y, Join&& join)
{
    const Area a = areaof(b);
    if (!a.inside(x, y)) return;
    std::array<Place, maxside * maxside> stack;
    std::size_t top = 0;
    auto visit = [&](int cx, int cy) {
        if (join(cx, cy)) stack[top++] = {static_cast<std::uint8_t>(cx), static_cast<std::uint8_t>(cy)};
    };
    visit(x, y);
    while (top > 0) {
        Place c = stack[--top];
        if (c.x > 0) visit(c.x - 1, c.y);
        if (c.x + 1 < a.w) visit(c.x + 1, c.y);
        if (c.y > 0) visit(c.x, c.y - 1);
        if (c.y + 1 < a.h) visit(c.x, c.y + 1);
    }
}

}  // namespace tess

#endif
