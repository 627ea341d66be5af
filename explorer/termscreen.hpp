// What only a real terminal is shown: the piece that is picked up marked in
// reverse video until it is put down, and while the window is smaller than
// the 80 x 25 screen a notice alone in place of the screen. Nothing here writes a byte
// unless standard output is a terminal, so a scripted run keeps its bytes.
#ifndef TESS_EXPLORER_TERMSCREEN_HPP
#define TESS_EXPLORER_TERMSCREEN_HPP

#include <cstdint>
#include <string>

#include "explorer/primitives.hpp"
#include "rules/board.hpp"

namespace tess {

// The cells that are shown marked.
using MarkGrid = ByteGrid;

// Draws the cells of the piece under (x, y) marked, and notes them in marked.
void markpiece(Console& con, Board& b, int x, int y, std::int32_t colourscheme, MarkGrid& marked);

// Draws the noted cells of marked plainly again and clears marked.
void unmarkpiece(Console& con, const Board& b, std::int32_t colourscheme, MarkGrid& marked);

// "Window is 60x20; tessex needs 80x25.": the notice of a small window.
std::string windownoticetext(int columns, int rows);

// Before a full draw: when the window is known to be smaller than 80 x 25,
// clears it, writes the notice alone on it and hides the screen, so that
// nothing of the draw, nor of what follows until the next full draw, lands
// on it (a notice of the same size already there stays as it is); when it
// is large enough, shows the screen again. Nothing unless
// the output is a terminal.
void fitwindow(Console& con);

}  // namespace tess

#endif
