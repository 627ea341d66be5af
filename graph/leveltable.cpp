// The table's bytes. Every number in the header is little-endian; the bits
// of a record run from the top bit of its first byte down, so that the
// records sort by their bytes as their boards do. The header's checksum
// covers it whole (the block index within it), and each block of records
// has its own, checked when a lookup first reads the block: a lookup reads
// a block and the header, not the whole file.
#include "graph/leveltable.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace tess {

namespace {

constexpr char tablemagic[8] = {'T', 'E', 'S', 'S', 'I', 'K', 'T', 'B'};
constexpr std::uint32_t tableversion = 1;
// The header's checksum covers the bytes from here to its end.
constexpr std::size_t checkedfrom = 24;

// 64-bit FNV-1a: any byte changed changes it.
std::uint64_t tablechecksum(std::span<const std::uint8_t> bytes)
{
    std::uint64_t h = 0xCBF29CE484222325u;
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001B3u;
    }
    return h;
}

int bitsfor(std::uint64_t largest) { return static_cast<int>(std::bit_width(largest)); }

// Bits written from the top bit of each byte down.
struct BitPut {
    std::uint8_t* out;
    std::uint64_t acc = 0;
    int held = 0;

    void put(std::uint32_t v, int bits)
    {
        if (bits == 0) return;
        acc = (acc << bits) | v;
        held += bits;
        while (held >= 8) {
            held -= 8;
            *out++ = static_cast<std::uint8_t>(acc >> held);
        }
    }
    void end()
    {
        if (held > 0) *out++ = static_cast<std::uint8_t>(acc << (8 - held));
        held = 0;
    }
};

// `bits` bits (at most 32) from bit `at` of p on, the first the highest.
std::uint32_t getbits(const std::uint8_t* p, std::size_t at, int bits)
{
    std::uint64_t v = 0;
    for (int k = 0; k < bits; ++k, ++at) v = (v << 1) | ((p[at >> 3] >> (7 - (at & 7))) & 1);
    return static_cast<std::uint32_t>(v);
}

struct ByteOut {
    std::vector<std::uint8_t>& out;

