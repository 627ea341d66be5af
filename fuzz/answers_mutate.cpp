// The answers target's own mutator, for libFuzzer. It reads an input as the
// target does (two size bytes, then the answer image) and changes it the way
// an answer file changes: slots taken and given up with the length kept at
// 8192 + (m + 1) x recbytes for the highest used slot m, records added as
// altered copies of others (a parent among the used slots, the parent's
// link to the new record, its moves one more than the parent's), parents
// pointed at used slots, at the record itself or round a loop, links and
// their moves rewritten, moves and won set, cells copied so that boards
// repeat, and the board's size changed with every record laid out again.
// Byte flips alone keep hardly any file consistent; here records come by
// the hundred at times, so that files of hundreds of kilobytes are common
// and now and then one fills the whole area. About one mutation in seven
// is libFuzzer's own on a short stretch of bytes and one in twenty breaks
// the length, so that refused files keep coming too. The crossover grafts
// the records of one input into another.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "graph/posbits.hpp"
#include "graph/posstore.hpp"
#include "rules/board.hpp"

using namespace tess;

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxsize);

namespace {

// The input before the image: the level's columns and rows, one byte each.
constexpr std::size_t sizebytes = 2;
constexpr std::size_t imagestart = sizebytes;
constexpr std::size_t recordsstart = imagestart + slotmapbytes;

class Chance {
public:
    explicit Chance(unsigned seed) : engine(seed) {}

    // 0 to n - 1; 0 for n = 0.
    std::size_t below(std::size_t n)
    {
        if (n <= 1) return 0;
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine);
    }

    // True one time in n.
    bool onein(std::size_t n) { return below(n) == 0; }

    std::uint8_t byte() { return static_cast<std::uint8_t>(below(256)); }
    int word() { return static_cast<int>(below(65536)); }

    // A count from 1 to at most `most`, mostly small: up to 4 half the
    // time, up to 32 a quarter, else up to `many`.
    std::size_t count(std::size_t most, std::size_t many)
    {
        std::size_t r = below(16);
        std::size_t top = r < 8 ? 4 : r < 12 ? 32 : std::max<std::size_t>(many, 32);
        return 1 + below(std::min(top, most));
    }

private:
    std::minstd_rand engine;
};

// An input being changed: its bytes, the record layout its size bytes give,
// and the used slots of its slotmap, ascending.
struct Input {
    std::vector<std::uint8_t> bytes;
    int width = 0;
    int height = 0;
    std::size_t recbytes = 0;
    std::vector<int> used;
};

void readgeometry(Input& in)
{
    in.width = in.bytes[0] % (maxside + 1);
    in.height = in.bytes[1] % (maxside + 1);
    in.recbytes = static_cast<std::size_t>(recordsize(in.width, in.height));
}

bool hasslotmap(const Input& in) { return in.bytes.size() >= recordsstart; }

std::uint8_t slotbitmask(int n) { return static_cast<std::uint8_t>(0x80 >> (n % 8)); }

bool slotbit(const Input& in, int n)
{
    std::size_t i = imagestart + static_cast<std::size_t>(n) / 8;
    return n >= 0 && n < slotcount && i < in.bytes.size() && (in.bytes[i] & slotbitmask(n)) != 0;
}

void setslotbit(Input& in, int n, bool on)
{
    std::size_t i = imagestart + static_cast<std::size_t>(n) / 8;
    if (n < 0 || n >= slotcount || i >= in.bytes.size()) return;
    if (on)
        in.bytes[i] |= slotbitmask(n);
    else
        in.bytes[i] &= static_cast<std::uint8_t>(~slotbitmask(n));
}

void findused(Input& in)
{
    in.used.clear();
    if (!hasslotmap(in)) return;
    for (std::size_t i = 0; i < slotmapbytes; ++i) {
        std::uint8_t m = in.bytes[imagestart + i];
        if (m == 0) continue;
        for (int b = 0; b < 8; ++b)
            if (m & (0x80 >> b)) in.used.push_back(static_cast<int>(i) * 8 + b);
    }
}

