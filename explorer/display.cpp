// Drawing the board. Both routines call setattr for every cell and rely on
// it to leave out the sequence when the colour has not changed.
#include "explorer/display.hpp"

#include <cstdio>

namespace tess {

namespace {

std::uint8_t floorbackground(cellword c)
{
    switch (floorclass(c)) {
        case plainfloor: return onbackground(colour::yellow);
        case goalfloor: return onbackground(colour::blue);
        case crumblingfloor: return onbackground(colour::green);
        case barrierfloor: return onbackground(colour::cyan);
        default: return onbackground(colour::black);  // exit floor and the undefined classes
    }
}

std::uint8_t tileforeground(cellword t)
{
    switch (t) {
        case sleepertile: return attrbold | colour::yellow;
        case walltile:
        case fixedankhtile: return attrbold | colour::black;
        case blobtile:
        case blobtile2: return attrbold | colour::white;
        case plustile:
        case markedgatetile: return colour::cyan;
        case gatetile: return colour::blue;
        case playertile: return attrbold | colour::blue;
        default: return colour::white;
    }
}

std::uint8_t schemecolour(cellword t, std::int32_t colourscheme)
{
    cellword n = t - 65;
    switch (colourscheme) {
        case 0: return colour::white;
        case 1: return lettercolours[n % 2];
        case 2: return lettercolours[n % 3];
        case 3: return lettercolours[n % 4];
        default: return lettercolours[n % 9];
    }
}

void writecell(Console& con, cellword c, std::int32_t colourscheme)
{
    setattr(con, cellattribute(c, colourscheme));
    char glyph = static_cast<char>(cellglyph(c));
    writetext(con, {&glyph, 1});
}

}  // namespace

std::uint8_t cellattribute(cellword c, std::int32_t colourscheme)
{
    std::uint8_t background = floorbackground(c);
    cellword t = c & tilemask;
    // The slider flag is tested before the tile, so a flagged cell is bold yellow whatever letter
    // it carries. Only the floor's background still shows.
    if (c & sliderflag) return background | attrbold | colour::yellow;
    if (t > 64) return background | schemecolour(t, colourscheme);
    return background | tileforeground(t);
}

unsigned char cellglyph(cellword c)
{
    // Code 256 becomes 97, 'a', and 257 becomes 'b'. The remainder starts over at 'a' with 447.
    if ((c & codemask) >= 256) return static_cast<unsigned char>(((c & tilemask) - 256) % 191 + 97);
    return static_cast<unsigned char>(c & 0xFF);
}

void cursortocell(Console& con, int x, int y) { cursorto(con, x + boardcolumn, y + boardrow); }

void drawboard(Console& con, const Board& b, std::int32_t colourscheme)
{
    cursorto(con, 1, 1);
    // Two blanks as wide as the row numbers below, so that each letter stands above its column.
    // The cells are written without positioning, so boardcolumn must agree with this width.
    writetext(con, "  ");
    setattr(con, headerattr);
    const int width = b.areawidth;
    const int height = b.areaheight;
    for (int x = 0; x < width; ++x) {
        char letter = columnletter(x);
        writetext(con, {&letter, 1});
    }
    writetext(con, "\n");
    for (int y = 0; y < height; ++y) {
        setattr(con, highlightattr);
        char number[16];
        int n = std::snprintf(number, sizeof number, "%2d", y + 1);
        writetext(con, {number, static_cast<std::size_t>(n)});
        for (int x = 0; x < width; ++x) writecell(con, b.board[x][y], colourscheme);
        setattr(con, plainattr);
        // No line feed follows the last row: with 24 rows it stands on screen row 25, where one
        // more would scroll a 25-row screen.
        if (y < height - 1) writetext(con, "\n");
    }
}

// Works only if the screen still shows before, which must be copied ahead of the push. Whole cell
// words are compared, so a change of floor or flag alone is redrawn too.
void updateboard(Console& con, const Grid& before, const Board& after, std::int32_t colourscheme)
{
    const int width = after.areawidth;
    const int height = after.areaheight;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            cellword c = after.board[x][y];
            if (c == before[x][y]) continue;
            setattr(con, cellattribute(c, colourscheme));
            // Changed cells need not be neighbours, so each one is positioned for itself.
            cursortocell(con, x, y);
            char glyph = static_cast<char>(cellglyph(c));
            writetext(con, {&glyph, 1});
        }
}

}  // namespace tess
