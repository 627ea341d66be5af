// Checking a loaded answer image. The file has no header and no checksum, so
// these checks are what stands between a damaged or foreign file and the
// walks, the panel and the jumps, which follow parents and all 20 link
// targets as they find them.
#include "graph/answers.hpp"

#include <algorithm>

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
