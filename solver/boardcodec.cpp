// Packing a board into each cell's palette indices and back, learning the
// palettes as new cellwords come, and packing boards again in a wider
// layout once the palettes or the list outgrow the one they were packed in.
#include "solver/boardcodec.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace tess {

namespace {

// The bits of an index among n values: 0 for one value.
int bitsfor(std::size_t n)
{
    int bits = 0;
    while ((std::size_t{1} << bits) < n) ++bits;
    return bits;
}

std::size_t bytesfor(std::size_t bits) { return std::max<std::size_t>(1, (bits + 7) / 8); }

// A run of bits, low bits first, written four bytes at a time; `finish`
// writes the rest and pads with zero bytes up to `end`, so that equal boards
// are equal byte for byte. A width is at most 32 bits.
struct BitWriter {
    std::uint8_t* p;
    std::uint64_t pending = 0;
    int have = 0;

    void put(std::uint32_t v, int width)
    {
        pending |= static_cast<std::uint64_t>(v) << have;
        have += width;
        if (have >= 32) {
            for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(pending >> (8 * k));
            p += 4;
            pending >>= 32;
            have -= 32;
        }
    }

    void finish(const std::uint8_t* end)
    {
        for (; have > 0; have -= 8, pending >>= 8) *p++ = static_cast<std::uint8_t>(pending);
        while (p < end) *p++ = 0;
    }
};

struct BitReader {
    const std::uint8_t* p;
    std::uint64_t pending = 0;
    int have = 0;

    std::uint32_t get(int width)
    {
        while (have < width) {
            pending |= static_cast<std::uint64_t>(*p++) << have;
            have += 8;
        }
        std::uint32_t v = static_cast<std::uint32_t>(pending & ((std::uint64_t{1} << width) - 1));
        pending >>= width;
        have -= width;
        return v;
    }
};

// The shape of a packed board's list, and the end mark of its unused
// entries.
struct ListShape {
    std::size_t changes;
    int numberbits;
    int bits;
    std::uint32_t endmark;  // the number of kept cells
};

ListShape listof(const BoardCodec& c)
{
    return {c.changes, c.numberbits, c.bits, static_cast<std::uint32_t>(c.cells.size())};
}

ListShape listof(const PackedLayout& l, std::uint32_t endmark) { return {l.changes, l.numberbits, l.bits, endmark}; }

void putlist(const ListShape& l, BitWriter& w, const CellChange* listed, std::size_t n)
{
    for (std::size_t e = 0; e < n; ++e) {
        w.put(listed[e].cell, l.numberbits);
        w.put(listed[e].index, l.bits);
    }
    for (std::size_t e = n; e < l.changes; ++e) {
        w.put(l.endmark, l.numberbits);
        w.put(0, l.bits);
    }
}

// The cells away from their usual value, ascending.
void readchanges(const std::vector<std::uint8_t>& cellbits, const ListShape& list, const std::uint8_t* in,
                 std::vector<CellChange>& out)
{
    out.clear();
    BitReader r{in};
    for (std::size_t k = 0; k < cellbits.size(); ++k)
        if (std::uint32_t id = r.get(cellbits[k]); id != 0) out.push_back({static_cast<std::uint32_t>(k), id});
    const std::size_t own = out.size();
    for (std::size_t e = 0; e < list.changes; ++e) {
        std::uint32_t cell = r.get(list.numberbits);
        if (cell >= list.endmark) break;
        out.push_back({cell, r.get(list.bits)});
    }
    std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(own), out.end(),
                       [](const CellChange& a, const CellChange& b) { return a.cell < b.cell; });
}

// Packs the cells away from their usual value, ascending.
void writechanges(const std::vector<std::uint8_t>& cellbits, const ListShape& list, std::size_t packedbytes,
                  const std::vector<CellChange>& in, std::vector<CellChange>& listed, std::uint8_t* out)
{
    BitWriter w{out};
    listed.clear();
    std::size_t j = 0;
    for (std::size_t k = 0; k < cellbits.size(); ++k) {
        std::uint32_t id = j < in.size() && in[j].cell == k ? in[j++].index : 0;
        if (id >> cellbits[k]) {
            listed.push_back({static_cast<std::uint32_t>(k), id});
            id = 0;
        }
        w.put(id, cellbits[k]);
    }
    putlist(list, w, listed.data(), listed.size());
    w.finish(out + packedbytes);
}

