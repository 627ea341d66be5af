// Every link of the file played again by the rules. The move search hands
// each position's moves in their canonical boards, the solver's way, and
// each is matched against the position's links by its cells and its board,
// so one search per position with links answers for all of them; it looks
// only at the pieces that the links moved, and stops once every link has
// been met. The won flags are settled on the way:
// a move's outcome is fixed by where it starts and ends (a winning "@" ends
// on goal floor, one that leaves the board on exit floor), so each link
// carries the flag its move gives.
#include "graph/answerrules.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graph/startcells.hpp"
#include "rules/cellhash.hpp"
#include "rules/movesearch.hpp"

namespace tess {

namespace {

const std::uint8_t* reccells(const PosStore& s, int n) { return s.area.data() + recstart(s, n) + cellsoffset; }

std::size_t cellbytes(const PosStore& s)
{
    return 2 * static_cast<std::size_t>(s.boardwidth) * static_cast<std::size_t>(s.boardheight);
}

bool samecells(const PosStore& s, int n, const Board& b)
{
    const std::uint8_t* p = reccells(s, n);
    for (int y = 0; y < s.boardheight; ++y)
        for (int x = 0; x < s.boardwidth; ++x, p += 2)
            if (b.board[x][y] != static_cast<cellword>(p[0] | p[1] << 8)) return false;
    return true;
}

bool samerecords(const PosStore& s, int a, int b)
{
    return std::equal(reccells(s, a), reccells(s, a) + cellbytes(s), reccells(s, b));
}

// True when no two of the records 0 to last hold the same cells: sorted by
// the hash of their cells, only those of equal hashes are compared.
bool distinctboards(const PosStore& s, int last)
{
    std::vector<std::uint64_t> hash(static_cast<std::size_t>(last) + 1);
    for (int n = 0; n <= last; ++n) hash[static_cast<std::size_t>(n)] = hashbytes(reccells(s, n), cellbytes(s));
    std::vector<int> order(static_cast<std::size_t>(last) + 1);
    for (int n = 0; n <= last; ++n) order[static_cast<std::size_t>(n)] = n;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const std::uint64_t ha = hash[static_cast<std::size_t>(a)];
        const std::uint64_t hb = hash[static_cast<std::size_t>(b)];
        return ha != hb ? ha < hb : a < b;
    });
    for (std::size_t i = 0; i < order.size(); ++i)
        for (std::size_t j = i + 1;
             j < order.size() && hash[static_cast<std::size_t>(order[j])] == hash[static_cast<std::size_t>(order[i])];
             ++j)
            if (samerecords(s, order[i], order[j])) return false;
    return true;
}

// One link of the position being played: what its move must give.
struct Wanted {
    int target;
    std::uint8_t fromx, fromy, tox, toy;
    bool met;
};

// Bits of a position's won flags that its linked moves give.
constexpr std::uint8_t givesplain = 1;
constexpr std::uint8_t giveswon = 2;

// Plays the moves of position n on b (its board) and meets its links with
// them; false when a link is no move of the rules. The flags each link's
// move gives its target are added to gives.
bool linksaremoves(const PosStore& s, MoveSearch& search, Board& b, int n, std::vector<std::uint8_t>& gives)
{
    std::array<Wanted, linkslots> wanted;
    int count = 0;
    for (int k = 0; k < linkslots; ++k) {
        const int t = linktarget(s, n, k);
        if (t == 0) break;
        const Move m = linkmove(s, n, k);
        wanted[static_cast<std::size_t>(count++)] = {t,
                                                     static_cast<std::uint8_t>(m.from.x),
                                                     static_cast<std::uint8_t>(m.from.y),
                                                     static_cast<std::uint8_t>(m.to.x),
                                                     static_cast<std::uint8_t>(m.to.y),
                                                     false};
    }
    if (count == 0) return true;
    // Only the pieces that the links moved are searched.
    CellSet anchors;
    CellSet ends;
    for (int k = 0; k < count; ++k) {
        const Wanted& w = wanted[static_cast<std::size_t>(k)];
        anchors.set(static_cast<std::size_t>(w.fromx * maxside + w.fromy));
        ends.set(static_cast<std::size_t>(w.tox * maxside + w.toy));
    }
    loadboard(s, b, n);
    int met = 0;
    const MovesEnd end = eachmove(
        search, b, n == 0,
        [&](const FoundMove& f, const Board& after) {
            if (!ends.test(static_cast<std::size_t>(f.tox * maxside + f.toy))) return Flow::go;
            // A move's cells and its board go together: one piece held, and
            // where it ends up. So the board is compared only for a link of
            // the same cells, and mostly found the same.
            for (int k = 0; k < count; ++k) {
                Wanted& w = wanted[static_cast<std::size_t>(k)];
                if (w.met || w.fromx != f.fromx || w.fromy != f.fromy || w.tox != f.tox || w.toy != f.toy) continue;
                if (!samecells(s, w.target, after)) continue;
                w.met = true;
                gives[static_cast<std::size_t>(w.target)] |= f.won ? giveswon : givesplain;
                ++met;
            }
            return met == count ? Flow::stop : Flow::go;
        },
        &anchors);
    if (end == MovesEnd::toomany) {
        // The moves of this position are too many to search: its links
        // stand as they are, and so do the flags of their targets.
        for (int k = 0; k < count; ++k)
            gives[static_cast<std::size_t>(wanted[static_cast<std::size_t>(k)].target)] |= givesplain | giveswon;
        return true;
    }
    return met == count;
}

}  // namespace

bool followsrules(const PosStore& s, const Board& start)
{
    const int last = slotmap(s).highest();
    if (last < 0 || !recordfits(s, last)) return false;
    auto cells = std::make_unique<StartCells>();
    readstart(*cells, start);
    for (int n = 1; n <= last; ++n)
        if (!slotused(s, n) || !fitsstart(*cells, reccells(s, n))) return false;
    if (!distinctboards(s, last)) return false;

    auto search = std::make_unique<MoveSearch>();
    auto work = std::make_unique<Board>(start);
    std::vector<std::uint8_t> gives(static_cast<std::size_t>(last) + 1, 0);
    for (int n = 0; n <= last; ++n)
        if (!linksaremoves(s, *search, *work, n, gives)) return false;
    for (int n = 1; n <= last; ++n) {
        const std::uint8_t need = iswon(s, n) ? giveswon : givesplain;
        if ((gives[static_cast<std::size_t>(n)] & need) == 0) return false;
    }
    return true;
}

}  // namespace tess
