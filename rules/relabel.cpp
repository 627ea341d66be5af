// Relabelling in one pass: a table from old code to new label takes the
// place of searching the rest of the board for every piece's cells. A piece
// gets its label when the scan first meets it, exactly as a search from that
// cell onward would give it. Each cell is read once, before it is written,
// so the pass needs no copy of the board it relabels.
#include "rules/relabel.hpp"

#include <array>
#include <cstdint>

namespace tess {

cellword nextlabel(cellword l)
{
    ++l;
    return l == 0x5B ? 0x61 : l;
}

void relabelpieces(Board& b)
{
    const int w = b.areawidth;
    const int h = b.areaheight;
    // label[t] is the new code of the piece with old code t, valid once bit
    // t of `met` is set: a board holds a few codes of the 4096, so only the
    // bits are cleared for every board, not the table.
    std::array<std::uint16_t, sliderflag> label;
    std::array<std::uint64_t, sliderflag / 64> met{};
    cellword next = 0x41;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            cellword c = b.board[x][y];
            cellword t = tilecode(c);
            if (keptcode(t)) continue;
            std::uint64_t& word = met[t / 64];
            const std::uint64_t bit = std::uint64_t{1} << (t % 64);
            if ((word & bit) == 0) {
                word |= bit;
                label[t] = static_cast<std::uint16_t>(next);
                next = nextlabel(next);
            }
            b.board[x][y] = floorclass(c) | label[t];
        }
}

}  // namespace tess
