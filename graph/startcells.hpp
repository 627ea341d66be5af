// What a stored board may hold, cell by cell, given the level's start. The
// rules change a cell only in a few ways (a piece enters or leaves it, a
// plus or an ankh uses it up, a gate is marked or opened, crumbling floor
// turns to wall, a barrier is cleared, the sleepers wake), so much of a
// board never changes and the rest changes only as those rules allow: a
// wall stays a wall, a floor keeps its class, a gate group opens whole. A
// board that breaks one of these cannot be the outcome of any move, which
// this finds in one pass over the cells, long before a move search would.
#ifndef TESS_GRAPH_STARTCELLS_HPP
#define TESS_GRAPH_STARTCELLS_HPP

#include <array>
#include <cstdint>
#include <vector>

#include "rules/board.hpp"

namespace tess {

// The cells of pieces on one board, by kind.
struct PieceCells {
    int looseankhs = 0;
    int pluses = 0;
    int blobcells = 0;
    int playercells = 0;
    int slidercells = 0;
    int lettercells = 0;
};

// What the start of one level allows its later boards, and the scratch of
// one board's check. About 20 kB: made once per check of a file.
struct StartCells {
    int w = 0;
    int h = 0;
    std::vector<std::uint16_t> start;  // the start's cells in record order, y * w + x
    std::vector<std::uint8_t> role;    // what each cell may become, startcells.cpp
    std::vector<std::uint8_t> group;   // the gate group of a gate cell
    std::vector<std::uint8_t> groups;  // the gate groups the level has
    // Cells of the start: the one-cell pieces, blob cells of both kinds, the
    // "@" piece, sliders, letter pieces and sleepers. The moves only ever
    // use up or remove such cells, and a woken sleeper is a letter piece.
    PieceCells pieces;
    int sleepers = 0;
    // Scratch: the letter codes met on the board being checked, by stamp,
    // and the state of each gate group on it.
    std::array<std::uint32_t, sliderflag> labelstamp{};
    std::uint32_t stamp = 0;
    std::array<std::uint8_t, 256> groupstate{};
};

// Fills c from the start: b holds the level's position 0 as the explorer
// stores it, decoded, lettered and with its gate groups numbered.
void readstart(StartCells& c, const Board& b);

// True when the cells of a stored board other than the start's, in record
// order (two bytes a cell, low byte first), break none of the rules above.
// Such a board is also in canonical lettering, with its gates opened as a
// drop leaves them.
bool fitsstart(StartCells& c, const std::uint8_t* cells);

}  // namespace tess

#endif
