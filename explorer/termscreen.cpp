// The held piece's mark is the reverse-video attribute around each of its
// glyphs, so the colour that setattr last wrote stays what it believes.
#include "explorer/termscreen.hpp"

#include "explorer/display.hpp"
#include "rules/move.hpp"

namespace tess {

namespace {

constexpr std::string_view reverseon = "\x1b[7m";
constexpr std::string_view reverseoff = "\x1b[27m";

void drawcell(Console& con, const Board& b, int x, int y, std::int32_t colourscheme, bool marked)
{
    setattr(con, cellattribute(b.board[x][y], colourscheme));
    cursortocell(con, x, y);
    if (marked) writetext(con, reverseon);
    char glyph = static_cast<char>(cellglyph(b.board[x][y]));
    writetext(con, {&glyph, 1});
    if (marked) writetext(con, reverseoff);
}

}  // namespace

void markpiece(Console& con, Board& b, int x, int y, std::int32_t colourscheme, MarkGrid& marked)
{
    if (!con.term.outputisterminal()) return;
    gatherpiece(b, x, y);
    marked = b.piecemask;
    for (int cy = 0; cy < b.areaheight; ++cy)
        for (int cx = 0; cx < b.areawidth; ++cx)
            if (marked[cx][cy]) drawcell(con, b, cx, cy, colourscheme, true);
}

void unmarkpiece(Console& con, const Board& b, std::int32_t colourscheme, MarkGrid& marked)
{
    for (int cy = 0; cy < b.areaheight; ++cy)
        for (int cx = 0; cx < b.areawidth; ++cx)
            if (marked[cx][cy]) {
                if (con.term.outputisterminal()) drawcell(con, b, cx, cy, colourscheme, false);
                marked[cx][cy] = 0;
            }
}

std::string windownoticetext(int columns, int rows)
{
    return "Window is " + std::to_string(columns) + "x" + std::to_string(rows) + "; tessex needs " +
           std::to_string(screencolumns) + "x" + std::to_string(screenrows) + ".";
}

void fitwindow(Console& con)
{
    int columns = 0;
    int rows = 0;
    bool small = con.term.outputisterminal() && con.term.windowsize(columns, rows) &&
                 (columns < screencolumns || rows < screenrows);
    if (!small) {
        revealscreen(con);
        return;
    }
    // Already there, it stays: a jump while hidden writes nothing.
    if (con.hidden && con.hiddencolumns == columns && con.hiddenrows == rows) return;
    // The terminal's own colours, the window empty, the notice at the top.
    con.hidden = true;
    con.hiddencolumns = columns;
    con.hiddenrows = rows;
    con.term.write("\x1b[0m\x1b[2J\x1b[1;1H");
    con.term.write(windownoticetext(columns, rows));
}

}  // namespace tess
