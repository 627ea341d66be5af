// Boards as text for the rules tests. A board is drawn in two layers of rows
// joined by "|": the tiles as the level text writes them, and the floor under
// every cell (" " plain, "." goal, ":" crumbling, "*" exit, "," barrier), so
// that a test can start from a piece standing on goal floor and can state the
// floors a move leaves behind.
#ifndef TESS_TESTS_RULES_BOARDTEXT_HPP
#define TESS_TESTS_RULES_BOARDTEXT_HPP

#include <memory>
#include <string>
#include <string_view>

#include "rules/board.hpp"
#include "tests/support/testboard.hpp"

namespace tess::testing {

inline char floorchar(cellword c)
{
    switch (floorclass(c)) {
        case plainfloor: return ' ';
        case goalfloor: return '.';
        case crumblingfloor: return ':';
        case exitfloor: return '*';
        case barrierfloor: return ',';
        default: return '?';
    }
}

inline cellword floorfromchar(char c)
{
    switch (c) {
        case '.': return goalfloor;
        case ':': return crumblingfloor;
        case '*': return exitfloor;
        case ',': return barrierfloor;
        default: return plainfloor;
    }
}

// An empty cell shows its floor as the level text would write it; any other
// cell its code as a character, "?" for a code without a printable one.
// The slider flag does not show.
inline char tilechar(cellword c)
{
    cellword code = c & codemask;
    if (code == emptytile) return floorchar(c);
    return code > 0x20 && code < 0x7F ? static_cast<char>(code) : '?';
}

template <typename Cellchar>
std::string rowsof(const Board& b, Cellchar cellchar)
{
    std::string text;
    for (int y = 0; y < b.boardheight; ++y) {
        if (y > 0) text += '|';
        for (int x = 0; x < b.boardwidth; ++x) text += cellchar(b.board[x][y]);
    }
    return text;
}

// The measured area's tiles, rows joined by "|".
inline std::string tilerows(const Board& b) { return rowsof(b, tilechar); }

// The measured area's floors, rows joined by "|".
inline std::string floorrows(const Board& b) { return rowsof(b, floorchar); }

// A board loaded from the tile rows (and slider lines) as a level, with the
// floor classes of the floor rows put under its cells: a blank in the floor
// rows keeps what the level text gave the cell.
inline std::unique_ptr<Board> loadlayers(std::string_view tiles, std::string_view floors, std::string_view sliders = "")
{
    auto b = loadrows(tiles, sliders);
    int x = 0;
    int y = 0;
    for (char c : floors) {
        if (c == '|') {
            ++y;
            x = 0;
            continue;
        }
        if (x < maxside && y < maxside && c != ' ') b->board[x][y] = tilecode(b->board[x][y]) | floorfromchar(c);
        ++x;
    }
    return b;
}

inline void putcursor(Board& b, int x, int y)
{
    b.cursorx = static_cast<std::uint8_t>(x);
    b.cursory = static_cast<std::uint8_t>(y);
}

}  // namespace tess::testing

#endif
