// The seen table: its entries in blocks, each a parent and a packed board,
// written again when the parents or the boards' layout grow wider; and the
// open-addressing table of the packed boards. A slot holds the entry's
// index and a few bits of its hash, so that most probes that do not match
// are told apart without reading the entry itself.
#include "solver/seentable.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <type_traits>

#include "solver/slotref.hpp"

namespace tess {

namespace {

// The slots of an empty table; they grow by a quarter at three quarters
// full, so that probe chains stay short while no more than two fifths of
// them lie unused.
constexpr std::size_t firstslots = 2;

// A slot of four or eight bytes: the index bits below, the tag above. A
// four-byte slot's index takes as many bits as hold the count of slots,
// which the positions never reach: the fewer the positions, the longer the
// tag. The slots of seennarrowcapacity positions number less than 2^28
// (they are at most five thirds of the positions), which leaves a tag of
// four bits at least.
template <class Slot>
int indexbitsof(std::size_t size)
{
    if constexpr (sizeof(Slot) == 4)
        return static_cast<int>(std::bit_width(size));
    else
        return seenwideindexbits;
}

template <class Slot>
Slot indexmaskof(int indexbits)
{
    return static_cast<Slot>((Slot{1} << indexbits) - 1);
}

// The tag: the hash's top bits, as many as the slot has beside the index.
template <class Slot>
Slot slottag(std::uint64_t h, int indexbits)
{
    return static_cast<Slot>(h >> (64 - (8 * static_cast<int>(sizeof(Slot)) - indexbits)));
}

template <class Slot>
Slot slotvalue(std::uint64_t h, std::int64_t index, int indexbits)
{
    return static_cast<Slot>((slottag<Slot>(h, indexbits) << indexbits) | static_cast<Slot>(index + 1));
}

// The first slot to probe: the hash's low bits scaled to the table, which
// need not be a power of two; 32 bits for the narrow slots, the 40 below
// the tag for the wide ones, which may be more than 2^32.
template <class Slot>
std::size_t homeslot(std::uint64_t h, std::size_t size)
{
    if constexpr (sizeof(Slot) == 4) {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(h)) * size) >> 32);
    } else {
        __extension__ using Wide = unsigned __int128;
        const std::uint64_t low = h & ((std::uint64_t{1} << seenwideindexbits) - 1);
        return static_cast<std::size_t>((static_cast<Wide>(low) * size) >> seenwideindexbits);
    }
}

std::size_t nextslot(std::size_t i, std::size_t size) { return i + 1 == size ? 0 : i + 1; }

std::size_t boardbytes(const SeenTable& t) { return t.stride > t.parentbytes ? t.stride - t.parentbytes : 0; }

// The bytes of a parent's index while the table has `count` positions:
// as few as hold every index below count with the all-ones value left over,
// which marks the start's missing parent; five bytes hold any table.
constexpr std::size_t mostparentbytes = 5;

std::size_t parentbytesfor(const SeenTable& t, std::int64_t count)
{
    std::size_t bytes = t.parentbytes;
    while (bytes < mostparentbytes && static_cast<std::uint64_t>(count) >= (std::uint64_t{1} << (8 * bytes))) ++bytes;
    return bytes;
}

std::uint64_t allones(std::size_t bytes) { return (std::uint64_t{1} << (8 * bytes)) - 1; }

// In fewer than four bytes the all-ones value is the start's parent; in
// four it is nopos itself, and five bytes write nopos as it is.
std::uint64_t getparent(const std::uint8_t* e, std::size_t bytes)
{
    std::uint64_t p = 0;
    for (std::size_t k = 0; k < bytes; ++k) p |= static_cast<std::uint64_t>(e[k]) << (8 * k);
    return bytes < 4 && p == allones(bytes) ? nopos : p;
}

// The entries that block b holds room for while the table has `count`
// positions: a whole block below the last; in the last, the rest rounded up
// to a sixteenth of the power of two that holds it, so that no more than an
// eighth lies unused and a block is copied only some 16 times as it fills.
std::size_t blockroom(std::int64_t count, std::size_t b)
{
    std::int64_t rest = count - static_cast<std::int64_t>(b) * seenblockpositions;
    if (rest <= 0) return 0;
    if (rest >= seenblockpositions) return static_cast<std::size_t>(seenblockpositions);
    const std::size_t n = static_cast<std::size_t>(rest);
    const std::size_t step = std::max<std::size_t>(1, std::bit_ceil(n) / 16);
    return (n + step - 1) / step * step;
}