// The board the quick way (see Relayout); false where it must take the
// long way.
bool relayquick(const Relayout& p, const std::uint8_t* in, std::uint8_t* out)
{
    BitReader r{in};
    BitWriter w{out};
    for (const Relayout::Run& run : p.runs) {
        if (run.widened != 0) {
            w.put(r.get(run.bits), run.widened);
            continue;
        }
        int n = run.bits;
        for (; n >= 32; n -= 32) w.put(r.get(32), 32);
        if (n > 0) w.put(r.get(n), n);
    }
    if (p.from.changes > 0 && r.get(p.from.numberbits) < p.endmark) return false;
    putlist(listof(p.to, p.endmark), w, nullptr, 0);
    w.finish(out + p.to.packedbytes);
    return true;
}

// The value a cell holds most of the time: the start value, but empty floor
// where something that moves stands at the start, which is gone from there
// once the search is a few moves deep.
cellword usualvalue(cellword v)
{
    switch (tilecode(v)) {
        case emptytile:
        case walltile:
        case gatetile:
        case markedgatetile:
        case fixedankhtile:
        case sleepertile: return v;
        default: return floorclass(v) | emptytile;
    }
}

// v joins the palette of cell k: its index + 1, or 0 where no more fit.
[[gnu::noinline]] std::uint32_t learnindex(BoardCodec& c, std::size_t k, cellword v)
{
    if (v > 0xFFFF) return 0;
    std::uint32_t id = c.idof[v];
    if (id == 0) {
        if (c.values.size() >= 0xFFFF) return 0;
        c.values.push_back(static_cast<std::uint16_t>(v));
        id = static_cast<std::uint32_t>(c.values.size());
        c.idof[v] = static_cast<std::uint16_t>(id);
        c.indexof.resize(c.indexof.size() + c.cells.size(), 0);
    }
    std::uint16_t& index = c.indexof[(id - 1) * c.cells.size() + k];
    std::vector<std::uint16_t>& palette = c.palettes[k];
    if (index == 0 && palette.size() < 0xFFFF) {
        palette.push_back(static_cast<std::uint16_t>(v));
        index = static_cast<std::uint16_t>(palette.size());
    }
    return index;
}

// A board that cannot be packed leaves zeros, which unpack to usual values,
// so that no stray index is ever read back.
PackResult notpacked(const BoardCodec& c, std::uint8_t* out, PackResult r)
{
    std::memset(out, 0, c.packedbytes);
    return r;
}

// The smaller of two layouts for the palettes and the most changes met:
// each cell's index as wide as its palette needs, with the spare entries of
// the list; or every cell in the list, which has an eighth more entries
// than the most changes for room to grow.
void chooselayout(BoardCodec& c)
{
    const std::size_t cells = c.cells.size();
    std::size_t cellsbits = 0;
    int widest = 1;
    for (std::size_t k = 0; k < cells; ++k) {
        c.cellbits[k] = static_cast<std::uint8_t>(bitsfor(c.palettes[k].size()));
        cellsbits += c.cellbits[k];
        widest = std::max<int>(widest, c.cellbits[k]);
    }
    c.bits = widest;
    const std::size_t entrybits = static_cast<std::size_t>(c.numberbits + c.bits);
    const std::size_t listed =
        std::clamp<std::size_t>(c.mostchanges + c.mostchanges / 8, 1, std::max<std::size_t>(cells, 1));
    if (listed * entrybits < cellsbits + c.spare * entrybits) {
        std::fill(c.cellbits.begin(), c.cellbits.end(), 0);
        c.changes = listed;
    } else {
        c.changes = c.spare;
    }
    std::size_t bits = c.changes * entrybits;
    for (std::uint8_t b : c.cellbits) bits += b;
    c.packedbytes = bytesfor(bits);
}

}  // namespace

