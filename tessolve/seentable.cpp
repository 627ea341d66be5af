// Packing boards into palette indices and the open-addressing table of the
// packed boards. A slot holds the entry's index and a few bits of its hash,
// so that most probes that do not match are told apart without reading the
// entry itself.
#include "tessolve/seentable.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace tess {

namespace {

// Packs the cells that are not walls at the start into a few bytes and keeps each pack with its
// parent in blocks, found again through a hash table. setupcodec comes first, since clearseen
// needs the pack size it works out. A board then goes through packboard to findseen or addseen and
// comes back through unpackboard. When packboard answers widen, the codec has outgrown the table's
// layout: widenseen recodes the table, and the board has to be packed again. growseen followed by
// putseen is a second way in, for entries whose indices are already given.
constexpr std::uint32_t indexmask = (std::uint32_t{1} << seenindexbits) - 1;
// Must be a power of two: probing wraps with size - 1 as a mask, and growth by doubling keeps it
// so.
constexpr std::size_t firstslots = 1 << 12;

// The tag comes from the top bits of the hash while the probe starts from the low ones, so boards
// that meet in a slot can still differ in their tags.
std::uint32_t tagof(std::uint64_t h) { return static_cast<std::uint32_t>(h >> (64 - (32 - seenindexbits))); }

// Rounded up to whole bytes: 5 cells of 2 bits are 10 bits and take 2 bytes.
std::size_t packedsize(std::size_t cells, int bits) { return (cells * static_cast<std::size_t>(bits) + 7) / 8; }

int bitsfor(std::size_t palettesize)
{
    // Widths go 2, 4, 8, 16, so an index does not straddle bytes below 16 bits. A palette of 4
    // values fits 2 bits, one of 5 takes 4 and one of 17 takes 8.
    int bits = 2;
    while (bits < 16 && (std::size_t{1} << bits) < palettesize) bits *= 2;
    return bits;
}

std::uint32_t getindex(const std::uint8_t* p, std::size_t i, int bits)
{
    if (bits == 16) return static_cast<std::uint32_t>(p[2 * i] | (p[2 * i + 1] << 8));
    // With 2 bits, index 5 starts at bit 10: byte 1, shifted down by 2.
    std::size_t bit = i * static_cast<std::size_t>(bits);
    return (p[bit / 8] >> (bit % 8)) & ((1u << bits) - 1);
}

void putindex(std::uint8_t* p, std::size_t i, int bits, std::uint32_t v)
{
    if (bits == 16) {
        p[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
        p[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        return;
    }
    std::size_t bit = i * static_cast<std::size_t>(bits);
    // The bits are ORed in, so the buffer must be zeroed before a board is packed into it.
    p[bit / 8] = static_cast<std::uint8_t>(p[bit / 8] | (v << (bit % 8)));
}

// Does not look for an equal entry and loops until it meets a free slot: the caller makes sure
// that the board is new and that the table has room.
void placeslot(std::vector<std::uint32_t>& slots, std::uint64_t h, std::int64_t index)
{
    std::size_t mask = slots.size() - 1;
    std::size_t i = static_cast<std::size_t>(h) & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    // The index is stored plus one, which keeps 0 free to mean an empty slot.
    slots[i] = (tagof(h) << seenindexbits) | static_cast<std::uint32_t>(index + 1);
}

// The hash slots for `count` positions: grown, doubling, at three quarters
// full, so that probe chains stay short.
std::size_t slotsfor(const SeenTable& t, std::int64_t count)
{
    // 4096 slots serve up to 3072 positions; position 3073 asks for 8192. Nothing is changed here,
    // so a size can also be asked for in advance.
    std::size_t slots = t.slots.size();
    while (static_cast<std::size_t>(count) * 4 > slots * 3) slots *= 2;
    return slots;
}

void rehash(SeenTable& t, std::size_t size)
{
    t.slots.assign(size, 0);
    // The first 4 bytes of an entry are the parent and stay out of the hash. A slot keeps too few
    // bits to be moved to a larger table, so each board is hashed again from its entry.
    std::size_t length = t.stride - 4;
    for (std::int64_t i = 0; i < t.count; ++i) placeslot(t.slots, hashbytes(seenboard(t, i), length), i);
}

// The palette index + 1 of a cell value, the value learnt as a new one when
// `learn` allows; 0 for a value no seen board holds.
std::uint32_t paletteid(BoardCodec& c, cellword v, bool learn)
{
    if (v > 0xFFFF) return 0;  // no rule makes such a cell; no board holds it
    std::uint32_t id = c.idof[v];
    if (id == 0 && learn) {
        // New values go at the end and the old ones keep their numbers, so boards packed earlier
        // still decode with the longer palette.
        c.values.push_back(static_cast<std::uint16_t>(v));
        id = static_cast<std::uint32_t>(c.values.size());
        c.idof[v] = static_cast<std::uint16_t>(id);
    }
    return id;
}

// The packing for one width, so that the shifts are constants.
template <int bits>
PackResult packwith(BoardCodec& c, const Board& b, std::uint8_t* out, bool learn)
{
    std::memset(out, 0, c.packedbytes);
    constexpr std::uint32_t limit = bits == 16 ? 65536u : (1u << bits);
    bool widen = false;
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
        std::uint32_t id = paletteid(c, b.board[c.cells[i].x][c.cells[i].y], learn);
        if (id == 0) return PackResult::unknown;
        if (id - 1 >= limit) {
            // The loop goes on after the first index that does not fit, so that all new values of
            // this board are learnt and one widening is enough for them.
            widen = true;
            continue;
        }
        putindex(out, i, bits, id - 1);
    }
    return widen ? PackResult::widen : PackResult::packed;
}

template <int bits>
void unpackwith(const BoardCodec& c, const std::uint8_t* in, Board& b)
{
    for (std::size_t i = 0; i < c.cells.size(); ++i) b.board[c.cells[i].x][c.cells[i].y] = c.values[getindex(in, i, bits)];
}

// Any width of bits at any bit offset, low bits first.
void putbits(std::uint8_t* p, std::size_t at, int width, std::uint32_t v)
{
    // Entries of a change list may start at any bit and cross bytes, hence bit by bit. Set bits
    // are ORed in, which again needs a zeroed buffer.
    for (int k = 0; k < width; ++k, ++at)
        if ((v >> k) & 1u) p[at / 8] = static_cast<std::uint8_t>(p[at / 8] | (1u << (at % 8)));
}

std::uint32_t getbits(const std::uint8_t* p, std::size_t at, int width)
{
    std::uint32_t v = 0;
    for (int k = 0; k < width; ++k, ++at) v |= static_cast<std::uint32_t>((p[at / 8] >> (at % 8)) & 1u) << k;
    return v;
}

std::size_t entrybits(const BoardCodec& c) { return static_cast<std::size_t>(c.numberbits + c.bits); }

// The list of changes: entry e holds a cell number and a palette index; a
// cell number of cells.size() marks the end.
void putchange(const BoardCodec& c, std::uint8_t* out, std::size_t e, std::size_t cell, std::uint32_t id)
{
    std::size_t at = e * entrybits(c);
    putbits(out, at, c.numberbits, static_cast<std::uint32_t>(cell));
    putbits(out, at + static_cast<std::size_t>(c.numberbits), c.bits, id);
}

void endchanges(const BoardCodec& c, std::uint8_t* out, std::size_t from)
{
    // Every unused entry gets the same end mark. Together with the rising cell order this gives
    // equal boards equal bytes, on which the hash and memcmp rely.
    for (std::size_t e = from; e < c.changes; ++e) putchange(c, out, e, c.cells.size(), 0);
}

PackResult packchanges(BoardCodec& c, const Board& b, std::uint8_t* out, bool learn)
{
    std::memset(out, 0, c.packedbytes);
    const std::uint32_t limit = c.bits == 16 ? 65536u : (1u << c.bits);
    bool widen = false;
    std::size_t n = 0;
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
        std::uint32_t id = paletteid(c, b.board[c.cells[i].x][c.cells[i].y], learn);
        if (id == 0) return PackResult::unknown;
        // A cell that is back at its start value is not a change, so the list depends on the board
        // alone and not on the moves that led to it.
        if (id - 1 == c.startids[i]) continue;
        if (id - 1 >= limit) widen = true;
        if (n < c.changes && !widen) putchange(c, out, n, i, id - 1);
        // Counting continues when the list is full or an index is too wide, because mostchanges
        // needs the true number for the next layout.
        ++n;
    }
    if (n > c.changes) {
        // No seen board has so many changes; only a board to learn makes
        // the list longer.
        if (!learn) return PackResult::unknown;
        c.mostchanges = std::max(c.mostchanges, n);
        widen = true;
    }
    if (widen) return PackResult::widen;
    endchanges(c, out, n);
    return PackResult::packed;
}

// Visits the entries of a list of changes up to its end: f(cell, id).
template <class F>
void eachchange(const BoardCodec& c, const std::uint8_t* in, F f)
{
    for (std::size_t e = 0; e < c.changes; ++e) {
        std::size_t at = e * entrybits(c);
        std::size_t cell = getbits(in, at, c.numberbits);
        // A full list has no end mark; there the loop bound ends the visit.
        if (cell >= c.cells.size()) return;
        f(cell, getbits(in, at + static_cast<std::size_t>(c.numberbits), c.bits));
    }
}

// The palette index of every kept cell of a packed board, and back.
void readids(const BoardCodec& c, const std::uint8_t* in, std::vector<std::uint16_t>& ids)
{
    if (c.changes == 0) {
        for (std::size_t i = 0; i < c.cells.size(); ++i) ids[i] = static_cast<std::uint16_t>(getindex(in, i, c.bits));
        return;
    }
    // Cells that are not listed hold their start index. Palette numbers do not change on widening,
    // so startids serves the old layout and the new one alike.
    ids = c.startids;
    eachchange(c, in, [&](std::size_t cell, std::uint32_t id) { ids[cell] = static_cast<std::uint16_t>(id); });
}

void writeids(const BoardCodec& c, const std::vector<std::uint16_t>& ids, std::uint8_t* out)
{
    std::memset(out, 0, c.packedbytes);
    if (c.changes == 0) {
        for (std::size_t i = 0; i < c.cells.size(); ++i) putindex(out, i, c.bits, ids[i]);
        return;
    }
    std::size_t n = 0;
    // The list cannot overflow here: mostchanges does not shrink, so a new layout has room for at
    // least as many changes as the one the ids were read from.
    for (std::size_t i = 0; i < c.cells.size(); ++i)
        if (ids[i] != c.startids[i]) putchange(c, out, n++, i, ids[i]);
    endchanges(c, out, n);
}

// The smaller of the two layouts for the bits of an index and the most
// changes met, with some room for more; one index per cell stays for good.
void chooselayout(BoardCodec& c)
{
    std::size_t dense = packedsize(c.cells.size(), c.bits);
    // With 100 cells and 2-bit indices a listed change takes 7 + 2 bits and the dense form 25
    // bytes. At most 8 changes met, room for 8 + 2 + 2 = 12 takes 14 bytes and the list wins; at
    // 20, room for 27 takes 31 bytes and dense wins.
    std::size_t changes = c.mostchanges + c.mostchanges / 4 + 2;
    std::size_t listed = (changes * entrybits(c) + 7) / 8;
    c.dense = c.dense || dense <= listed;
    // Zero changes is the sign for one index per cell that the other functions test; a list has
    // room for at least 2.
    c.changes = c.dense ? 0 : changes;
    c.packedbytes = c.dense ? dense : listed;
}

}  // namespace

