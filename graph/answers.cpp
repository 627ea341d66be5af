// Checking a loaded answer image. The file has no header and no checksum, so
// these checks are what stands between a damaged or foreign file and the
// walks, the panel and the jumps, which follow parents and all 20 link
// targets as they find them.
#include "graph/answers.hpp"

#include <algorithm>
#include <cstdint>

#include "rules/level.hpp"
#include "rules/relabel.hpp"

namespace tess {

std::size_t answerlength(const PosStore& s)
{
    int m = slotmap(s).highest();
    if (m < 0) return 0;
    return slotmapbytes + (static_cast<std::size_t>(m) + 1) * static_cast<std::size_t>(s.recbytes);
}

bool validanswers(const PosStore& s, std::size_t length)
{
    std::size_t expected = answerlength(s);
    if (expected == 0 || length != expected || length > areasize) return false;
    if (!slotused(s, 0)) return false;
    for (int n = 0; n < slotcount; ++n) {
        if (!slotused(s, n)) continue;
        if (!recordfits(s, n)) return false;
        if (!slotused(s, recword(s, n, parentoffset))) return false;
        for (int k = 0; k < linkslots; ++k) {
            int t = recword(s, n, targetoffset(k));
            if (t != 0 && !slotused(s, t)) return false;
        }
    }
    return parentsreachzero(s);
}

bool parentsreachzero(const PosStore& s)
{
    if (!slotused(s, 0) || recword(s, 0, parentoffset) != 0) return false;
    // reached: slots known to lead to 0. onpath: the slots of the chain
    // being followed, so that meeting one of them again is a loop. Every
    // slot enters each set once, so the whole pass is linear.
    PosSet reached{};
    PosSet onpath{};
    reached.insert(0);
    for (int n = 1; n < slotcount; ++n) {
        if (!slotused(s, n) || reached.contains(n)) continue;
        int p = n;
        while (!reached.contains(p)) {
            if (!slotused(s, p) || onpath.contains(p)) return false;
            onpath.insert(p);
            p = recword(s, p, parentoffset);
        }
        // The chain from n joins a known one: all of it leads to 0.
        for (p = n; !reached.contains(p); p = recword(s, p, parentoffset)) reached.insert(p);
    }
    return true;
}

bool startmatches(const PosStore& s, Board& b)
{
    if (!slotused(s, 0) || !recordfits(s, 0)) return false;
    parselevel(b);
    relabelpieces(b);
    for (int y = 0; y < s.boardheight; ++y)
        for (int x = 0; x < s.boardwidth; ++x) {
            // storeboard keeps the low 16 bits of a cell.
            std::uint16_t start = static_cast<std::uint16_t>(b.board[x][y] & 0xFFFF);
            if (recword(s, 0, cellsoffset + 2 * (y * s.boardwidth + x)) != start) return false;
        }
    return true;
}

void freshstore(PosStore& s, Board& b)
{
    setgeometry(s, b.areawidth, b.areaheight);
    slotmap(s).clear();
    rebuildindex(s);
    parselevel(b);
    relabelpieces(b);
    storeboard(s, b, 0);
}

}  // namespace tess