void setupcodec(BoardCodec& c, const Board& start)
{
    c.boardwidth = start.areawidth;
    c.boardheight = start.areaheight;
    c.cells.clear();
    for (int x = 0; x < c.boardwidth; ++x)
        for (int y = 0; y < c.boardheight; ++y)
            if (start.board[x][y] != walltile)
                c.cells.push_back({static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)});
    const std::size_t cells = c.cells.size();
    c.idof.assign(65536, 0);
    c.values.clear();
    c.indexof.clear();
    c.palettes.assign(cells, {});
    c.usual.assign(cells, 0);
    c.cellbits.assign(cells, 0);
    c.mostchanges = 0;
    c.spare = 0;
    c.repacked = 0;
    for (std::size_t k = 0; k < cells; ++k) {
        cellword v = start.board[c.cells[k].x][c.cells[k].y];
        // A start cell beyond the cellwords (no rule makes one) is kept as
        // empty floor: the start board then packs as unknown.
        cellword u = v <= 0xFFFF ? usualvalue(v) : emptytile;
        c.usual[k] = static_cast<std::uint16_t>(u);
        learnindex(c, k, u);
        if (v != u) {
            learnindex(c, k, v);
            ++c.mostchanges;
        }
    }
    c.numberbits = 1;
    while ((std::size_t{1} << c.numberbits) <= cells) ++c.numberbits;
    chooselayout(c);
}

PackedLayout packedlayout(const BoardCodec& c) { return {c.cellbits, c.changes, c.numberbits, c.bits, c.packedbytes}; }

void repackboard(const BoardCodec& c, const PackedLayout& from, const std::uint8_t* in, std::uint8_t* out)
{
    const auto endmark = static_cast<std::uint32_t>(c.cells.size());
    thread_local std::vector<CellChange> changes;
    thread_local std::vector<CellChange> listed;
    readchanges(from.cellbits, listof(from, endmark), in, changes);
    writechanges(c.cellbits, listof(c), c.packedbytes, changes, listed, out);
}

PackResult packboard(BoardCodec& c, const Board& b, std::uint8_t* out, bool learn)
{
    const std::size_t cells = c.cells.size();
    // The tables read for every cell, held apart from the codec: the bytes
    // written could otherwise be taken to change them.
    const Place* place = c.cells.data();
    const std::uint16_t* idof = c.idof.data();
    const std::uint16_t* indexof = c.indexof.data();
    const std::uint8_t* cellbits = c.cellbits.data();
    const int listbits = c.bits;
    const std::size_t room = c.changes;
    std::array<CellChange, maxside * maxside> listed;  // no more cells than these are kept
    std::size_t nlisted = 0;
    std::size_t changed = 0;
    bool widen = false;
    BitWriter w{out};
    for (std::size_t k = 0; k < cells; ++k) {
        const cellword v = b.board[place[k].x][place[k].y];
        std::uint32_t id = v <= 0xFFFF ? idof[v] : 0;
        if (id != 0) id = indexof[(id - 1) * cells + k];
        if (id == 0) {
            if (learn) id = learnindex(c, k, v);
            if (id == 0) return notpacked(c, out, PackResult::unknown);
            idof = c.idof.data();
            indexof = c.indexof.data();
        }
        --id;
        changed += id != 0;
        const int width = cellbits[k];
        if (id >> width) {
            if (id >> listbits) widen = true;
            if (nlisted < room) listed[nlisted] = {static_cast<std::uint32_t>(k), id};
            ++nlisted;
            id = 0;
        }
        w.put(id, width);
    }
    if (nlisted > room) {
        // No seen board has so many; only a board to learn makes the list
        // longer or the cells wider.
        if (!learn) return notpacked(c, out, PackResult::unknown);
        widen = true;
    }
    if (learn) c.mostchanges = std::max(c.mostchanges, changed);
    if (widen) return notpacked(c, out, PackResult::widen);
    if (changed > c.mostchanges) return notpacked(c, out, PackResult::unknown);
    putlist(listof(c), w, listed.data(), nlisted);
    w.finish(out + c.packedbytes);
    return PackResult::packed;
}