    void put(std::uint64_t v, int bytes)
    {
        for (int k = 0; k < bytes; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    // Seven bits a byte, the lowest first, the top bit set on all but the last.
    void var(std::uint64_t v)
    {
        for (; v >= 0x80; v >>= 7) out.push_back(static_cast<std::uint8_t>(v | 0x80));
        out.push_back(static_cast<std::uint8_t>(v));
    }
};

// Reads the header, never past its end: a short one leaves `ok` false.
struct ByteIn {
    std::span<const std::uint8_t> in;
    std::size_t at = 0;
    bool ok = true;

    std::uint64_t get(int bytes)
    {
        if (!ok || in.size() - at < static_cast<std::size_t>(bytes)) {
            ok = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int k = 0; k < bytes; ++k)
            v |= static_cast<std::uint64_t>(in[at + static_cast<std::size_t>(k)]) << (8 * k);
        at += static_cast<std::size_t>(bytes);
        return v;
    }
    // A varint as ByteOut::var writes it; one of more than ten bytes is none.
    std::uint64_t var()
    {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint64_t b = get(1);
            if (!ok) return 0;
            v |= (b & 0x7F) << shift;
            if ((b & 0x80) == 0) return v;
        }
        ok = false;
        return 0;
    }
    std::span<const std::uint8_t> take(std::size_t n)
    {
        if (!ok || in.size() - at < n) {
            ok = false;
            return {};
        }
        at += n;
        return in.subspan(at - n, n);
    }
};

// The board's bits of a record against a key: <0, 0, >0 as memcmp.
int comparekey(const TableCodec& c, const std::uint8_t* record, const std::uint8_t* key)
{
    const std::size_t n = keybytes(c);
    if (n == 0) return 0;
    if (int d = std::memcmp(record, key, n - 1); d != 0) return d;
    const int spare = static_cast<int>(8 * n - c.boardbits);
    const auto mask = static_cast<std::uint8_t>(0xFF << spare);
    return static_cast<int>(record[n - 1] & mask) - static_cast<int>(key[n - 1]);
}

// The codec's bits and lookup tables from its palettes and form.
bool finishcodec(TableCodec& c)
{
    c.valueid.assign(65536, 0);
    std::vector<std::uint16_t> values;
    for (const auto& p : c.palettes) values.insert(values.end(), p.begin(), p.end());
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    c.values = static_cast<std::uint32_t>(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) c.valueid[values[k]] = static_cast<std::uint16_t>(k + 1);
    c.cellindex.assign(c.cells.size() * c.values, 0);
    std::size_t widest = 1;
    c.cellbits.assign(c.cells.size(), 0);
    std::uint64_t cellform = 0;
    for (std::size_t k = 0; k < c.cells.size(); ++k) {
        const auto& p = c.palettes[k];
        if (p.empty() || p.size() > 65535) return false;
        widest = std::max(widest, p.size());
        c.cellbits[k] = static_cast<std::uint8_t>(bitsfor(p.size() - 1));
        cellform += c.cellbits[k];
        for (std::size_t i = 0; i < p.size(); ++i)
            c.cellindex[k * c.values + c.valueid[p[i]] - 1] = static_cast<std::uint16_t>(i + 1);
    }
    c.numberbits = bitsfor(c.cells.size());
    c.indexbits = bitsfor(widest - 1);
    if (c.listform) {
        const std::uint64_t bits =
            std::uint64_t{c.listentries} * static_cast<std::uint64_t>(c.numberbits + c.indexbits);
        if (bits > 0xFFFFFFFF) return false;
        c.boardbits = static_cast<std::uint32_t>(bits);
    } else {
        c.boardbits = static_cast<std::uint32_t>(cellform);
    }
    return true;
}

// The palette index of the kept cell k's value v, or -1.
int paletteindex(const TableCodec& c, std::size_t k, cellword v)
{
    if (v > 0xFFFF) return -1;
    const std::uint16_t id = c.valueid[v];
    if (id == 0) return -1;
    return static_cast<int>(c.cellindex[k * c.values + id - 1]) - 1;
}

std::uint32_t ones(int bits) { return bits == 0 ? 0 : static_cast<std::uint32_t>((std::uint64_t{1} << bits) - 1); }

}  // namespace

std::vector<Place> keptcells(const Board& start)
{
    std::vector<Place> cells;
    for (int x = 0; x < start.areawidth; ++x)
        for (int y = 0; y < start.areaheight; ++y)
            if (start.board[x][y] != walltile)
                cells.push_back({static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)});
    return cells;
}

void maketablecodec(TableCodec& c, const Board& start, std::vector<std::vector<std::uint16_t>> palettes,
                    const std::vector<std::uint16_t>& usual, std::uint32_t mostaway)
{
    c.width = start.areawidth;
    c.height = start.areaheight;
    c.start.assign(static_cast<std::size_t>(c.width * c.height), 0);
    for (int x = 0; x < c.width; ++x)
        for (int y = 0; y < c.height; ++y)
            c.start[static_cast<std::size_t>(x * c.height + y)] = static_cast<std::uint16_t>(start.board[x][y]);
    c.cells = keptcells(start);
    c.palettes = std::move(palettes);
    c.usual.assign(c.cells.size(), 0);
    for (std::size_t k = 0; k < c.cells.size(); ++k) {
        const auto& p = c.palettes[k];
        c.usual[k] = static_cast<std::uint16_t>(std::lower_bound(p.begin(), p.end(), usual[k]) - p.begin());
    }
    c.listentries = mostaway;
    c.listform = false;
    finishcodec(c);
    const std::uint32_t cellform = c.boardbits;
    const std::uint64_t listform = std::uint64_t{mostaway} * static_cast<std::uint64_t>(c.numberbits + c.indexbits);
    if (listform < cellform) {
        c.listform = true;
        finishcodec(c);
    } else {
        c.listentries = 0;
    }
}

