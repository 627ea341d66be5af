// The level text and its decoding into the working board: measuring the
// grid, storing its cells with their floor classes, flagging the slider
// pieces named after the grid and numbering the gates into gate groups.
#ifndef TESS_RULES_LEVEL_HPP
#define TESS_RULES_LEVEL_HPP

#include <cstddef>
#include <span>

#include "rules/board.hpp"

namespace tess {

// Fills level with "!" and copies at most levelsize bytes of text into it.
void setleveltext(Board& b, std::span<const unsigned char> text);

// The line-end rule of level files: a file that holds no CR byte at all, as
// the editors of Linux save it, is read as if every LF were CR LF. Copies
// text into out with a CR put before each LF, as far as out has room, and
// returns the number of bytes written. The caller decides, from the whole
// file, that it holds no CR; a file with any CR is read as it stands.
std::size_t widenlinefeeds(std::span<const unsigned char> text, std::span<unsigned char> out);

// The byte at index p of level; the end of the buffer reads as "!".
unsigned char levelbyte(const Board& b, std::size_t p);

void measurelevel(Board& b);

// What the programs stop with when the grid does not fit the board.
constexpr const char* toolargemessage = "Level may not be larger than 50x50.";

// True when the measured grid fits the 50 x 50 board.
bool levelfits(const Board& b);

// Decodes level into board (measured area) and numbers the gate groups.
// Writes nothing outside board, also for a grid that does not fit.
void parselevel(Board& b);

// Gives group g to every gate cell connected to (x, y) through gate cells.
void floodgate(Board& b, int x, int y, std::uint8_t g);

}  // namespace tess

#endif