constexpr std::uint64_t nextslots(std::uint64_t slots) { return slots + (slots + 3) / 4; }

// The slots grown from `slots` until `count` positions fill no more than
// three quarters of them.
constexpr std::size_t growslots(std::size_t slots, std::int64_t count)
{
    // In 64 bits, where a size is 32 bits wide (WebAssembly): three times
    // the slots of the most positions that 4 GiB could hold would pass it.
    std::uint64_t grown = slots;
    while (static_cast<std::uint64_t>(count) * 4 > grown * 3) grown = nextslots(grown);
    return static_cast<std::size_t>(grown);
}

static_assert(std::bit_width(growslots(firstslots, seennarrowcapacity)) <= seennarrowindexbits);

std::size_t tableslots(const SeenTable& t) { return t.wide ? t.wideslots.size() : t.slots.size(); }

// Whether `count` positions take the wide slots.
bool wideat(const SeenTable& t, std::int64_t count) { return t.wide || count > t.narrowslots; }

// The hash slots for `count` positions: grown at three quarters full.
std::size_t slotsfor(const SeenTable& t, std::int64_t count)
{
    return growslots(std::max(tableslots(t), firstslots), count);
}

template <class Slot>
void placeslot(PageVector<Slot>& slots, std::uint64_t h, std::int64_t index)
{
    std::size_t i = homeslot<Slot>(h, slots.size());
    while (slots[i] != 0) i = nextslot(i, slots.size());
    slots[i] = slotvalue<Slot>(h, index, indexbitsof<Slot>(slots.size()));
}

// placeslot for several threads placing distinct entries at once.
template <class Slot>
void claimslot(PageVector<Slot>& slots, std::uint64_t h, std::int64_t index)
{
    const std::size_t size = slots.size();
    const Slot slot = slotvalue<Slot>(h, index, indexbitsof<Slot>(size));
    for (std::size_t i = homeslot<Slot>(h, size);; i = nextslot(i, size)) {
        SlotRef<Slot> s(slots[i]);
        Slot empty = 0;
        if (s.load(std::memory_order_relaxed) == 0 && s.compare_exchange_strong(empty, slot, std::memory_order_relaxed))
            return;
    }
}

void placeslot(SeenTable& t, std::uint64_t h, std::int64_t index)
{
    if (t.wide)
        placeslot(t.wideslots, h, index);
    else
        placeslot(t.slots, h, index);
}

void claimslot(SeenTable& t, std::uint64_t h, std::int64_t index)
{
    if (t.wide)
        claimslot(t.wideslots, h, index);
    else
        claimslot(t.slots, h, index);
}

// A table of fewer entries is packed again and its slots placed again by
// the calling thread alone: that takes less than a millisecond, about what
// gathering the threads takes on a busy machine.
constexpr std::int64_t sharedentries = 8192;

// Slots of the same count and width are emptied where they stand, shared
// out where there are many, rather than given back and taken anew, whose
// every page would fault again.
template <class Slot>
void emptyslots(PageVector<Slot>& slots, bool shared, const ShareOut& share)
{
    constexpr std::size_t piece = std::size_t{1} << 16;
    const std::size_t pieces = (slots.size() + piece - 1) / piece;
    auto clear = [&](std::int64_t first, std::int64_t last) {
        const std::size_t from = static_cast<std::size_t>(first) * piece;
        const std::size_t to = std::min(slots.size(), static_cast<std::size_t>(last) * piece);
        std::fill(slots.begin() + static_cast<std::ptrdiff_t>(from), slots.begin() + static_cast<std::ptrdiff_t>(to),
                  Slot{0});
    };
    if (shared && pieces > 1)
        share(static_cast<std::int64_t>(pieces), clear);
    else
        clear(0, static_cast<std::int64_t>(pieces));
}

// Placing the slots again is a walk that reads or writes the memory at a
// place of the hash's choosing at every step; the place that many steps
// ahead is asked for in advance, so that the steps wait for the memory
// together.
constexpr std::size_t placeahead = 16;