void setupcodec(BoardCodec& c, const Board& start)
{
    c.boardwidth = start.areawidth;
    c.boardheight = start.areaheight;
    c.cells.clear();
    // Cells are numbered column by column, and packing, unpacking and the change lists all use
    // this numbering.
    for (int x = 0; x < c.boardwidth; ++x)
        for (int y = 0; y < c.boardheight; ++y)
            if (start.board[x][y] != walltile)
                c.cells.push_back({static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)});
    c.idof.assign(65536, 0);
    c.values.clear();
    for (Place p : c.cells) {
        cellword v = start.board[p.x][p.y];
        if (v <= 0xFFFF && c.idof[v] == 0) {
            c.values.push_back(static_cast<std::uint16_t>(v));
            c.idof[v] = static_cast<std::uint16_t>(c.values.size());
        }
    }
    c.bits = bitsfor(c.values.size());
    // A start cell beyond the palette (no rule makes one) has no index to
    // compare with: such a board keeps one index per cell.
    c.dense = false;
    c.startids.clear();
    for (Place p : c.cells) {
        cellword v = start.board[p.x][p.y];
        c.dense = c.dense || v > 0xFFFF;
        c.startids.push_back(static_cast<std::uint16_t>(v <= 0xFFFF ? c.idof[v] - 1 : 0));
    }
    // The number must also hold cells.size() itself, the end mark: 100 cells need 7 bits, 128
    // cells need 8.
    c.numberbits = 1;
    while ((std::size_t{1} << c.numberbits) <= c.cells.size()) ++c.numberbits;
    c.mostchanges = 0;
    chooselayout(c);
}

