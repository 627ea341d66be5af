// The run of the search on disk: the new boards that the depth being
// expanded reaches, each kept once, as they come, until its memory is
// full; then sorted, the boards that the sorted files hold struck out
// (delayed duplicate detection), and the others numbered in the order they
// were met and written to the numbered file and as a sorted file.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "solver/diskstate.hpp"

namespace tess {

// The run made for boards of about `recordbytes` bytes each: as many as its
// budget holds with their slots at no more than seven tenths full.
void makerun(DiskState& s, std::size_t recordbytes)
{
    const std::size_t perentry = recordbytes + (sizeof(std::uint64_t) * 10 + 6) / 7;
    std::size_t entries = std::max<std::size_t>(s.runbudget / perentry, 16);
    std::size_t slots = entries * 10 / 7 + 1;
    std::size_t arena = s.runbudget > slots * sizeof(std::uint64_t) ? s.runbudget - slots * sizeof(std::uint64_t) : 0;
    arena = std::clamp<std::size_t>(arena, 4 * s.maxrecord, std::numeric_limits<std::uint32_t>::max() - 1);
    PageVector<std::uint8_t>().swap(s.arena);
    PageVector<std::uint64_t>().swap(s.slots);
    s.arena.reserve(arena);
    s.slots.assign(slots, 0);
    s.maxentries = entries;
    s.entries = 0;
}

// The board joins the run with its parent (or, where the run holds known
// positions, its own number), unless the run holds it already.
RunAdd addtorun(DiskState& s, const std::uint8_t* board, std::size_t length, std::uint64_t hash, std::uint64_t number,
                bool won)
{
    const std::uint32_t tag = sortedtag(hash);
    const std::size_t size = s.slots.size();
    std::size_t i = runslot(hash, size);
    for (; s.slots[i] != 0; i = i + 1 == size ? 0 : i + 1) {
        const std::uint64_t slot = s.slots[i];
        if ((slot >> 32) != tag) continue;
        std::size_t l = 0;
        const std::uint8_t* b = runboard(s, static_cast<std::size_t>(slot & 0xFFFFFFFF) - 1, l);
        if (l == length && std::memcmp(b, board, length) == 0) return RunAdd::known;
    }
    const std::size_t need = 1 + 10 + length + numberbytes;
    if (s.entries >= s.maxentries || s.arena.size() + need > s.arena.capacity()) return RunAdd::full;
    const std::size_t offset = s.arena.size();
    s.arena.push_back(0);
    putvarint(s.arena, length);
    s.arena.insert(s.arena.end(), board, board + length);
    s.arena.resize(s.arena.size() + numberbytes);
    putnumber(s.arena.data() + s.arena.size() - numberbytes, number);
    s.slots[i] = (std::uint64_t{tag} << 32) | (offset + 1);
    ++s.entries;
    if (won && s.whole)
        s.wonrecords.push_back(offset);
    else if (won)
        s.wonrecord = offset;
    return RunAdd::added;
}

// The run's records in the order of the sorted files, in the front of its
// slots: the offsets + 1 below, the tags above.
std::size_t sortrun(DiskState& s)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.slots.size(); ++i)
        if (s.slots[i] != 0) s.slots[n++] = s.slots[i];
    std::sort(s.slots.begin(), s.slots.begin() + static_cast<std::ptrdiff_t>(n), [&](std::uint64_t a, std::uint64_t b) {
        if ((a >> 32) != (b >> 32)) return (a >> 32) < (b >> 32);
        std::size_t la = 0;
        std::size_t lb = 0;
        const std::uint8_t* pa = runboard(s, static_cast<std::size_t>(a & 0xFFFFFFFF) - 1, la);
        const std::uint8_t* pb = runboard(s, static_cast<std::size_t>(b & 0xFFFFFFFF) - 1, lb);
        return compareboards(0, pa, la, 0, pb, lb) < 0;
    });
    return n;
}

void clearrun(DiskState& s)
{
    s.arena.clear();
    std::fill(s.slots.begin(), s.slots.end(), 0);
    s.entries = 0;
    s.wonrecord.reset();
    s.wonrecords.clear();
}

namespace {

std::size_t runbytes(const DiskState& s) { return roombytes(s.arena) + roombytes(s.slots); }

// The run's new boards numbered in the order they were met and written to
// the numbered file, as far as the bound on positions lets them; the first
// one past it stops the search there, unless the move that made it won.
bool numberrun(DiskState& s)
{
    const std::size_t end = s.arena.size();
    std::size_t won = 0;  // the next of the whole search's won records
    for (std::size_t offset = 0; offset < end;) {
        std::uint8_t* r = s.arena.data() + offset;
        std::size_t at = 0;
        std::size_t length = 0;
        const std::size_t bytes = recordlength(r, at, length);
        const std::size_t here = offset;
        offset += bytes;
        if (r[0] != 0) continue;
        const std::uint64_t parent = getnumber(r + bytes - numberbytes);
        if (s.count >= s.maxpositions) {
            if (s.wonrecord == here) {
                s.stop = DiskStop::won;
            } else {
                s.stop = DiskStop::positions;
                s.expanded = static_cast<std::int64_t>(parent) + 1;
            }
            r[0] = 1;
            // Those after it are never met.
            for (std::size_t o = offset; o < end;) {
                std::size_t a = 0;
                std::size_t l = 0;
                const std::size_t b = recordlength(s.arena.data() + o, a, l);
                s.arena[o] = 1;
                o += b;
            }
            break;
        }
        if (s.depths.back().first < s.count && static_cast<std::int64_t>(parent) >= s.depths.back().first)
            s.depths.push_back({s.count, s.numbered->size()});
        putnumbered(s.encoded, parent + 1, r + at, length);
        if (!s.numbered->append(s.encoded.data(), s.encoded.size())) return false;
        putnumber(r + bytes - numberbytes, static_cast<std::uint64_t>(s.count));
        while (won < s.wonrecords.size() && s.wonrecords[won] < here) ++won;
        if (won < s.wonrecords.size() && s.wonrecords[won] == here) s.wins.mark(s.count);
        ++s.count;
    }
    return true;
}

}  // namespace

// The run's boards found again in the sorted files are struck out, the
// others numbered and written as a sorted file; the run is empty again.
bool flushrun(DiskState& s, Crew& crew)
{
    if (s.entries == 0) {
        clearrun(s);
        return !failed(s);
    }
    const std::size_t n = sortrun(s);
    std::atomic<std::size_t> next{0};
    // The largest files first, so that no thread is left with one at the end.
    std::vector<std::size_t> order(s.sorted.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return s.sorted[a].boards > s.sorted[b].boards; });
    crew.run([&](int) {
        for (std::size_t k; (k = next.fetch_add(1)) < order.size();) strikeout(s, s.sorted[order[k]], n);
    });
    if (failed(s)) return false;
    if (!numberrun(s) || !writesorted(s, n)) {
        failed(s);
        return false;
    }
    clearrun(s);
    s.notebytes();
    return true;
}

// The bytes the memory bound counts of the search on disk besides the
// threads' work: the run and the files' buffers.
std::size_t heldbytes(const DiskState& s, std::size_t members) { return runbytes(s) + (members + 4) * s.iobytes; }

}  // namespace tess