// Places the entries [first, last) in `slots` by put(slots, hash, index),
// in index order.
template <class Slot, class Put>
void placeentries(const SeenTable& t, PageVector<Slot>& slots, std::int64_t first, std::int64_t last, Put put)
{
    const std::size_t length = boardbytes(t);
    std::array<std::uint64_t, placeahead> ahead{};
    auto ask = [&](std::int64_t i) {
        const std::uint64_t h = hashbytes(seenboard(t, i), length);
        ahead[static_cast<std::size_t>(i) % placeahead] = h;
        __builtin_prefetch(slots.data() + homeslot<Slot>(h, slots.size()));
    };
    for (std::int64_t i = first; i < last && i < first + static_cast<std::int64_t>(placeahead); ++i) ask(i);
    for (std::int64_t i = first; i < last; ++i) {
        const std::uint64_t h = ahead[static_cast<std::size_t>(i) % placeahead];
        if (i + static_cast<std::int64_t>(placeahead) < last) ask(i + static_cast<std::int64_t>(placeahead));
        put(slots, h, i);
    }
}

// Slots that grow while they take no more than this many bytes are placed
// again in the order the old ones hold them, which is nearly the order of
// their hashes, and so nearly the order of the new slots: the new slots
// are written from start to end, and where the threads share the work,
// each writes its own stretch of them, instead of every thread writing
// anywhere in the whole table, which would keep fetching the lines the
// others wrote. The old slots are held until then, within the program's
// overhead.
constexpr std::size_t inorderbytes = std::size_t{8} << 20;

template <class Slot>
void growinorder(SeenTable& t, PageVector<Slot>& slots, std::size_t size, bool shared, const ShareOut& share)
{
    PageVector<Slot> old;
    old.swap(slots);
    slots.assign(size, 0);
    const Slot mask = indexmaskof<Slot>(indexbitsof<Slot>(old.size()));
    const std::size_t length = boardbytes(t);
    auto place = [&](std::int64_t first, std::int64_t last, auto put) {
        const auto end = static_cast<std::size_t>(last);
        for (auto i = static_cast<std::size_t>(first); i < end; ++i) {
            if (i + placeahead < end && old[i + placeahead] != 0)
                __builtin_prefetch(seenboard(t, static_cast<std::int64_t>(old[i + placeahead] & mask) - 1));
            if (old[i] == 0) continue;
            const auto index = static_cast<std::int64_t>(old[i] & mask) - 1;
            put(slots, hashbytes(seenboard(t, index), length), index);
        }
    };
    const auto count = static_cast<std::int64_t>(old.size());
    if (shared)
        share(count, [&](std::int64_t first, std::int64_t last) { place(first, last, claimslot<Slot>); });
    else
        place(0, count, placeslot<Slot>);
}

// The slots are placed again from the entries alone, wide where `wide`
// says: the old ones are let go of first, so that the old and the new are
// never held at once, but for small slots that grow.
void rehash(SeenTable& t, std::size_t size, bool wide, const ShareOut& share = {})
{
    const bool shared = share && t.count >= sharedentries;
    if (wide == t.wide && size > tableslots(t) && tableslots(t) * (wide ? 8 : 4) <= inorderbytes) {
        if (wide)
            growinorder(t, t.wideslots, size, shared, share);
        else
            growinorder(t, t.slots, size, shared, share);
        return;
    }
    if (wide == t.wide && size == tableslots(t)) {
        if (wide)
            emptyslots(t.wideslots, shared, share);
        else
            emptyslots(t.slots, shared, share);
    } else {
        PageVector<std::uint32_t>().swap(t.slots);
        PageVector<std::uint64_t>().swap(t.wideslots);
        t.wide = wide;
        if (wide)
            t.wideslots.assign(size, 0);
        else
            t.slots.assign(size, 0);
    }
    auto place = [&](auto& slots) {
        using Slot = typename std::remove_reference_t<decltype(slots)>::value_type;
        if (!shared) {
            placeentries(t, slots, 0, t.count, placeslot<Slot>);
            return;
        }
        share(t.count,
              [&](std::int64_t first, std::int64_t last) { placeentries(t, slots, first, last, claimslot<Slot>); });
    };
    if (wide)
        place(t.wideslots);
    else
        place(t.slots);
}

void putparent(std::uint8_t* e, std::size_t bytes, std::uint64_t parent)
{
    for (std::size_t k = 0; k < bytes; ++k) e[k] = static_cast<std::uint8_t>(parent >> (8 * k));
}

PageBlock newblock(std::size_t entries, std::size_t stride) { return newpageblock(entries * stride); }

