// The board on the terminal: a header of column letters, a two-character
// row number in front of each row, and one coloured character per cell.
// drawboard writes the whole grid; updateboard, handed the cells before a
// push and the board after it, only the cells that differ.
#ifndef TESS_EXPLORER_DISPLAY_HPP
#define TESS_EXPLORER_DISPLAY_HPP

#include <array>
#include <cstdint>

#include "explorer/primitives.hpp"
#include "rules/board.hpp"

namespace tess {

// Foreground colours of the letter pieces, in the order the schemes use.
constexpr std::array<std::uint8_t, 9> lettercolours{
    colour::cyan,
    colour::white,
    attrbold | colour::black,
    attrbold | colour::red,
    attrbold | colour::green,
    attrbold | colour::blue,
    attrbold | colour::magenta,
    attrbold | colour::cyan,
    attrbold | colour::white,
};

// Where the board stands on the screen: the column letters on row 1, then
// the board's rows, each behind a two-character row number, so that cell
// (0, 0) is at column 3 of row 2.
constexpr int boardcolumn = 3;
constexpr int boardrow = 2;

constexpr std::int32_t startscheme = 4;

// The colour attribute of a cell: background from its floor, foreground
// from its tile, its slider flag or the letter colour of the scheme.
std::uint8_t cellattribute(cellword c, std::int32_t colourscheme);

// The character shown for a cell; codes from 256 on show as letters again.
unsigned char cellglyph(cellword c);

// Puts the terminal's cursor on cell (x, y) of the board.
void cursortocell(Console& con, int x, int y);

void drawboard(Console& con, const Board& b, std::int32_t colourscheme);
void updateboard(Console& con, const Grid& before, const Board& after, std::int32_t colourscheme);

}  // namespace tess

#endif