// Needs c.packedbytes bytes at out. After unknown or widen their content is incomplete and must
// not be looked up or stored. Without learn the palette stays as it is, and a value outside it
// gives unknown.
PackResult packboard(BoardCodec& c, const Board& b, std::uint8_t* out, bool learn)
{
    if (c.changes > 0) return packchanges(c, b, out, learn);
    switch (c.bits) {
    case 2: return packwith<2>(c, b, out, learn);
    case 4: return packwith<4>(c, b, out, learn);
    case 8: return packwith<8>(c, b, out, learn);
    default: return packwith<16>(c, b, out, learn);
    }
}

// Writes the kept cells and nothing else, so b must already have the walls of the start board.
void unpackboard(const BoardCodec& c, const std::uint8_t* in, Board& b)
{
    if (c.changes > 0) {
        // The start values go in first, since the list names just the cells that differ; this also
        // clears what b held from another board.
        for (std::size_t i = 0; i < c.cells.size(); ++i) b.board[c.cells[i].x][c.cells[i].y] = c.values[c.startids[i]];
        eachchange(c, in, [&](std::size_t cell, std::uint32_t id) { b.board[c.cells[cell].x][c.cells[cell].y] = c.values[id]; });
        return;
    }
    switch (c.bits) {
    case 2: unpackwith<2>(c, in, b); break;
    case 4: unpackwith<4>(c, in, b); break;
    case 8: unpackwith<8>(c, in, b); break;
    default: unpackwith<16>(c, in, b); break;
    }
}