// Every entry written again with `parentbytes` bytes of parent and the
// board packed again as `relay` says; a block at a time, so that the old
// and the new table are not held whole at once.
void restride(SeenTable& t, std::size_t parentbytes, const Relayout& relay, const ShareOut& share = {})
{
    const std::size_t oldparent = t.parentbytes;
    const std::size_t oldstride = t.stride;
    const std::size_t stride = parentbytes + relay.to.packedbytes;
    // Where the entries keep their length, as they mostly do, each is
    // written again where it stands, from a copy of it: the blocks are not
    // made anew, which costs the threads turns at the system's map of the
    // memory and a fault at every page.
    const bool inplace = stride == oldstride;
    // Each block on its own, so that the blocks may be shared out.
    auto convert = [&](std::int64_t first, std::int64_t last) {
        std::vector<CellChange> changes;
        std::vector<CellChange> listed;
        std::vector<std::uint8_t> copy(inplace ? oldstride : 0);
        for (auto b = static_cast<std::size_t>(first); b < static_cast<std::size_t>(last); ++b) {
            const std::size_t room = blockroom(t.count, b);
            PageBlock block = inplace ? PageBlock() : newblock(room, stride);
            std::uint8_t* into = inplace ? t.blocks[b].get() : block.get();
            const std::size_t used =
                std::min<std::size_t>(room, static_cast<std::size_t>(t.count) - b * seenblockpositions);
            for (std::size_t i = 0; i < used; ++i) {
                const std::uint8_t* was = t.blocks[b].get() + i * oldstride;
                std::uint8_t* now = into + i * stride;
                if (inplace) {
                    std::memcpy(copy.data(), was, oldstride);
                    was = copy.data();
                }
                putparent(now, parentbytes, getparent(was, oldparent));
                relayboard(relay, was + oldparent, now + parentbytes, changes, listed);
            }
            if (!inplace) t.blocks[b] = std::move(block);
        }
    };
    const auto blocks = static_cast<std::int64_t>(t.blocks.size());
    if (share && t.count >= sharedentries)
        share(blocks, convert);
    else
        convert(0, blocks);
    t.parentbytes = parentbytes;
    t.stride = stride;
}

// Makes room for `count` positions as that many additions would: wider
// parents where the narrower no longer hold every index, the hash slots,
// the blocks. t.count stays.
void makeroom(SeenTable& t, std::int64_t count, const ShareOut& share = {})
{
    if (std::size_t parentbytes = parentbytesfor(t, count); parentbytes != t.parentbytes) {
        // The boards keep their layout; only the parents move.
        restride(t, parentbytes, keeplayout(boardbytes(t)), share);
    }
    if (std::size_t slots = slotsfor(t, count); slots != tableslots(t) || wideat(t, count) != t.wide)
        rehash(t, slots, wideat(t, count), share);
    for (std::size_t b = static_cast<std::size_t>(t.count / seenblockpositions); blockroom(count, b) > 0; ++b) {
        const std::size_t room = blockroom(count, b);
        if (b < t.blocks.size()) {
            if (blockroom(t.count, b) == room) continue;
            resizepageblock(t.blocks[b], room * t.stride);
        } else {
            t.blocks.push_back(newblock(room, t.stride));
        }
    }
}

void writeentry(SeenTable& t, std::int64_t index, const std::uint8_t* packed, std::uint64_t parent)
{
    std::uint8_t* e = seenentry(t, index);
    putparent(e, t.parentbytes, parent);
    std::memcpy(e + t.parentbytes, packed, boardbytes(t));
}

}  // namespace

void clearseen(SeenTable& t, std::size_t packedbytes, const SeenWidths& widths)
{
    t.parentbytes = std::clamp<std::size_t>(widths.parentbytes, 1, mostparentbytes);
    t.stride = t.parentbytes + packedbytes;
    t.blocks.clear();
    t.count = 0;
    t.narrowslots = std::clamp<std::int64_t>(widths.narrowslots, 0, seennarrowcapacity);
    t.wide = false;
    PageVector<std::uint64_t>().swap(t.wideslots);
    PageVector<std::uint32_t>(firstslots, 0).swap(t.slots);
    if (t.narrowslots == 0) rehash(t, firstslots, true);
}

std::uint64_t seenparent(const SeenTable& t, std::int64_t i) { return getparent(seenentry(t, i), t.parentbytes); }

