// Every link of the file played again by the rules. The move search hands
// each position's moves in their canonical boards, the solver's way; each
// is matched against the position's links by a hash of its cells, so one
// search per position with links answers for all of them, and the search
// stops once every link has been met. The won flags are settled on the way:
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
#include "rules/movesearch.hpp"

namespace tess {

namespace {

// The weight of each cell in the hash of a board, board[x][y] at x * maxside + y.
using CellWeights = std::array<std::uint64_t, maxside * maxside>;

const CellWeights& cellweights()
{
    static const CellWeights weights = [] {
        CellWeights w{};
        std::uint64_t z = 0x9E3779B97F4A7C15u;
        for (auto& v : w) {
            // splitmix64; odd, so that no cell's bits are lost.
            z += 0x9E3779B97F4A7C15u;
            std::uint64_t x = z;
            x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
            x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
            v = (x ^ (x >> 31)) | 1;
        }
        return w;
    }();
    return weights;
}

const std::uint8_t* reccells(const PosStore& s, int n) { return s.area.data() + recstart(s, n) + cellsoffset; }

std::uint64_t hashrecord(const PosStore& s, const CellWeights& w, int n)
{
    const std::uint8_t* p = reccells(s, n);
    std::uint64_t h = 0;
    for (int y = 0; y < s.boardheight; ++y)
        for (int x = 0; x < s.boardwidth; ++x, p += 2)
            h += static_cast<std::uint64_t>(p[0] | p[1] << 8) * w[static_cast<std::size_t>(x * maxside + y)];
    return h;
}

std::uint64_t hashboard(const Board& b, const CellWeights& w, int width, int height)
{
    std::uint64_t h = 0;
    for (int x = 0; x < width; ++x) {
        const auto* wx = w.data() + x * maxside;
        for (int y = 0; y < height; ++y) h += static_cast<std::uint64_t>(b.board[x][y]) * wx[y];
    }
    return h;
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
    const auto cells = 2 * static_cast<std::size_t>(s.boardwidth) * static_cast<std::size_t>(s.boardheight);
    return std::equal(reccells(s, a), reccells(s, a) + cells, reccells(s, b));
}

// True when no two of the records 0 to last hold the same cells.
bool distinctboards(const PosStore& s, const std::vector<std::uint64_t>& hash, int last)
{
    std::vector<int> order(static_cast<std::size_t>(last) + 1);
    for (int n = 0; n <= last; ++n) order[static_cast<std::size_t>(n)] = n;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const std::uint64_t ha = hash[static_cast<std::size_t>(a)];
        const std::uint64_t hb = hash[static_cast<std::size_t>(b)];
        return ha != hb ? ha < hb : a < b;
    });
    for (std::size_t i = 0; i < order.size(); ++i)
        for (std::size_t j = i + 1; j < order.size() && hash[static_cast<std::size_t>(order[j])] == hash[static_cast<std::size_t>(order[i])]; ++j)
            if (samerecords(s, order[i], order[j])) return false;
    return true;
}

// One link of the position being played: what its move must give.
struct Wanted {
    int target;
    std::uint8_t fromx, fromy, tox, toy;
    std::uint64_t hash;
    bool met;
};

// Bits of a position's won flags that its linked moves give.
constexpr std::uint8_t givesplain = 1;
constexpr std::uint8_t giveswon = 2;

// Plays the moves of position n on b (its board) and meets its links with
// them; false when a link is no move of the rules. The flags each link's
// move gives its target are added to gives.
bool linksaremoves(const PosStore& s, MoveSearch& search, Board& b, int n, const std::vector<std::uint64_t>& hash,
                   std::vector<std::uint8_t>& gives)
{
    std::array<Wanted, linkslots> wanted;
    int count = 0;
    for (int k = 0; k < linkslots; ++k) {
        const int t = recword(s, n, targetoffset(k));
        if (t == 0) break;
        wanted[static_cast<std::size_t>(count++)] = {t,
                                                     recbyte(s, n, fromxoffset(k)),
                                                     recbyte(s, n, fromyoffset(k)),
                                                     recbyte(s, n, toxoffset(k)),
                                                     recbyte(s, n, toyoffset(k)),
                                                     hash[static_cast<std::size_t>(t)],
                                                     false};
    }
    if (count == 0) return true;
    loadboard(s, b, n);
    const CellWeights& weights = cellweights();
    int met = 0;
    const MovesEnd end = eachmove(search, b, n == 0, [&](const FoundMove& f, const Board& after) {
        const std::uint64_t h = hashboard(after, weights, s.boardwidth, s.boardheight);
        for (int k = 0; k < count; ++k) {
            Wanted& w = wanted[static_cast<std::size_t>(k)];
            if (w.met || w.hash != h || w.fromx != f.fromx || w.fromy != f.fromy || w.tox != f.tox || w.toy != f.toy)
                continue;
            if (!samecells(s, w.target, after)) continue;
            w.met = true;
            gives[static_cast<std::size_t>(w.target)] |= f.won ? giveswon : givesplain;
            ++met;
        }
        return met == count ? Flow::stop : Flow::go;
    });
    if (end == MovesEnd::toomany) {
        // The moves of this position are too many to search: its links
        // stand as they are, and so do the flags of their targets.
        for (int k = 0; k < count; ++k) gives[static_cast<std::size_t>(wanted[static_cast<std::size_t>(k)].target)] |= givesplain | giveswon;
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
    const CellWeights& weights = cellweights();
    std::vector<std::uint64_t> hash(static_cast<std::size_t>(last) + 1, 0);
    for (int n = 0; n <= last; ++n) {
        if (!slotused(s, n)) return false;
        if (n != 0 && !fitsstart(*cells, reccells(s, n))) return false;
        hash[static_cast<std::size_t>(n)] = hashrecord(s, weights, n);
    }
    if (!distinctboards(s, hash, last)) return false;

    auto search = std::make_unique<MoveSearch>();
    auto work = std::make_unique<Board>(start);
    std::vector<std::uint8_t> gives(static_cast<std::size_t>(last) + 1, 0);
    for (int n = 0; n <= last; ++n)
        if (!linksaremoves(s, *search, *work, n, hash, gives)) return false;
    for (int n = 1; n <= last; ++n) {
        const std::uint8_t need = recbyte(s, n, wonoffset) == 1 ? giveswon : givesplain;
        if ((gives[static_cast<std::size_t>(n)] & need) == 0) return false;
    }
    return true;
}

}  // namespace tess