// BitPut writes the key through its pointer, which the check does not follow.
bool encodeboard(const TableCodec& c, const Board& b, std::uint8_t* key)  // NOLINT(readability-non-const-parameter)
{
    std::memset(key, 0, keybytes(c));
    BitPut out{key};
    if (!c.listform) {
        for (std::size_t k = 0; k < c.cells.size(); ++k) {
            const int i = paletteindex(c, k, b.board[c.cells[k].x][c.cells[k].y]);
            if (i < 0) return false;
            out.put(static_cast<std::uint32_t>(i), c.cellbits[k]);
        }
    } else {
        std::uint32_t entries = 0;
        for (std::size_t k = 0; k < c.cells.size(); ++k) {
            const int i = paletteindex(c, k, b.board[c.cells[k].x][c.cells[k].y]);
            if (i < 0) return false;
            if (i == c.usual[k]) continue;
            if (entries++ == c.listentries) return false;
            out.put(static_cast<std::uint32_t>(k), c.numberbits);
            out.put(static_cast<std::uint32_t>(i), c.indexbits);
        }
        for (; entries < c.listentries; ++entries) {
            out.put(static_cast<std::uint32_t>(c.cells.size()), c.numberbits);
            out.put(0, c.indexbits);
        }
    }
    out.end();
    return true;
}

TableBase tablebase(const TableCodec& c, std::vector<std::uint16_t> values)
{
    TableBase b;
    b.values = std::move(values);
    b.index.assign(c.cells.size(), -1);
    for (std::size_t k = 0; k < c.cells.size() && k < b.values.size(); ++k) {
        b.index[k] = paletteindex(c, k, b.values[k]);
        if (b.index[k] != c.usual[k]) b.notusual.push_back(static_cast<std::uint32_t>(k));
    }
    return b;
}

bool encodechanges(const TableCodec& c, const TableBase& base, const std::vector<CellValue>& changes,
                   std::uint8_t* key)  // NOLINT(readability-non-const-parameter)
{
    std::memset(key, 0, keybytes(c));
    BitPut out{key};
    std::size_t j = 0;
    if (!c.listform) {
        for (std::size_t k = 0; k < c.cells.size(); ++k) {
            const bool changed = j < changes.size() && changes[j].cell == k;
            const int i = changed ? paletteindex(c, k, changes[j++].value) : base.index[k];
            if (i < 0) return false;
            out.put(static_cast<std::uint32_t>(i), c.cellbits[k]);
        }
        out.end();
        return true;
    }
    // The cells away from their usual values: the changes and the cells
    // whose base value is not the usual one, merged in the order of their
    // numbers, each that is then at its usual value left out.
    std::uint32_t entries = 0;
    std::size_t n = 0;
    const std::uint32_t end = static_cast<std::uint32_t>(c.cells.size());
    while (j < changes.size() || n < base.notusual.size()) {
        const std::uint32_t a = j < changes.size() ? changes[j].cell : end;
        const std::uint32_t b = n < base.notusual.size() ? base.notusual[n] : end;
        const std::uint32_t k = std::min(a, b);
        int i = 0;
        if (a == k) {
            i = paletteindex(c, k, changes[j++].value);
            if (b == k) ++n;
        } else {
            i = base.index[k];
            ++n;
        }
        if (i < 0) return false;
        if (i == c.usual[k]) continue;
        if (entries++ == c.listentries) return false;
        out.put(k, c.numberbits);
        out.put(static_cast<std::uint32_t>(i), c.indexbits);
    }
    for (; entries < c.listentries; ++entries) {
        out.put(end, c.numberbits);
        out.put(0, c.indexbits);
    }
    out.end();
    return true;
}

TableLayout tablelayout(const TableCodec& c, std::int64_t maxdepth, std::int64_t maxdistance)
{
    TableLayout l;
    l.depthbits = bitsfor(static_cast<std::uint64_t>(std::max<std::int64_t>(maxdepth, 0)));
    l.distancebits = bitsfor(static_cast<std::uint64_t>(std::max<std::int64_t>(maxdistance + 1, 0)));
    // Every record takes a byte at least, so that the records can be counted.
    l.recordbytes = static_cast<std::uint32_t>(
        std::max<std::uint64_t>((std::uint64_t{c.boardbits} + static_cast<std::uint64_t>(l.depthbits) +
                                 static_cast<std::uint64_t>(l.distancebits) + 7) /
                                    8,
                                1));
    return l;
}