void clearseen(SeenTable& t, std::size_t packedbytes)
{
    t.stride = 4 + packedbytes;
    t.blocks.clear();
    t.count = 0;
    t.slots.assign(firstslots, 0);
}

std::uint32_t seenparent(const SeenTable& t, std::int64_t i)
{
    std::uint32_t p;
    // Copied bytewise because the stride need not be a multiple of 4, so the parent may lie
    // unaligned.
    std::memcpy(&p, seenentry(t, i), 4);
    return p;
}

std::int64_t findseen(const SeenTable& t, const std::uint8_t* packed)
{
    std::size_t length = t.stride - 4;
    std::uint64_t h = hashbytes(packed, length);
    std::uint32_t tag = tagof(h);
    std::size_t mask = t.slots.size() - 1;
    // An empty slot ends the chain. There is one to meet, since the table grows before it is more
    // than three quarters full.
    for (std::size_t i = static_cast<std::size_t>(h) & mask; t.slots[i] != 0; i = (i + 1) & mask) {
        std::uint32_t s = t.slots[i];
        if ((s >> seenindexbits) != tag) continue;
        std::int64_t index = static_cast<std::int64_t>(s & indexmask) - 1;
        // A matching tag is just a hint; the full comparison decides.
        if (std::memcmp(seenboard(t, index), packed, length) == 0) return index;
    }
    return -1;
}

