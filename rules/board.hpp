// The puzzle's working state: the raw level text, the measured size, the
// working board of cellwords and the small grids and flags the rules share.
// Everything here is plain data of fixed size, so a test can build a fresh
// Board on the stack and the rules never allocate.
#ifndef TESS_RULES_BOARD_HPP
#define TESS_RULES_BOARD_HPP

#include <array>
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

struct Board {
    std::array<unsigned char, levelsize> level{};  // the raw level text
    std::int32_t boardwidth = 0;
    std::int32_t boardheight = 0;
    Grid board{};
    Grid oldboard{};       // snapshot of saveoldboard
    ByteGrid gategroup{};  // gate-group number of every gate cell at load
    ByteGrid piecemask{};  // cells of the piece being moved (scratch)
    std::uint8_t cursorx = 0;
    std::uint8_t cursory = 0;
    std::uint8_t boardchanged = 0;
    std::uint8_t winflag = 0;
};

}  // namespace tess

#endif