void putrecord(const TableCodec& c, const TableLayout& l, const std::uint8_t* key, std::uint32_t depth,
               std::uint32_t distance, std::uint8_t* record)
{
    const std::size_t whole = c.boardbits / 8;
    // The key's last byte, where the board ends within it, is read below.
    const int spare = static_cast<int>(c.boardbits % 8);
    std::memcpy(record, key, whole);
    std::memset(record + whole, 0, l.recordbytes - whole);
    // The tail goes on from the key's last bits.
    BitPut out{record + whole};
    if (spare > 0) out.put(static_cast<std::uint32_t>(key[whole] >> (8 - spare)), spare);
    out.put(depth, l.depthbits);
    out.put(distance == nowinmoves ? ones(l.distancebits) : distance, l.distancebits);
    out.end();
}

std::vector<std::uint8_t> tableheader(const TableCodec& c, const TableLayout& l, const TableFigures& f,
                                      std::span<const std::uint8_t> records)
{
    std::vector<std::uint8_t> h(tablemagic, tablemagic + sizeof tablemagic);
    ByteOut o{h};
    const std::uint64_t positions = l.recordbytes == 0 ? 0 : records.size() / l.recordbytes;
    o.put(tableversion, 4);
    o.put(0, 4);  // the header's bytes, below
    o.put(0, 8);  // its checksum, below
    o.var(positions);
    o.var(l.recordbytes);
    o.var(tableblockrecords);
    o.var(c.boardbits);
    o.var(static_cast<std::uint64_t>(l.depthbits));
    o.var(static_cast<std::uint64_t>(l.distancebits));
    o.var(c.listform ? 1 : 0);
    o.var(static_cast<std::uint64_t>(c.width));
    o.var(static_cast<std::uint64_t>(c.height));
    o.var(c.cells.size());
    o.var(c.listentries);
    for (std::uint16_t v : c.start) o.var(v);
    // Each palette as its size, its usual index, and its values as the
    // gaps between them.
    for (std::size_t k = 0; k < c.cells.size(); ++k) {
        o.var(c.palettes[k].size());
        o.var(c.usual[k]);
        std::uint16_t last = 0;
        for (std::uint16_t v : c.palettes[k]) {
            o.var(v - last);
            last = v;
        }
    }
    for (std::int64_t n : {f.positions, f.won, f.winnable, f.dead, f.shortest + 1, f.forced, f.traps})
        o.var(static_cast<std::uint64_t>(n));
    o.var(f.solutions.size());
    h.insert(h.end(), f.solutions.begin(), f.solutions.end());
    o.var(f.trapsbydepth.size());
    for (const MovesCount& t : f.trapsbydepth) {
        o.var(static_cast<std::uint64_t>(t.moves));
        o.var(static_cast<std::uint64_t>(t.count));
    }
    o.var(f.bydistance.size());
    for (std::int64_t n : f.bydistance) o.var(static_cast<std::uint64_t>(n));
    const std::size_t blocksize = std::size_t{tableblockrecords} * l.recordbytes;
    for (std::size_t at = 0; at < records.size(); at += blocksize)
        o.put(tablechecksum(records.subspan(at, std::min(blocksize, records.size() - at))), 8);
    for (std::size_t at = 0; at < records.size(); at += blocksize)
        h.insert(h.end(), records.begin() + static_cast<std::ptrdiff_t>(at),
                 records.begin() + static_cast<std::ptrdiff_t>(at + l.recordbytes));
    const std::uint64_t size = h.size();
    for (int k = 0; k < 4; ++k) h[12 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(size >> (8 * k));
    const std::uint64_t sum = tablechecksum(std::span(h).subspan(checkedfrom));
    for (int k = 0; k < 8; ++k) h[16 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(sum >> (8 * k));
    return h;
}

namespace {

TableRead damaged(std::string& why, const char* what)
{
    why = what;
    return TableRead::damaged;
}

// The figures kept in the header.
bool readfigures(ByteIn& in, TableFigures& f)
{
    for (std::int64_t* n : {&f.positions, &f.won, &f.winnable, &f.dead, &f.shortest, &f.forced, &f.traps})
        *n = static_cast<std::int64_t>(in.var());
    f.shortest -= 1;
    const std::span<const std::uint8_t> digits = in.take(in.var());
    f.solutions.assign(digits.begin(), digits.end());
    const std::uint64_t depths = in.var();
    if (!in.ok || depths > in.in.size()) return false;
    f.trapsbydepth.resize(depths);
    for (MovesCount& t : f.trapsbydepth) {
        t.moves = static_cast<std::int64_t>(in.var());
        t.count = static_cast<std::int64_t>(in.var());
    }
    const std::uint64_t distances = in.var();
    if (!in.ok || distances > in.in.size()) return false;
    f.bydistance.resize(distances);
    for (std::int64_t& n : f.bydistance) n = static_cast<std::int64_t>(in.var());
    return in.ok && !f.solutions.empty() &&
           std::all_of(f.solutions.begin(), f.solutions.end(), [](char d) { return d >= '0' && d <= '9'; });
}

// The codec from the header: the start, then each kept cell's palette.
bool readcodec(ByteIn& in, TableCodec& c, bool listform, std::uint32_t boardbits)
{
    const std::uint64_t width = in.var();
    const std::uint64_t height = in.var();
    const std::uint64_t kept = in.var();
    const std::uint64_t entries = in.var();
    if (!in.ok || width < 1 || height < 1 || width > maxside || height > maxside || entries > 0xFFFFFFFF) return false;
    c.width = static_cast<std::int32_t>(width);
    c.height = static_cast<std::int32_t>(height);
    c.listentries = static_cast<std::uint32_t>(entries);
    c.start.resize(static_cast<std::size_t>(c.width * c.height));
    for (std::uint16_t& v : c.start) {
        const std::uint64_t cell = in.var();
        if (cell > 0xFFFF) return false;
        v = static_cast<std::uint16_t>(cell);
    }
    c.cells.clear();
    for (int x = 0; x < c.width; ++x)
        for (int y = 0; y < c.height; ++y)
            if (c.start[static_cast<std::size_t>(x * c.height + y)] != walltile)
                c.cells.push_back({static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)});
    if (!in.ok || kept != c.cells.size()) return false;
    c.palettes.assign(c.cells.size(), {});
    c.usual.assign(c.cells.size(), 0);
    for (std::size_t k = 0; k < c.cells.size(); ++k) {
        const std::uint64_t size = in.var();
        const std::uint64_t usual = in.var();
        if (!in.ok || size == 0 || size > 65535 || usual >= size) return false;
        c.usual[k] = static_cast<std::uint16_t>(usual);
        auto& p = c.palettes[k];
        p.resize(size);
        std::uint64_t last = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint64_t gap = in.var();
            // Ascending, each once: every gap but the first is at least 1.
            if (!in.ok || (i > 0 && gap == 0) || gap > 0xFFFF - last) return false;
            last += gap;
            p[i] = static_cast<std::uint16_t>(last);
        }
        const Place cell = c.cells[k];
        if (!std::binary_search(p.begin(), p.end(), c.start[static_cast<std::size_t>(cell.x * c.height + cell.y)]))
            return false;
    }
    c.listform = listform;
    return finishcodec(c) && c.boardbits == boardbits && (listform || c.listentries == 0);
}

}  // namespace