int highestused(const Input& in) { return in.used.empty() ? -1 : in.used.back(); }

std::size_t recpos(const Input& in, int n) { return recordsstart + static_cast<std::size_t>(n) * in.recbytes; }

// The input's length when its image is exactly as long as its highest used
// slot asks: the slotmap alone when no slot is used.
std::size_t fittedlength(const Input& in) { return recpos(in, highestused(in) + 1); }

bool fitted(const Input& in) { return hasslotmap(in) && in.bytes.size() == fittedlength(in); }

// Cuts or pads (with zeros) the input to its fitted length.
void fit(Input& in) { in.bytes.resize(fittedlength(in), 0); }

// The highest slot whose record still lies inside the area and inside an
// input of at most `maxsize` bytes; -1 when not even slot 0 does.
int lastslot(const Input& in, std::size_t maxsize)
{
    std::size_t room = std::min(maxsize, imagestart + areasize);
    if (room < recordsstart + in.recbytes) return -1;
    std::size_t records = (room - recordsstart) / in.recbytes;
    return static_cast<int>(std::min<std::size_t>(records, slotcount) - 1);
}

// Record fields; a field outside the input reads 0 and writes nothing.
int recordword(const Input& in, int n, int o)
{
    std::size_t p = recpos(in, n) + static_cast<std::size_t>(o);
    if (p + 2 > in.bytes.size()) return 0;
    return in.bytes[p] | (in.bytes[p + 1] << 8);
}