void unpackboard(const BoardCodec& c, const std::uint8_t* in, Board& b)
{
    BitReader r{in};
    const std::size_t cells = c.cells.size();
    for (std::size_t k = 0; k < cells; ++k) {
        const int width = c.cellbits[k];
        b.board[c.cells[k].x][c.cells[k].y] = width == 0 ? c.usual[k] : c.palettes[k][r.get(width)];
    }
    for (std::size_t e = 0; e < c.changes; ++e) {
        std::uint32_t cell = r.get(c.numberbits);
        if (cell >= cells) return;
        b.board[c.cells[cell].x][c.cells[cell].y] = c.palettes[cell][r.get(c.bits)];
    }
}

std::vector<std::uint32_t> ownbitcells(const BoardCodec& c)
{
    std::vector<std::uint32_t> own;
    for (std::size_t k = 0; k < c.cellbits.size(); ++k)
        if (c.cellbits[k] > 0) own.push_back(static_cast<std::uint32_t>(k));
    return own;
}

void packedchanges(const BoardCodec& c, const std::vector<std::uint32_t>& own, const std::uint8_t* in,
                   std::vector<CellChange>& out)
{
    // readchanges, the cells without bits of their own passed over.
    out.clear();
    BitReader r{in};
    for (std::uint32_t k : own)
        if (std::uint32_t id = r.get(c.cellbits[k]); id != 0) out.push_back({k, id});
    const std::size_t mine = out.size();
    const ListShape list = listof(c);
    for (std::size_t e = 0; e < list.changes; ++e) {
        std::uint32_t cell = r.get(list.numberbits);
        if (cell >= list.endmark) break;
        out.push_back({cell, r.get(list.bits)});
    }
    std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(mine), out.end(),
                       [](const CellChange& a, const CellChange& b) { return a.cell < b.cell; });
}

void widencodec(BoardCodec& c, std::int64_t count)
{
    // Packing again costs a pass over the table. Where the passes come so
    // often that together they cost more than a few passes over the whole
    // table, the list keeps more spare entries, so that more new values
    // wait there for the next pass.
    c.repacked += count;
    if (c.repacked > 8 * count + 4096) {
        c.spare = std::min(c.cells.size(), 2 * c.spare + 1);
        c.repacked = 0;
    }
    chooselayout(c);
}

Relayout planrelayout(const BoardCodec& c, const PackedLayout& from)
{
    Relayout p;
    p.from = from;
    p.to = packedlayout(c);
    p.endmark = static_cast<std::uint32_t>(c.cells.size());
    p.same = from.cellbits == p.to.cellbits && from.changes == p.to.changes && from.numberbits == p.to.numberbits &&
             from.bits == p.to.bits && from.packedbytes == p.to.packedbytes;
    if (from.cellbits.size() != p.to.cellbits.size()) return p;
    for (std::size_t k = 0; k < from.cellbits.size(); ++k) {
        const int was = from.cellbits[k];
        const int now = p.to.cellbits[k];
        if (now < was) {
            p.runs.clear();
            return p;
        }
        if (now == was) {
            if (p.runs.empty() || p.runs.back().widened != 0) p.runs.push_back({0, 0});
            p.runs.back().bits += was;
        } else {
            p.runs.push_back({was, now});
        }
    }
    p.quick = true;
    return p;
}

Relayout keeplayout(std::size_t packedbytes)
{
    Relayout p;
    p.from.packedbytes = packedbytes;
    p.to.packedbytes = packedbytes;
    p.same = true;
    return p;
}

void relayboard(const Relayout& r, const std::uint8_t* in, std::uint8_t* out, std::vector<CellChange>& changes,
                std::vector<CellChange>& listed)
{
    if (r.same) {
        std::memcpy(out, in, r.to.packedbytes);
    } else if (!r.quick || !relayquick(r, in, out)) {
        readchanges(r.from.cellbits, listof(r.from, r.endmark), in, changes);
        writechanges(r.to.cellbits, listof(r.to, r.endmark), r.to.packedbytes, changes, listed, out);
    }
}

}  // namespace tess