TableRead readtable(LevelTable& t, std::span<const std::uint8_t> bytes, const Board& start, std::string& why)
{
    t = LevelTable{};
    t.bytes = bytes;
    if (bytes.size() < checkedfrom || std::memcmp(bytes.data(), tablemagic, sizeof tablemagic) != 0)
        return damaged(why, "it is not a table");
    ByteIn in{bytes, sizeof tablemagic};
    if (in.get(4) != tableversion) return damaged(why, "it is a table of another version");
    const std::uint64_t headerbytes = in.get(4);
    const std::uint64_t sum = in.get(8);
    if (headerbytes < checkedfrom || headerbytes > bytes.size()) return damaged(why, "it is cut short");
    if (tablechecksum(bytes.subspan(checkedfrom, headerbytes - checkedfrom)) != sum)
        return damaged(why, "its header does not match its checksum");
    in.in = bytes.first(headerbytes);
    const std::uint64_t positions = in.var();
    const std::uint64_t recordbytes = in.var();
    const std::uint64_t blockrecords = in.var();
    const std::uint64_t boardbits = in.var();
    const std::uint64_t depthbits = in.var();
    const std::uint64_t distancebits = in.var();
    const std::uint64_t listform = in.var();
    if (!in.ok || positions == 0 || positions > static_cast<std::uint64_t>(tablecapacity) || recordbytes > 0xFFFFFFFF ||
        blockrecords != tableblockrecords || boardbits > 0xFFFFFFFF || depthbits > 32 || distancebits > 32 ||
        listform > 1)
        return damaged(why, "its header is not one a table has");
    t.layout.recordbytes = static_cast<std::uint32_t>(recordbytes);
    t.layout.depthbits = static_cast<int>(depthbits);
    t.layout.distancebits = static_cast<int>(distancebits);
    if (!readcodec(in, t.codec, listform == 1, static_cast<std::uint32_t>(boardbits)) || !readfigures(in, t.figures))
        return damaged(why, "its header is not one a table has");
    const std::uint64_t recordbits =
        boardbits + static_cast<std::uint64_t>(t.layout.depthbits) + static_cast<std::uint64_t>(t.layout.distancebits);
    if (t.layout.recordbytes != std::max<std::uint64_t>((recordbits + 7) / 8, 1))
        return damaged(why, "its header is not one a table has");
    const std::uint64_t blocks = (positions + blockrecords - 1) / blockrecords;
    t.indexat = in.at;
    if (headerbytes - in.at != blocks * (8 + std::uint64_t{t.layout.recordbytes}))
        return damaged(why, "its header is not one a table has");
    if (bytes.size() - headerbytes != positions * t.layout.recordbytes)
        return damaged(why, bytes.size() - headerbytes < positions * t.layout.recordbytes
                                ? "it is cut short"
                                : "it is longer than its records");
    // Named by its start, as the answer file is by its position 0.
    bool same = start.areawidth == t.codec.width && start.areaheight == t.codec.height;
    for (int x = 0; same && x < t.codec.width; ++x)
        for (int y = 0; same && y < t.codec.height; ++y)
            same = (start.board[x][y] & 0xFFFF) == t.codec.start[static_cast<std::size_t>(x * t.codec.height + y)];
    if (!same) {
        why = "it was made for another level, or for an older text of this one";
        return TableRead::otherlevel;
    }
    t.positions = static_cast<std::int64_t>(positions);
    t.recordsat = headerbytes;
    t.checked.assign(blocks, 0);
    return TableRead::good;
}