SeenInsert addseen(SeenTable& t, const std::uint8_t* packed, std::uint32_t parent)
{
    std::int64_t found = findseen(t, packed);
    if (found >= 0) return {found, false};
    // Must come before the new entry is counted: rehash places all counted entries, and this one
    // is placed separately below.
    if (std::size_t slots = slotsfor(t, t.count + 1); slots != t.slots.size()) rehash(t, slots);
    std::int64_t index = t.count;
    // Entries live in blocks of fixed size, so growing does not move those already stored.
    if (index % seenblockpositions == 0)
        t.blocks.push_back(std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(seenblockpositions) * t.stride));
    std::uint8_t* e = seenentry(t, index);
    std::memcpy(e, &parent, 4);
    std::memcpy(e + 4, packed, t.stride - 4);
    ++t.count;
    placeslot(t.slots, hashbytes(packed, t.stride - 4), index);
    return {index, true};
}

void widenseen(SeenTable& t, BoardCodec& c)
{
    // c is changed in place below, while the stored entries can be read only with the old widths
    // and list length.
    const BoardCodec old = c;  // the layout the table holds
    c.bits = bitsfor(c.values.size());
    chooselayout(c);

    SeenTable wide;
    wide.stride = 4 + c.packedbytes;
    wide.count = t.count;
    std::size_t blocks = t.blocks.size();
    for (std::size_t k = 0; k < blocks; ++k)
        wide.blocks.push_back(std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(seenblockpositions) * wide.stride));
    std::vector<std::uint16_t> ids(c.cells.size());
    for (std::int64_t i = 0; i < t.count; ++i) {
        const std::uint8_t* from = seenentry(t, i);
        // Each entry keeps its index and its parent, so parent links stay valid. Packs made
        // earlier outside the table do not match the new layout.
        std::uint8_t* to = seenentry(wide, i);
        std::memcpy(to, from, 4);
        readids(old, from + 4, ids);
        writeids(c, ids, to + 4);
    }
    rehash(wide, t.slots.size());
    t = std::move(wide);
}

std::size_t seenmemory(const SeenTable& t) { return seenmemoryat(t, t.count); }

std::size_t seenmemoryat(const SeenTable& t, std::int64_t count)
{
    // Blocks are allocated whole, so one position counts as a full block. The pointers to the
    // blocks are left out.
    std::size_t blocks = static_cast<std::size_t>((count + seenblockpositions - 1) / seenblockpositions);
    return blocks * static_cast<std::size_t>(seenblockpositions) * t.stride + slotsfor(t, count) * sizeof(std::uint32_t);
}

void growseen(SeenTable& t, std::int64_t count)
{
    std::size_t slots = slotsfor(t, count);
    // Before count is raised, since rehash reads every counted entry and the new ones are not
    // written yet. Each of them needs its putseen before it is read or the table is rehashed
    // again.
    if (slots != t.slots.size()) rehash(t, slots);
    while (static_cast<std::int64_t>(t.blocks.size()) * seenblockpositions < count)
        t.blocks.push_back(std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(seenblockpositions) * t.stride));
    t.count = count;
}

// Does not check for duplicates and does not grow the table: index must lie below the count given
// to growseen, and the board must not be stored yet.
void putseen(SeenTable& t, std::int64_t index, const std::uint8_t* packed, std::uint32_t parent)
{
    std::uint8_t* e = seenentry(t, index);
    std::memcpy(e, &parent, 4);
    std::memcpy(e + 4, packed, t.stride - 4);
    std::uint64_t h = hashbytes(packed, t.stride - 4);
    const std::uint32_t slot = (tagof(h) << seenindexbits) | static_cast<std::uint32_t>(index + 1);
    std::size_t mask = t.slots.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
        std::atomic_ref<std::uint32_t> s(t.slots[i]);
        // Set anew for each slot, because a failed exchange overwrites it with the value found.
        std::uint32_t empty = 0;
        // When several threads want one slot, one exchange succeeds and the others move on.
        // Relaxed order settles just the slot; it does not make the entry's bytes visible, so
        // lookups from other threads need their own synchronisation afterwards.
        if (s.load(std::memory_order_relaxed) == 0 && s.compare_exchange_strong(empty, slot, std::memory_order_relaxed))
            return;
    }
}

}  // namespace tess
