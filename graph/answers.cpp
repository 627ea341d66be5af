// Checking a loaded answer image. The file has no header and no checksum of
// its own, so these checks are what stands between a damaged or foreign file
// and the walks, the panel and the jumps, which follow parents and all 20
// link targets as they find them.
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

namespace {

// The header of used record n as the explorer and the solver write one: a
// won flag of 0 or 1 and a spare byte of 0; links filled from entry 0 up
// without gaps, each to a used slot other than n and none twice, from and to
// cells of the board, and every entry after them all zero, as storeboard
// leaves it; a won position with no link, since no piece is picked up there.
// Position 0 has moves 0, parent 0 and is not won. Any other position is
// linked from its parent (a parent is set only by a move from it) and has
// at least one move more than it: a count is set to its parent's + 1 and
// only lowered afterwards, and a parent's count only lowered.
bool headerholds(const PosStore& s, int n)
{
    const int won = wonflag(s, n);
    if (won > 1 || sparebyte(s, n) != 0) return false;
    int links = 0;
    for (int k = 0; k < linkslots; ++k) {
        const int t = linktarget(s, n, k);
        if (t == 0) break;
        if (t == n || !slotused(s, t) || findlink(s, n, t) != k) return false;
        const Move m = linkmove(s, n, k);
        if (m.from.x >= s.boardwidth || m.to.x >= s.boardwidth || m.from.y >= s.boardheight || m.to.y >= s.boardheight)
            return false;
        ++links;
    }
    for (int k = links; k < linkslots; ++k)
        if (!linkclear(s, n, k)) return false;
    if (won == 1 && links > 0) return false;
    const int p = parentof(s, n);
    if (n == 0) return movesof(s, 0) == 0 && p == 0 && won == 0;
    return slotused(s, p) && movesof(s, n) >= movesof(s, p) + 1 && findlink(s, p, n) >= 0;
}

}  // namespace

bool validanswers(const PosStore& s, std::size_t length)
{
    std::size_t expected = answerlength(s);
    if (expected == 0 || length != expected || length > areasize) return false;
    // Slots are taken lowest first and never given back, so the used ones
    // are 0 to the highest.
    const int last = slotmap(s).highest();
    const int free = slotmap(s).lowestmissing();
    if (free >= 0 && free <= last) return false;
    for (int n = 0; n <= last; ++n)
        if (!recordfits(s, n) || !headerholds(s, n)) return false;
    return parentsreachzero(s);
}

bool parentsreachzero(const PosStore& s)
{
    if (!slotused(s, 0) || parentof(s, 0) != 0) return false;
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
            p = parentof(s, p);
        }
        // The chain from n joins a known one: all of it leads to 0.
        for (p = n; !reached.contains(p); p = parentof(s, p)) reached.insert(p);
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
            if (storedcell(s, 0, x, y) != start) return false;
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