namespace {

template <class Slot>
std::int64_t findin(const SeenTable& t, const PageVector<Slot>& slots, const std::uint8_t* packed, std::uint64_t h)
{
    const std::size_t length = boardbytes(t);
    const std::size_t size = slots.size();
    const int indexbits = indexbitsof<Slot>(size);
    const Slot tag = slottag<Slot>(h, indexbits);
    const Slot mask = indexmaskof<Slot>(indexbits);
    for (std::size_t i = homeslot<Slot>(h, size); slots[i] != 0; i = nextslot(i, size)) {
        const Slot s = slots[i];
        if ((s >> indexbits) != tag) continue;
        std::int64_t index = static_cast<std::int64_t>(s & mask) - 1;
        if (std::memcmp(seenboard(t, index), packed, length) == 0) return index;
    }
    return -1;
}

}  // namespace

std::int64_t findseen(const SeenTable& t, const std::uint8_t* packed)
{
    return findseen(t, packed, seenhash(t, packed));
}

std::uint64_t seenhash(const SeenTable& t, const std::uint8_t* packed) { return hashbytes(packed, boardbytes(t)); }

std::int64_t findseen(const SeenTable& t, const std::uint8_t* packed, std::uint64_t hash)
{
    return t.wide ? findin(t, t.wideslots, packed, hash) : findin(t, t.slots, packed, hash);
}

void prefetchseen(const SeenTable& t, std::uint64_t hash)
{
    if (t.wide)
        __builtin_prefetch(t.wideslots.data() + homeslot<std::uint64_t>(hash, t.wideslots.size()));
    else
        __builtin_prefetch(t.slots.data() + homeslot<std::uint32_t>(hash, t.slots.size()));
}

SeenInsert addseen(SeenTable& t, const std::uint8_t* packed, std::uint64_t parent)
{
    std::int64_t found = findseen(t, packed);
    if (found >= 0) return {found, false};
    const std::int64_t index = t.count;
    makeroom(t, index + 1);
    ++t.count;
    writeentry(t, index, packed, parent);
    placeslot(t, hashbytes(packed, boardbytes(t)), index);
    return {index, true};
}

void widenseen(SeenTable& t, BoardCodec& c, const ShareOut& share)
{
    const PackedLayout from = packedlayout(c);
    widencodec(c, t.count);
    restride(t, t.parentbytes, planrelayout(c, from), share);
    rehash(t, tableslots(t), t.wide, share);
}

std::size_t seenmemory(const SeenTable& t) { return seenmemoryat(t, t.count); }

std::size_t seenmemoryat(const SeenTable& t, std::int64_t count)
{
    const std::size_t stride = parentbytesfor(t, count) + boardbytes(t);
    const std::size_t whole = static_cast<std::size_t>(count / seenblockpositions);
    const std::size_t entries = whole * static_cast<std::size_t>(seenblockpositions) + blockroom(count, whole);
    const std::size_t slotbytes = wideat(t, count) ? sizeof(std::uint64_t) : sizeof(std::uint32_t);
    return entries * stride + slotsfor(t, count) * slotbytes;
}

std::int64_t seencountwithin(const SeenTable& t, std::size_t bytes)
{
    if (seenmemoryat(t, t.count) > bytes) return t.count - 1;
    // Each position takes at least an entry of the present stride, so no
    // more than these fit; counts past them are never worked out, since on
    // 32 bits their bytes would not fit in a size.
    const std::int64_t most = std::max(
        t.count, std::min(seencapacity, static_cast<std::int64_t>(bytes / std::max<std::size_t>(t.stride, 1))));
    // Doubling the step past the last count within, then halving it back.
    std::int64_t within = t.count;
    std::int64_t step = 1;
    while (within < most) {
        const std::int64_t next = std::min(most, within + step);
        if (seenmemoryat(t, next) > bytes) break;
        within = next;
        step *= 2;
    }
    for (; step > 0; step /= 2)
        if (within + step <= most && seenmemoryat(t, within + step) <= bytes) within += step;
    return within;
}

void growseen(SeenTable& t, std::int64_t count, const ShareOut& share)
{
    makeroom(t, count, share);
    t.count = count;
}

void putseen(SeenTable& t, std::int64_t index, const std::uint8_t* packed, std::uint64_t parent)
{
    putseen(t, index, packed, parent, seenhash(t, packed));
}

void putseen(SeenTable& t, std::int64_t index, const std::uint8_t* packed, std::uint64_t parent, std::uint64_t hash)
{
    writeentry(t, index, packed, parent);
    claimslot(t, hash, index);
}

}  // namespace tess