void setrecordword(Input& in, int n, int o, int v)
{
    std::size_t p = recpos(in, n) + static_cast<std::size_t>(o);
    if (p + 2 > in.bytes.size()) return;
    in.bytes[p] = static_cast<std::uint8_t>(v & 0xFF);
    in.bytes[p + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

void setrecordbyte(Input& in, int n, int o, int v)
{
    std::size_t p = recpos(in, n) + static_cast<std::size_t>(o);
    if (p < in.bytes.size()) in.bytes[p] = static_cast<std::uint8_t>(v & 0xFF);
}

std::uint8_t* record(Input& in, int n)
{
    std::size_t p = recpos(in, n);
    return p + in.recbytes <= in.bytes.size() ? in.bytes.data() + p : nullptr;
}

int cellcount(const Input& in) { return in.width * in.height; }

int anyused(const Input& in, Chance& c) { return in.used.empty() ? 0 : in.used[c.below(in.used.size())]; }

// A slot that no record uses, near the top of the file or anywhere below
// `last`; -1 when none was found.
int anyunused(const Input& in, Chance& c, int last)
{
    if (last < 0) return -1;
    for (int tries = 0; tries < 8; ++tries) {
        int n = c.onein(2) ? highestused(in) + 1 + static_cast<int>(c.below(64))
                           : static_cast<int>(c.below(static_cast<std::size_t>(last) + 1));
        if (n <= last && !slotbit(in, n)) return n;
    }
    return -1;
}

// A slot for a parent or a link to name: mostly a used one, now and then the
// record's own, position 0, or (rarely, so that the checks refuse it) a slot
// that nothing uses.
int anytarget(const Input& in, Chance& c, int self)
{
    std::size_t r = c.below(32);
    if (r < 24) return anyused(in, c);
    if (r < 28) return self;
    if (r < 30) return 0;
    if (r < 31) return highestused(in) + 1;
    return c.word();
}

// A link's move: cells of the board mostly, any bytes rarely.
void setmove(Input& in, Chance& c, int n, int k)
{
    bool onboard = !c.onein(16);
    auto column = [&] { return onboard ? static_cast<int>(c.below(static_cast<std::size_t>(in.width))) : c.byte(); };
    auto row = [&] { return onboard ? static_cast<int>(c.below(static_cast<std::size_t>(in.height))) : c.byte(); };
    setrecordbyte(in, n, fromxoffset(k), column());
    setrecordbyte(in, n, fromyoffset(k), row());
    setrecordbyte(in, n, toxoffset(k), column());
    setrecordbyte(in, n, toyoffset(k), row());
}

int firstemptylink(const Input& in, int n)
{
    for (int k = 0; k < linkslots; ++k)
        if (recordword(in, n, targetoffset(k)) == 0) return k;
    return -1;
}

// Changes one cell of record n: another cell's word, or any word.
void changecell(Input& in, Chance& c, int n)
{
    int cells = cellcount(in);
    if (cells == 0) return;
    int i = static_cast<int>(c.below(static_cast<std::size_t>(cells)));
    int v = c.onein(2) ? recordword(in, n, cellsoffset + 2 * static_cast<int>(c.below(static_cast<std::size_t>(cells))))
                       : c.word();
    if (v == recordword(in, n, cellsoffset + 2 * i)) v ^= 1 + static_cast<int>(c.below(0xFF));
    setrecordword(in, n, cellsoffset + 2 * i, v);
}

// Record n, not yet used, as a position found from a used one: a copy of a
// used record with, mostly, one cell changed, a parent among the used slots
// (mostly the record copied), moves one more than the parent's, won now and
// then, no links but, mostly, the parent's link to it; now and then, unless
// won (no piece is picked up in a won position), a link back to a used slot.
void addposition(Input& in, Chance& c, int n)
{
    int from = anyused(in, c);
    std::uint8_t* to = record(in, n);
    const std::uint8_t* source = record(in, from);
    if (to == nullptr) return;
    if (source != nullptr && source != to)
        std::memcpy(to, source, in.recbytes);
    else
        std::memset(to, 0, in.recbytes);
    if (!c.onein(4)) changecell(in, c, n);
    int parent = c.onein(4) ? anyused(in, c) : from;
    setrecordword(in, n, parentoffset, parent);
    setrecordword(in, n, movesoffset, c.onein(16) ? c.word() : recordword(in, parent, movesoffset) + 1);
    const bool won = c.onein(12);
    setrecordbyte(in, n, wonoffset, won ? 1 : 0);
    for (int k = 0; k < linkslots; ++k) setrecordword(in, n, targetoffset(k), 0);
    if (!won && c.onein(8)) {
        setrecordword(in, n, targetoffset(0), anyused(in, c));
        setmove(in, c, n, 0);
    }
    setslotbit(in, n, true);
    in.used.push_back(n);
    int k = c.onein(8) ? -1 : firstemptylink(in, parent);
    if (k >= 0) {
        setrecordword(in, parent, targetoffset(k), n);
        setmove(in, c, parent, k);
    }
}

// New positions above the highest used slot: a few, a few dozen, or up to
// 256 kB of them, mostly one after the other, now and then with unused
// slots between them.
void growfile(Input& in, Chance& c, int last, bool tothetop)
{
    int m = highestused(in);
    if (m >= last) return;
    std::size_t room = static_cast<std::size_t>(last - m);
    std::size_t k = tothetop ? room : c.count(room, (256 << 10) / in.recbytes);
    bool gaps = !tothetop && c.onein(8);
    std::size_t reach = std::min(room, gaps ? 3 * k : k);
    in.bytes.resize(recpos(in, m + static_cast<int>(reach) + 1), 0);
    int n = m;
    for (std::size_t i = 0; i < k; ++i) {
        n += 1 + (gaps ? static_cast<int>(c.below(3)) : 0);
        if (n > last) break;
        addposition(in, c, n);
    }
    std::sort(in.used.begin(), in.used.end());
    fit(in);
}

// One slot taken anywhere below the last that fits: a zeroed record, an
// altered copy, or whatever bytes already lie there.
void takeslot(Input& in, Chance& c, int last)
{
    int n = anyunused(in, c, last);
    if (n < 0) return;
    if (recpos(in, n + 1) > in.bytes.size()) in.bytes.resize(recpos(in, n + 1), 0);
    std::size_t r = c.below(3);
    if (r == 0) {
        addposition(in, c, n);
    } else {
        if (r == 1) std::memset(record(in, n), 0, in.recbytes);
        setslotbit(in, n, true);
    }
    findused(in);
    fit(in);
}

// Clears the references to slots no longer used, mostly: parents become
// position 0 and links are emptied.
void forget(Input& in, Chance& c)
{
    if (c.onein(4)) return;
    for (int n : in.used) {
        if (!slotbit(in, recordword(in, n, parentoffset))) setrecordword(in, n, parentoffset, 0);
        for (int k = 0; k < linkslots; ++k) {
            int t = recordword(in, n, targetoffset(k));
            if (t != 0 && !slotbit(in, t)) setrecordword(in, n, targetoffset(k), 0);
        }
    }
}

// Gives up one used slot (position 0 rarely), every slot above one, or
// rarely every slot, which leaves the slotmap alone.
void dropslots(Input& in, Chance& c)
{
    if (in.used.empty()) return;
    if (c.onein(64)) {
        for (int n : in.used) setslotbit(in, n, false);
    } else if (in.used.size() < 2 && !c.onein(16)) {
        return;
    } else if (c.onein(3)) {
        int keep = in.used[c.below(in.used.size())];
        for (int n : in.used)
            if (n > keep) setslotbit(in, n, false);
    } else {
        int n = anyused(in, c);
        if (n == 0 && !c.onein(8)) n = highestused(in);
        if (c.onein(32)) n = 0;
        setslotbit(in, n, false);
    }
    findused(in);
    forget(in, c);
    fit(in);
}

// A new parent for a used record: another used one, itself, a partner that
// gets it as its parent (a loop of two), or a loop through a few.
void reparent(Input& in, Chance& c)
{
    int n = anyused(in, c);
    std::size_t r = c.below(8);
    if (r < 4) {
        setrecordword(in, n, parentoffset, anytarget(in, c, n));
    } else if (r < 5) {
        setrecordword(in, n, parentoffset, n);
    } else {
        std::size_t length = r < 6 ? 2 : 3 + c.below(6);
        std::vector<int> loop{n};
        for (std::size_t i = 1; i < length; ++i) loop.push_back(anyused(in, c));
        for (std::size_t i = 0; i < loop.size(); ++i)
            setrecordword(in, loop[i], parentoffset, loop[(i + 1) % loop.size()]);
    }
    if (c.onein(2)) setrecordword(in, n, movesoffset, recordword(in, recordword(in, n, parentoffset), movesoffset) + 1);
}

// A link of a used record rewritten: the first empty one filled, one in the
// list retargeted, an entry emptied in the middle of the list, its move
// changed, or all twenty filled.
void relink(Input& in, Chance& c)
{
    int n = anyused(in, c);
    std::size_t r = c.below(10);
    if (r < 4) {
        int k = firstemptylink(in, n);
        if (k < 0) k = static_cast<int>(c.below(linkslots));
        setrecordword(in, n, targetoffset(k), anytarget(in, c, n));
        setmove(in, c, n, k);
    } else if (r < 6) {
        int k = static_cast<int>(c.below(linkslots));
        setrecordword(in, n, targetoffset(k), anytarget(in, c, n));
    } else if (r < 7) {
        setrecordword(in, n, targetoffset(static_cast<int>(c.below(linkslots))), 0);
    } else if (r < 9) {
        setmove(in, c, n, static_cast<int>(c.below(linkslots)));
    } else {
        for (int k = 0; k < linkslots; ++k) {
            setrecordword(in, n, targetoffset(k), anytarget(in, c, n));
            setmove(in, c, n, k);
        }
    }
}

// moves, won or the spare byte of a used record.
void changeheader(Input& in, Chance& c)
{
    int n = anyused(in, c);
    std::size_t r = c.below(10);
    if (r < 5) {
        int parentmoves = recordword(in, recordword(in, n, parentoffset), movesoffset);
        int moves = recordword(in, n, movesoffset);
        int choices[] = {0, parentmoves + 1, parentmoves, moves + 1, moves - 1, 0xFFFF, 0xFFFE, c.word()};
        setrecordword(in, n, movesoffset, choices[c.below(std::size(choices))]);
    } else if (r < 9) {
        int choices[] = {0, 1, c.byte()};
        setrecordbyte(in, n, wonoffset, choices[c.below(std::size(choices))]);
    } else {
        setrecordbyte(in, n, wonoffset + 1, c.byte());
    }
}

// The cells of a used record: another record's board copied whole (the same
// board twice), one cell changed, or two swapped.
void changecells(Input& in, Chance& c)
{
    int n = anyused(in, c);
    int cells = cellcount(in);
    std::uint8_t* to = record(in, n);
    if (to == nullptr || cells == 0) return;
    std::size_t r = c.below(3);
    if (r == 0) {
        const std::uint8_t* from = record(in, anyused(in, c));
        if (from != nullptr && from != to) std::memcpy(to + cellsoffset, from + cellsoffset, in.recbytes - cellsoffset);
    } else if (r == 1) {
        changecell(in, c, n);
    } else {
        int i = cellsoffset + 2 * static_cast<int>(c.below(static_cast<std::size_t>(cells)));
        int j = cellsoffset + 2 * static_cast<int>(c.below(static_cast<std::size_t>(cells)));
        int a = recordword(in, n, i);
        setrecordword(in, n, i, recordword(in, n, j));
        setrecordword(in, n, j, a);
    }
}

// Another board size, every record laid out again for it: the header kept,
// the cells that both sizes have kept in place, the others zero. Slots that
// no longer fit are given up.
void resize(Input& in, Chance& c, std::size_t maxsize)
{
    Input out;
    std::size_t r = c.below(4);
    int w = in.width;
    int h = in.height;
    if (r == 0) {
        std::swap(w, h);
    } else if (r == 1) {
        w = std::clamp(w + static_cast<int>(c.below(5)) - 2, 0, maxside);
        h = std::clamp(h + static_cast<int>(c.below(5)) - 2, 0, maxside);
    } else {
        w = static_cast<int>(c.below(maxside + 1));
        h = static_cast<int>(c.below(maxside + 1));
    }
    out.bytes.assign(in.bytes.begin(), in.bytes.begin() + static_cast<std::ptrdiff_t>(recordsstart));
    out.bytes[0] = static_cast<std::uint8_t>(w);
    out.bytes[1] = static_cast<std::uint8_t>(h);
    readgeometry(out);
    int last = lastslot(out, maxsize);
    for (int n : in.used)
        if (n > last) setslotbit(out, n, false);
    findused(out);
    fit(out);
    for (int n : out.used) {
        const std::uint8_t* from = record(in, n);
        std::uint8_t* to = record(out, n);
        if (from == nullptr || to == nullptr) continue;
        std::memcpy(to, from, cellsoffset);
        // Cells of a grid w wide as one run of words; when the width stays,
        // the rows follow one another unchanged.
        for (int y = 0; y < std::min(in.height, out.height); ++y)
            for (int x = 0; x < std::min(in.width, out.width); ++x)
                std::memcpy(to + cellsoffset + 2 * (y * out.width + x), from + cellsoffset + 2 * (y * in.width + x), 2);
    }
    if (!c.onein(4)) forget(out, c);
    in = std::move(out);
}

// libFuzzer's own mutation on up to 32 bytes somewhere in the slotmap, a
// record's header or anywhere; mostly in place, so that the length stays,
// now and then spliced back at the length that came out.
void mutatebytes(Input& in, Chance& c)
{
    if (in.bytes.size() <= sizebytes) return;
    std::size_t start = imagestart;
    std::size_t span = in.bytes.size() - imagestart;
    std::size_t r = c.below(3);
    int n = anyused(in, c);
    if (r == 0 && hasslotmap(in)) {
        span = slotmapbytes;
    } else if (r == 1 && record(in, n) != nullptr) {
        start = recpos(in, n);
        span = cellsoffset;
    }
    std::size_t length = 1 + c.below(std::min<std::size_t>(32, span));
    std::size_t at = start + c.below(span - length + 1);
    if (!c.onein(8)) {
        LLVMFuzzerMutate(in.bytes.data() + at, length, length);
        return;
    }
    std::vector<std::uint8_t> piece(in.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                    in.bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    piece.resize(length + 16);
    piece.resize(LLVMFuzzerMutate(piece.data(), length, piece.size()));
    in.bytes.erase(in.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   in.bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    in.bytes.insert(in.bytes.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
}

// A length that no highest slot gives: bytes added or taken at the end,
// the size bytes changed without laying the records out again, or rarely
// an input too short to give the size.
void breaklength(Input& in, Chance& c, std::size_t maxsize)
{
    std::size_t r = c.onein(64) ? 3 : c.below(3);
    if (r == 3) {
        in.bytes.resize(c.below(sizebytes));
    } else if (r == 0) {
        std::size_t extra = 1 + c.below(in.recbytes);
        for (std::size_t i = 0; i < extra && in.bytes.size() < maxsize; ++i) in.bytes.push_back(c.byte());
    } else if (r == 1) {
        in.bytes.resize(in.bytes.size() - std::min(in.bytes.size() - sizebytes, 1 + c.below(in.recbytes)));
    } else {
        in.bytes[c.below(sizebytes)] = c.byte();
        readgeometry(in);
    }
}

// A file that fills the area to its last record, and now and then one byte
// more than the area holds.
void fillarea(Input& in, Chance& c, std::size_t maxsize)
{
    growfile(in, c, lastslot(in, maxsize), true);
    if (c.onein(2) && maxsize > imagestart + areasize) in.bytes.resize(imagestart + areasize + 1, 0);
}

// Reads the input; an input too short to hold a slotmap becomes a file of
// position 0 alone, and one whose length does not fit its slotmap is
// mostly fitted to it, so that the structural mutations have a file to
// work on.
void prepare(Input& in, Chance& c, std::size_t maxsize)
{
    while (in.bytes.size() < sizebytes) in.bytes.push_back(static_cast<std::uint8_t>(c.below(maxside + 1)));
    readgeometry(in);
    if (!hasslotmap(in)) {
        in.bytes.resize(recordsstart, 0);
        std::fill(in.bytes.begin() + imagestart, in.bytes.end(), std::uint8_t{0});
        setslotbit(in, 0, true);
    }
    if (!slotbit(in, 0) && !c.onein(4)) setslotbit(in, 0, true);
    if (!c.onein(16))
        for (int n = lastslot(in, maxsize) + 1; n < slotcount; ++n) setslotbit(in, n, false);
    findused(in);
    if (!fitted(in) && !c.onein(8)) fit(in);
}

// Cuts an input down to `maxsize` bytes, by giving up its highest slots
// while that keeps it fitted.
void limit(Input& in, std::size_t maxsize)
{
    while (in.bytes.size() > maxsize && fitted(in) && in.used.size() > 1) {
        setslotbit(in, in.used.back(), false);
        in.used.pop_back();
        fit(in);
    }
    if (in.bytes.size() > maxsize) in.bytes.resize(maxsize);
}

void mutate(Input& in, Chance& c, std::size_t maxsize)
{
    int last = lastslot(in, maxsize);
    std::size_t r = c.below(200);
    if (r < 40)
        growfile(in, c, last, false);
    else if (r < 52)
        takeslot(in, c, last);
    else if (r < 64)
        dropslots(in, c);
    else if (r < 88)
        reparent(in, c);
    else if (r < 118)
        relink(in, c);
    else if (r < 138)
        changeheader(in, c);
    else if (r < 154)
        changecells(in, c);
    else if (r < 162)
        resize(in, c, maxsize);
    else if (r < 190)
        mutatebytes(in, c);
    else
        breaklength(in, c, maxsize);
}

// How long the mutations let an input grow: to a megabyte, or beyond that
// to the whole area one time in 16; an input that is longer already is not
// cut for it.
constexpr std::size_t softsize = 1 << 20;

std::size_t reach(const Input& in, Chance& c, std::size_t maxsize)
{
    if (c.onein(16)) return maxsize;
    return std::min(maxsize, std::max(softsize, in.bytes.size()));
}

std::size_t deliver(Input& in, std::uint8_t* out, std::size_t maxsize)
{
    limit(in, maxsize);
    std::memcpy(out, in.bytes.data(), in.bytes.size());
    return in.bytes.size();
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxsize,
                                               unsigned int seed)
{
    if (maxsize < recordsstart + static_cast<std::size_t>(recordsize(maxside, maxside)))
        return LLVMFuzzerMutate(data, size, maxsize);
    Chance c(seed);
    Input in;
    in.bytes.assign(data, data + size);
    prepare(in, c, maxsize);
    std::size_t room = reach(in, c, maxsize);
    if (!fitted(in)) {
        // A refused file stays one now and then: its bytes change, not its shape.
        mutatebytes(in, c);
        return deliver(in, data, maxsize);
    }
    if (c.onein(400)) {
        fillarea(in, c, maxsize);
        return deliver(in, data, maxsize);
    }
    std::size_t rounds = c.onein(4) ? 2 + c.below(3) : 1;
    for (std::size_t i = 0; i < rounds && fitted(in); ++i) {
        mutate(in, c, room);
        findused(in);
    }
    return deliver(in, data, maxsize);
}

// The records of a slot range of the second input put into the first at the
// same slots, mostly with their bits, when the two have the same record
// size; otherwise the headers alone (moves, parent, won, links) that the
// second input holds at slots the first one uses.
extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t* data1, std::size_t size1,
                                                 const std::uint8_t* data2, std::size_t size2, std::uint8_t* out,
                                                 std::size_t maxoutsize, unsigned int seed)
{
    if (maxoutsize < recordsstart + static_cast<std::size_t>(recordsize(maxside, maxside))) return 0;
    Chance c(seed);
    Input a;
    Input b;
    a.bytes.assign(data1, data1 + size1);
    b.bytes.assign(data2, data2 + size2);
    prepare(a, c, maxoutsize);
    prepare(b, c, maxoutsize);
    if (b.used.empty() || a.used.empty()) return deliver(a, out, maxoutsize);
    if (a.recbytes == b.recbytes) {
        int first = anyused(b, c);
        std::size_t span = static_cast<std::size_t>(highestused(b) - first + 1);
        int upto = std::min(first + static_cast<int>(c.count(span, span)), lastslot(a, reach(a, c, maxoutsize)) + 1);
        if (c.onein(2) || first == 0) {
            for (int n : b.used)
                if (n >= first && n < upto) setslotbit(a, n, true);
        }
        findused(a);
        fit(a);
        for (int n = first; n < upto; ++n) {
            const std::uint8_t* from = record(b, n);
            std::uint8_t* to = record(a, n);
            if (from != nullptr && to != nullptr) std::memcpy(to, from, a.recbytes);
        }
    } else {
        for (int n : a.used) {
            const std::uint8_t* from = record(b, n);
            std::uint8_t* to = record(a, n);
            if (from != nullptr && to != nullptr && c.onein(2)) std::memcpy(to, from, cellsoffset);
        }
    }
    forget(a, c);
    return deliver(a, out, maxoutsize);
}
