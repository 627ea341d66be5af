// The position store's records and its findboard index. findboard runs on
// every drop; a plain scan would compare the board with every used record,
// up to 38,998 of them, so a hash of the cells is kept beside the area and a
// look-up compares only the records whose hash matches.
#include "graph/posstore.hpp"

#include <algorithm>
#include <cstring>

#include "rules/cellhash.hpp"

namespace tess {

namespace {

constexpr std::size_t maxcellbytes = 2 * maxside * maxside;

// The cells of a board as a record holds them, low byte first.
struct CellImage {
    std::array<std::uint8_t, maxcellbytes> bytes;
    std::size_t length = 0;
};

std::uint32_t hashcells(const std::uint8_t* p, std::size_t length)
{
    return static_cast<std::uint32_t>(hashbytes(p, length));
}

// False when a cell uses bits 16-31: such a board equals no record.
bool packcells(const PosStore& s, const Board& b, CellImage& image)
{
    std::size_t i = 0;
    for (int y = 0; y < s.boardheight; ++y)
        for (int x = 0; x < s.boardwidth; ++x) {
            cellword c = b.board[x][y];
            if (c > 0xFFFF) return false;
            image.bytes[i++] = static_cast<std::uint8_t>(c & 0xFF);
            image.bytes[i++] = static_cast<std::uint8_t>(c >> 8);
        }
    image.length = i;
    return true;
}

const std::uint8_t* reccells(const PosStore& s, int n) { return s.area.data() + recstart(s, n) + cellsoffset; }

std::size_t cellbytes(const PosStore& s)
{
    return 2 * static_cast<std::size_t>(s.boardwidth) * static_cast<std::size_t>(s.boardheight);
}

std::size_t bucketof(std::uint32_t h) { return h & (indexbuckets - 1); }

void unlist(PosStore& s, int n)
{
    BoardIndex& ix = s.index;
    if (!ix.listed[n]) return;
    std::int32_t* link = &ix.head[bucketof(ix.hash[n])];
    while (*link != 0 && *link != n + 1) link = &ix.next[*link - 1];
    if (*link == n + 1) *link = ix.next[n];
    ix.next[n] = 0;
    ix.listed[n] = 0;
}

// Keeps the chain ascending, so the first match in it is the lowest posnum.
void list(PosStore& s, int n, std::uint32_t h)
{
    BoardIndex& ix = s.index;
    std::int32_t* link = &ix.head[bucketof(h)];
    while (*link != 0 && *link - 1 < n) link = &ix.next[*link - 1];
    ix.next[n] = *link;
    *link = n + 1;
    ix.hash[n] = h;
    ix.listed[n] = 1;
}

}  // namespace

void setgeometry(PosStore& s, int w, int h)
{
    s.boardwidth = std::clamp(w, 0, maxside);
    s.boardheight = std::clamp(h, 0, maxside);
    s.recbytes = recordsize(s.boardwidth, s.boardheight);
}

// The writers stop at the header: cells change only through storeboard,
// which keeps the index in step with them.
void setrecword(PosStore& s, int n, int o, int v)
{
    if (!inrecord(s, n, o, 2) || o + 2 > cellsoffset) return;
    ++s.edits;
    std::size_t p = recstart(s, n) + static_cast<std::size_t>(o);
    s.area[p] = static_cast<std::uint8_t>(v & 0xFF);
    s.area[p + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

void setrecbyte(PosStore& s, int n, int o, int v)
{
    if (!inrecord(s, n, o, 1) || o + 1 > cellsoffset) return;
    ++s.edits;
    s.area[recstart(s, n) + static_cast<std::size_t>(o)] = static_cast<std::uint8_t>(v & 0xFF);
}

void storeboard(PosStore& s, const Board& b, int n)
{
    if (!recordfits(s, n)) return;
    ++s.edits;
    unlist(s, n);
    std::uint8_t* rec = s.area.data() + recstart(s, n);
    std::fill_n(rec, cellsoffset, std::uint8_t{0});
    std::uint8_t* cell = rec + cellsoffset;
    for (int y = 0; y < s.boardheight; ++y)
        for (int x = 0; x < s.boardwidth; ++x) {
            cellword c = b.board[x][y];
            *cell++ = static_cast<std::uint8_t>(c & 0xFF);
            *cell++ = static_cast<std::uint8_t>((c >> 8) & 0xFF);
        }
    slotmap(s).insert(n);
    list(s, n, hashcells(reccells(s, n), cellbytes(s)));
}

void loadboard(const PosStore& s, Board& b, int n)
{
    for (int y = 0; y < s.boardheight; ++y)
        for (int x = 0; x < s.boardwidth; ++x) b.board[x][y] = recword(s, n, cellsoffset + 2 * (y * s.boardwidth + x));
}

int freeslot(const PosStore& s) { return slotmap(s).lowestmissing(); }

void checkfull(PosStore& s)
{
    int n = freeslot(s);
    s.storefull = (n == -1 || !recordfits(s, n)) ? 1 : 0;
}

int findboard(const PosStore& s, const Board& b)
{
    CellImage image;
    if (!packcells(s, b, image)) return -1;
    std::uint32_t h = hashcells(image.bytes.data(), image.length);
    const BoardIndex& ix = s.index;
    for (std::int32_t e = ix.head[bucketof(h)]; e != 0; e = ix.next[e - 1]) {
        int n = e - 1;
        if (ix.hash[n] == h && slotused(s, n) && std::memcmp(reccells(s, n), image.bytes.data(), image.length) == 0)
            return n;
    }
    return -1;
}

void rebuildindex(PosStore& s)
{
    ++s.edits;
    s.index.head.fill(0);
    s.index.next.fill(0);
    s.index.listed.fill(0);
    // From the top down, each at the head of its chain: the chains come out
    // ascending.
    std::size_t length = cellbytes(s);
    for (int n = slotcount - 1; n >= 0; --n) {
        if (!slotused(s, n) || !recordfits(s, n)) continue;
        std::uint32_t h = hashcells(reccells(s, n), length);
        std::int32_t& head = s.index.head[bucketof(h)];
        s.index.next[n] = head;
        head = n + 1;
        s.index.hash[n] = h;
        s.index.listed[n] = 1;
    }
}

int linkcount(const PosStore& s, int n)
{
    int k = 0;
    while (k < linkslots && recword(s, n, targetoffset(k)) != 0) ++k;
    return k;
}

int findlink(const PosStore& s, int n, int t)
{
    for (int k = 0; k < linkslots; ++k)
        if (recword(s, n, targetoffset(k)) == t) return k;
    return -1;
}

void addlink(PosStore& s, int n, int k, int target, const Move& m)
{
    // Past entry 19 lie the cells; an index out of range writes nothing.
    if (k < 0 || k >= linkslots) return;
    setrecword(s, n, targetoffset(k), target);
    setrecbyte(s, n, fromxoffset(k), m.from.x);
    setrecbyte(s, n, fromyoffset(k), m.from.y);
    setrecbyte(s, n, toxoffset(k), m.to.x);
    setrecbyte(s, n, toyoffset(k), m.to.y);
}

int newposition(PosStore& s, const Board& b, int c, const Move& m, bool won)
{
    int n = freeslot(s);
    if (n == -1 || !recordfits(s, n)) return -1;
    storeboard(s, b, n);
    addlink(s, c, linkcount(s, c), n, m);
    setrecword(s, n, movesoffset, recword(s, c, movesoffset) + 1);
    setrecword(s, n, parentoffset, c);
    setrecbyte(s, n, wonoffset, won ? 1 : 0);
    return n;
}

}  // namespace tess