namespace {

std::size_t blockcount(const LevelTable& t) { return t.checked.size(); }

const std::uint8_t* recordof(const LevelTable& t, std::int64_t i)
{
    return t.bytes.data() + t.recordsat + static_cast<std::size_t>(i) * t.layout.recordbytes;
}

// The first record of block b, as the header keeps it.
const std::uint8_t* fenceof(const LevelTable& t, std::size_t b)
{
    return t.bytes.data() + t.indexat + blockcount(t) * 8 + b * t.layout.recordbytes;
}

// Whether block b matches its checksum, worked out when it is first read.
bool blocksound(LevelTable& t, std::size_t b)
{
    if (t.checked[b] == 0) {
        std::uint64_t sum = 0;
        for (int k = 0; k < 8; ++k)
            sum |= std::uint64_t{t.bytes[t.indexat + b * 8 + static_cast<std::size_t>(k)]} << (8 * k);
        const std::int64_t first = static_cast<std::int64_t>(b) * tableblockrecords;
        const std::int64_t count = std::min<std::int64_t>(tableblockrecords, t.positions - first);
        const std::span<const std::uint8_t> block(recordof(t, first),
                                                  static_cast<std::size_t>(count) * t.layout.recordbytes);
        t.checked[b] =
            tablechecksum(block) == sum && std::memcmp(block.data(), fenceof(t, b), t.layout.recordbytes) == 0 ? 1 : 2;
    }
    return t.checked[b] == 1;
}

}  // namespace

TableEntry findposition(LevelTable& t, const Board& b)
{
    std::vector<std::uint8_t> key(std::max<std::size_t>(keybytes(t.codec), 1));
    return findposition(t, b, key);
}

TableEntry findposition(LevelTable& t, const Board& b, std::span<std::uint8_t> key)
{
    TableEntry e;
    if (t.positions == 0 || key.size() < keybytes(t.codec)) return e;
    if (!encodeboard(t.codec, b, key.data())) return e;
    // The last block whose first board is not after this one.
    std::size_t lo = 0;
    std::size_t hi = blockcount(t);
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (comparekey(t.codec, fenceof(t, mid), key.data()) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0) return e;
    const std::size_t block = lo - 1;
    if (!blocksound(t, block)) {
        e.damaged = true;
        return e;
    }
    std::int64_t first = static_cast<std::int64_t>(block) * tableblockrecords;
    std::int64_t last = std::min<std::int64_t>(first + tableblockrecords, t.positions);
    while (first < last) {
        const std::int64_t mid = first + (last - first) / 2;
        const std::uint8_t* r = recordof(t, mid);
        const int c = comparekey(t.codec, r, key.data());
        if (c < 0) {
            first = mid + 1;
        } else if (c > 0) {
            last = mid;
        } else {
            e.found = true;
            e.depth = getbits(r, t.codec.boardbits, t.layout.depthbits);
            const std::uint32_t d =
                getbits(r, t.codec.boardbits + static_cast<std::size_t>(t.layout.depthbits), t.layout.distancebits);
            e.distance = d == ones(t.layout.distancebits) ? nowinmoves : d;
            return e;
        }
    }
    return e;
}

bool checkwholetable(LevelTable& t)
{
    for (std::size_t b = 0; b < blockcount(t); ++b)
        if (!blocksound(t, b)) return false;
    return true;
}

TableEntry tablerecord(const LevelTable& t, std::int64_t i)
{
    const std::uint8_t* r = recordof(t, i);
    TableEntry e;
    e.found = true;
    e.depth = getbits(r, t.codec.boardbits, t.layout.depthbits);
    const std::uint32_t d =
        getbits(r, t.codec.boardbits + static_cast<std::size_t>(t.layout.depthbits), t.layout.distancebits);
    e.distance = d == ones(t.layout.distancebits) ? nowinmoves : d;
    return e;
}

bool recordboard(const LevelTable& t, std::int64_t i, Board& b)
{
    const TableCodec& c = t.codec;
    const std::uint8_t* r = recordof(t, i);
    std::size_t at = 0;
    auto put = [&](std::size_t k, std::uint32_t index) {
        if (index >= c.palettes[k].size()) return false;
        b.board[c.cells[k].x][c.cells[k].y] = c.palettes[k][index];
        return true;
    };
    if (!c.listform) {
        for (std::size_t k = 0; k < c.cells.size(); ++k) {
            if (!put(k, getbits(r, at, c.cellbits[k]))) return false;
            at += c.cellbits[k];
        }
        return true;
    }
    for (std::size_t k = 0; k < c.cells.size(); ++k) put(k, c.usual[k]);
    for (std::uint32_t n = 0; n < c.listentries; ++n) {
        const std::uint32_t k = getbits(r, at, c.numberbits);
        const std::uint32_t index = getbits(r, at + static_cast<std::size_t>(c.numberbits), c.indexbits);
        at += static_cast<std::size_t>(c.numberbits + c.indexbits);
        if (k == c.cells.size()) continue;  // the end mark
        if (k > c.cells.size() || !put(k, index)) return false;
    }
    return true;
}

}  // namespace tess
