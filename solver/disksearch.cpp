// The search on disk. Its files:
//
// - the numbered file: for each position in the order of its number, its
//   parent's number + 1 (0 for the start) and its board, each a varint
//   (the board's byte count before its bytes); a depth's positions lie
//   together, and where each depth begins is kept in memory;
// - the sorted files: each a set of boards with their numbers, in the order
//   of the board's tag (the top 32 bits of its hash), then its bytes; every
//   seen board is in exactly one of them.
//
// The new boards of the depth being expanded wait in the run: an arena of
// records in the order they were met, and a table of hash slots that finds
// a board again, so that each is kept once. A record is a flag byte (set
// once the board is found seen before), the board's byte count and bytes,
// and five bytes that hold its parent's number and later its own.
#include "solver/disksearch.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "graph/record.hpp"
#include "rules/cellhash.hpp"
#include "solver/explored.hpp"
#include "solver/pages.hpp"

namespace tess {

namespace {

constexpr std::size_t numberbytes = 5;  // a position's number in a record of the run
constexpr std::uint64_t nonumber = 0;   // the start's parent, as the numbered file writes it

void putvarint(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

// Reads a varint from p on; false where it runs past `end`.
bool getvarint(const std::uint8_t*& p, const std::uint8_t* end, std::uint64_t& v)
{
    v = 0;
    for (int shift = 0; p < end && shift < 64; shift += 7) {
        const std::uint8_t b = *p++;
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) return true;
    }
    return false;
}

void putnumber(std::uint8_t* p, std::uint64_t v)
{
    for (std::size_t k = 0; k < numberbytes; ++k) p[k] = static_cast<std::uint8_t>(v >> (8 * k));
}

std::uint64_t getnumber(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (std::size_t k = 0; k < numberbytes; ++k) v |= static_cast<std::uint64_t>(p[k]) << (8 * k);
    return v;
}

// The order of the sorted files: by tag, then by bytes, a shorter board
// before a longer one that it begins.
int compareboards(std::uint32_t taga, const std::uint8_t* a, std::size_t lena, std::uint32_t tagb, const std::uint8_t* b,
                  std::size_t lenb)
{
    if (taga != tagb) return taga < tagb ? -1 : 1;
    const int c = std::memcmp(a, b, std::min(lena, lenb));
    if (c != 0) return c;
    return lena < lenb ? -1 : (lena > lenb ? 1 : 0);
}

std::uint32_t tagof(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

// Which cells a board on disk holds and the value each holds most often.
struct DiskCells {
    std::vector<Place> cells;
    std::vector<cellword> usual;
};

// The cells of b away from their usual values, into out. False where one
// holds a value beyond what the seen table takes, as the search in memory
// leaves such a board out.
bool encodeboard(const DiskCells& c, const Board& b, std::vector<std::uint8_t>& out)
{
    out.clear();
    std::size_t next = 0;
    for (std::size_t k = 0; k < c.cells.size(); ++k) {
        const cellword v = b.board[c.cells[k].x][c.cells[k].y];
        if (v == c.usual[k]) continue;
        if (v > 0xFFFF) return false;
        putvarint(out, k - next);
        putvarint(out, v);
        next = k + 1;
    }
    return true;
}

// The kept cells of b from a board on disk; false where it is damaged.
bool decodeboard(const DiskCells& c, const std::uint8_t* p, std::size_t length, Board& b)
{
    for (std::size_t k = 0; k < c.cells.size(); ++k) b.board[c.cells[k].x][c.cells[k].y] = c.usual[k];
    const std::uint8_t* end = p + length;
    std::size_t next = 0;
    while (p < end) {
        std::uint64_t gap = 0;
        std::uint64_t v = 0;
        if (!getvarint(p, end, gap) || !getvarint(p, end, v)) return false;
        if (gap >= c.cells.size() - next) return false;
        next += static_cast<std::size_t>(gap);
        b.board[c.cells[next].x][c.cells[next].y] = static_cast<cellword>(v);
        ++next;
    }
    return true;
}

// One record of the numbered file or of a sorted file, as read.
struct Record {
    std::uint64_t number = 0;  // the parent + 1 (numbered file) or the board's own number (sorted file)
    std::uint32_t tag = 0;     // (sorted file)
    const std::uint8_t* board = nullptr;
    std::size_t length = 0;
    std::size_t bytes = 0;  // the whole record
};

// A sorted file and the boards it holds.
struct SortedFile {
    std::unique_ptr<RunFile> file;
    std::int64_t boards = 0;
};

// What one slice of a batch of positions gave: each move's board as a won
// flag, its hash (eight bytes), the board's byte count and its bytes, one
// after the other; and
// for each position how many moves it gave and how its moves ended.
struct Slice {
    std::size_t first = 0;  // its first position in the batch
    std::size_t count = 0;
    PageVector<std::uint8_t> moves;
    std::vector<std::uint32_t> made;  // moves of each position
    std::vector<MovesEnd> ends;
};

// A position of a batch: its number and its board, in the batch's bytes.
struct Waiting {
    std::int64_t number = 0;
    std::size_t at = 0;
    std::size_t length = 0;
};

// Where a depth begins in the numbered file.
struct Depth {
    std::int64_t first = 0;
    std::uint64_t offset = 0;
};

enum class Stop { none, won, positions, movestates, failed };

}  // namespace

struct DiskSearch::State {
    RunDirectory& dir;
    Board start;
    DiskCells cells;
    std::int64_t maxpositions = 0;
    std::size_t runbudget = 0;   // bytes of the run
    std::size_t iobytes = 0;     // bytes of each file's buffer
    std::size_t workbytes = 0;   // bytes of a batch's moves and the threads' scratch
    std::size_t maxrecord = 0;   // the longest record a board makes
    std::function<void(const SearchProgress&)> progress;

    std::unique_ptr<RunFile> numbered;
    std::vector<Depth> depths;
    std::vector<SortedFile> sorted;
    std::int64_t count = 0;       // positions numbered
    std::int64_t resume = 0;      // the first position to expand
    std::uint64_t resumeat = 0;   // its offset in the numbered file
    std::uint64_t mostbytes = 0;  // the most the files held at once

    // The run.
    PageVector<std::uint8_t> arena;
    PageVector<std::uint64_t> slots;  // tag << 32 | (the record's offset + 1), 0 empty
    std::size_t entries = 0;
    std::size_t maxentries = 0;
    std::optional<std::size_t> wonrecord;  // the record that the winning move made
    bool won = false;                      // a move of the run won

    // How the search stands.
    Stop stop = Stop::none;
    std::int64_t expanded = 0;
    std::int64_t wonparent = -1;
    int depth = 0;

    std::vector<std::uint8_t> encoded;  // one board, on the calling thread
    std::string damage;                 // a file that read back otherwise than written

    State(RunDirectory& d) : dir(d) {}

    void notebytes() { mostbytes = std::max(mostbytes, dir.bytes()); }
};

namespace {

using State = DiskSearch::State;

// The bytes of the run's record at r, and where its board lies in it.
std::size_t recordlength(const std::uint8_t* r, std::size_t& boardat, std::size_t& length)
{
    const std::uint8_t* p = r + 1;
    std::uint64_t n = 0;
    getvarint(p, p + 10, n);
    boardat = static_cast<std::size_t>(p - r);
    length = static_cast<std::size_t>(n);
    return boardat + length + numberbytes;
}

// The board of the run's record at `offset`.
const std::uint8_t* runboard(const State& s, std::size_t offset, std::size_t& length)
{
    std::size_t at = 0;
    recordlength(s.arena.data() + offset, at, length);
    return s.arena.data() + offset + at;
}

std::size_t slotof(std::uint64_t hash, std::size_t size)
{
    return static_cast<std::size_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(hash)) * size) >> 32);
}

// The run made for boards of about `recordbytes` bytes each: as many as its
// budget holds with their slots at no more than seven tenths full.
void makerun(State& s, std::size_t recordbytes)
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

std::size_t runbytes(const State& s) { return roombytes(s.arena) + roombytes(s.slots); }

enum class Insert { added, known, full };

// The board joins the run with its parent (or, where the run holds known
// positions, its own number), unless the run holds it already.
Insert insert(State& s, const std::uint8_t* board, std::size_t length, std::uint64_t hash, std::uint64_t number,
              bool won)
{
    const std::uint32_t tag = tagof(hash);
    const std::size_t size = s.slots.size();
    std::size_t i = slotof(hash, size);
    for (; s.slots[i] != 0; i = i + 1 == size ? 0 : i + 1) {
        const std::uint64_t slot = s.slots[i];
        if ((slot >> 32) != tag) continue;
        std::size_t l = 0;
        const std::uint8_t* b = runboard(s, static_cast<std::size_t>(slot & 0xFFFFFFFF) - 1, l);
        if (l == length && std::memcmp(b, board, length) == 0) return Insert::known;
    }
    const std::size_t need = 1 + 10 + length + numberbytes;
    if (s.entries >= s.maxentries || s.arena.size() + need > s.arena.capacity()) return Insert::full;
    const std::size_t offset = s.arena.size();
    s.arena.push_back(0);
    for (std::uint64_t v = length; ; v >>= 7) {
        if (v < 0x80) {
            s.arena.push_back(static_cast<std::uint8_t>(v));
            break;
        }
        s.arena.push_back(static_cast<std::uint8_t>(v | 0x80));
    }
    s.arena.insert(s.arena.end(), board, board + length);
    s.arena.resize(s.arena.size() + numberbytes);
    putnumber(s.arena.data() + s.arena.size() - numberbytes, number);
    s.slots[i] = (std::uint64_t{tag} << 32) | (offset + 1);
    ++s.entries;
    if (won) s.wonrecord = offset;
    return Insert::added;
}

// The run's records in the order of the sorted files, in the front of its
// slots: the offsets + 1 below, the tags above.
std::size_t sortrun(State& s)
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

// Reads the next record of a sorted file; false at its end or a failure.
bool nextsorted(State& s, RunReader& r, Record& out)
{
    if (!r.ensure(s.maxrecord)) return false;
    if (r.have() == 0) return false;
    const std::uint8_t* p = r.at();
    const std::uint8_t* end = p + r.have();
    if (r.have() < 5) return false;
    out.tag = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
              static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    p += 4;
    std::uint64_t length = 0;
    if (!getvarint(p, end, length) || length > static_cast<std::uint64_t>(end - p)) return false;
    out.board = p;
    out.length = static_cast<std::size_t>(length);
    p += length;
    if (!getvarint(p, end, out.number)) return false;
    out.bytes = static_cast<std::size_t>(p - r.at());
    return true;
}

// Reads the next record of the numbered file.
bool nextnumbered(State& s, RunReader& r, Record& out)
{
    if (!r.ensure(s.maxrecord) || r.have() == 0) return false;
    const std::uint8_t* p = r.at();
    const std::uint8_t* end = p + r.have();
    std::uint64_t length = 0;
    if (!getvarint(p, end, out.number) || !getvarint(p, end, length) || length > static_cast<std::uint64_t>(end - p))
        return false;
    out.board = p;
    out.length = static_cast<std::size_t>(length);
    out.bytes = static_cast<std::size_t>(p + length - r.at());
    return true;
}

void putsorted(std::vector<std::uint8_t>& out, std::uint32_t tag, const std::uint8_t* board, std::size_t length,
               std::uint64_t number)
{
    out.clear();
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(tag >> (8 * k)));
    putvarint(out, length);
    out.insert(out.end(), board, board + length);
    putvarint(out, number);
}

bool failed(State& s)
{
    if (s.dir.failed() || !s.damage.empty()) s.stop = Stop::failed;
    return s.stop == Stop::failed;
}

// A file that did not read back as it was written (another program wrote
// in the directory): the search cannot go on.
bool damaged(State& s)
{
    if (!s.dir.failed() && s.damage.empty()) s.damage = "a file in " + s.dir.path() + " was changed while the search ran";
    s.stop = Stop::failed;
    return false;
}

// Merges the two sorted files into one.
bool mergesorted(State& s, SortedFile& a, SortedFile& b, SortedFile& out)
{
    out.file = s.dir.create(s.iobytes);
    if (!out.file) return false;
    out.boards = a.boards + b.boards;
    RunReader ra(*a.file, 0, a.file->size(), s.iobytes);
    RunReader rb(*b.file, 0, b.file->size(), s.iobytes);
    Record x;
    Record y;
    bool hasx = nextsorted(s, ra, x);
    bool hasy = nextsorted(s, rb, y);
    while (hasx || hasy) {
        const bool takex = !hasy || (hasx && compareboards(x.tag, x.board, x.length, y.tag, y.board, y.length) <= 0);
        RunReader& r = takex ? ra : rb;
        if (!out.file->append(r.at(), takex ? x.bytes : y.bytes)) return false;
        r.skip(takex ? x.bytes : y.bytes);
        if (takex)
            hasx = nextsorted(s, ra, x);
        else
            hasy = nextsorted(s, rb, y);
    }
    if (!ra.done() || !rb.done()) return damaged(s);
    return out.file->flush();
}

// A new sorted file joins the others; the newest two are merged while the
// newer holds at least half as many boards as the one before, so that
// there are no more files than the doublings of a run, and each board is
// written again only that often.
bool addsorted(State& s, SortedFile f)
{
    if (!f.file->flush()) return false;
    s.sorted.push_back(std::move(f));
    s.notebytes();
    while (s.sorted.size() >= 2 && 2 * s.sorted.back().boards >= s.sorted[s.sorted.size() - 2].boards) {
        SortedFile merged;
        if (!mergesorted(s, s.sorted[s.sorted.size() - 2], s.sorted.back(), merged)) return false;
        s.notebytes();
        s.sorted.pop_back();
        s.sorted.back() = std::move(merged);
    }
    return true;
}

// Writes the run's records that are not struck out, in sorted order, as a
// sorted file; each record's five bytes hold its number.
bool writesorted(State& s, std::size_t n)
{
    SortedFile f;
    f.file = s.dir.create(s.iobytes);
    if (!f.file) return false;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t offset = static_cast<std::size_t>(s.slots[k] & 0xFFFFFFFF) - 1;
        const std::uint8_t* r = s.arena.data() + offset;
        if (r[0] != 0) continue;
        std::size_t at = 0;
        std::size_t length = 0;
        const std::size_t bytes = recordlength(r, at, length);
        putsorted(s.encoded, static_cast<std::uint32_t>(s.slots[k] >> 32), r + at, length,
                  getnumber(r + bytes - numberbytes));
        if (!f.file->append(s.encoded.data(), s.encoded.size())) return false;
        ++f.boards;
    }
    if (f.boards == 0) return true;
    return addsorted(s, std::move(f));
}

void clearrun(State& s)
{
    s.arena.clear();
    std::fill(s.slots.begin(), s.slots.end(), 0);
    s.entries = 0;
    s.wonrecord.reset();
    s.won = false;
}

// Strikes out the run's boards that a sorted file holds: the file and the
// sorted run are walked side by side.
void strikeout(State& s, const SortedFile& f, std::size_t n)
{
    RunReader r(*f.file, 0, f.file->size(), s.iobytes);
    Record x;
    bool has = nextsorted(s, r, x);
    std::size_t k = 0;
    while (has && k < n) {
        const std::size_t offset = static_cast<std::size_t>(s.slots[k] & 0xFFFFFFFF) - 1;
        std::size_t length = 0;
        const std::uint8_t* b = runboard(s, offset, length);
        const int c = compareboards(x.tag, x.board, x.length, static_cast<std::uint32_t>(s.slots[k] >> 32), b, length);
        if (c < 0) {
            r.skip(x.bytes);
            has = nextsorted(s, r, x);
            continue;
        }
        if (c == 0) s.arena[offset] = 1;
        ++k;
    }
}

// The run's new boards numbered in the order they were met and written to
// the numbered file, as far as the bound on positions lets them; the first
// one past it stops the search there, unless the move that made it won.
bool numberrun(State& s)
{
    const std::size_t end = s.arena.size();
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
                s.stop = Stop::won;
            } else {
                s.stop = Stop::positions;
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
        s.encoded.clear();
        putvarint(s.encoded, parent + 1);
        putvarint(s.encoded, length);
        s.encoded.insert(s.encoded.end(), r + at, r + at + length);
        if (!s.numbered->append(s.encoded.data(), s.encoded.size())) return false;
        putnumber(r + bytes - numberbytes, static_cast<std::uint64_t>(s.count));
        ++s.count;
    }
    return true;
}

// The run's boards found again in the sorted files are struck out, the
// others numbered and written as a sorted file; the run is empty again.
bool flushrun(State& s, Crew& crew)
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
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return s.sorted[a].boards > s.sorted[b].boards; });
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
std::size_t heldbytes(const State& s, std::size_t members) { return runbytes(s) + (members + 4) * s.iobytes; }

}  // namespace

DiskSearch::DiskSearch(RunDirectory& dir, const SearchOptions& options, const Board& start, const BoardCodec& codec)
    : state_(std::make_unique<State>(dir))
{
    State& s = *state_;
    s.start = start;
    s.cells.cells = codec.cells;
    s.cells.usual.assign(codec.usual.begin(), codec.usual.end());
    s.maxpositions = std::clamp<std::int64_t>(options.maxpositions, 1, seencapacity);
    const std::size_t seenlimit = options.maxmemory - workshare(options.maxmemory);
    s.workbytes = workshare(options.maxmemory) + workallowance;
    const int members = std::clamp(options.threads, 1, maxthreads);
    s.iobytes = std::clamp<std::size_t>(seenlimit / 128, std::size_t{64} << 10, std::size_t{1} << 20);
    const std::size_t io = (static_cast<std::size_t>(members) + 4) * s.iobytes;
    s.runbudget = std::max(seenlimit > io ? seenlimit - io : 0, std::size_t{256} << 10);
    // A board is at most every cell changed, each a gap and a value of up
    // to three bytes; a record adds its count, a tag and a number.
    s.maxrecord = 32 + 6 * s.cells.cells.size();
    s.progress = options.progress;
}

DiskSearch::~DiskSearch() = default;

bool DiskSearch::takeseen(const SeenTable& seen, const BoardCodec& codec, std::int64_t resume)
{
    State& s = *state_;
    s.numbered = s.dir.create(s.iobytes);
    if (!s.numbered) return false;
    auto work = std::make_unique<Board>(s.start);
    s.depths = {{0, 0}};
    s.resume = resume;
    std::vector<std::uint8_t> board;
    for (std::int64_t i = 0; i < seen.count; ++i) {
        unpackboard(codec, seenboard(seen, i), *work);
        const std::uint64_t parent = i == 0 ? nonumber : seenparent(seen, i) + 1;
        if (i > 0 && static_cast<std::int64_t>(parent - 1) >= s.depths.back().first)
            s.depths.push_back({i, s.numbered->size()});
        if (i == resume) s.resumeat = s.numbered->size();
        encodeboard(s.cells, *work, board);
        s.encoded.clear();
        putvarint(s.encoded, parent);
        putvarint(s.encoded, board.size());
        s.encoded.insert(s.encoded.end(), board.begin(), board.end());
        if (!s.numbered->append(s.encoded.data(), s.encoded.size())) return false;
    }
    s.count = seen.count;
    s.notebytes();
    return s.numbered->flush();
}

namespace {

// The sorted files of the positions that takeseen wrote: the numbered
// file read through the run, a run at a time.
bool sortseen(State& s)
{
    makerun(s, 24);
    RunReader r(*s.numbered, 0, s.numbered->size(), s.iobytes);
    Record x;
    std::int64_t number = 0;
    while (nextnumbered(s, r, x)) {
        if (insert(s, x.board, x.length, hashbytes(x.board, x.length), static_cast<std::uint64_t>(number), false) ==
            Insert::full) {
            if (!writesorted(s, sortrun(s))) return false;
            clearrun(s);
            continue;
        }
        r.skip(x.bytes);
        ++number;
    }
    if (!r.done() || number != s.count) return failed(s) ? false : damaged(s);
    if (!writesorted(s, sortrun(s))) return false;
    clearrun(s);
    return true;
}

// The depth that holds position i.
std::size_t depthof(const State& s, std::int64_t i)
{
    std::size_t d = 0;
    while (d + 1 < s.depths.size() && s.depths[d + 1].first <= i) ++d;
    return d;
}

// Reads position i from the numbered file: its parent and its board.
bool readposition(State& s, std::int64_t i, std::uint64_t& parent, std::vector<std::uint8_t>& board)
{
    const std::size_t d = depthof(s, i);
    RunReader r(*s.numbered, s.depths[d].offset, s.numbered->size(), s.iobytes);
    Record x;
    for (std::int64_t k = s.depths[d].first;; ++k) {
        if (!nextnumbered(s, r, x)) return false;
        if (k == i) break;
        r.skip(x.bytes);
    }
    parent = x.number;
    board.assign(x.board, x.board + x.length);
    return true;
}

// The positions of one batch, read from the numbered file, and the moves
// of each slice of them.
struct Batch {
    std::vector<Waiting> positions;
    std::vector<std::uint8_t> boards;
    std::vector<Slice> slices;
    std::size_t used = 0;  // slices of this batch
};

// Where the taking of a batch's moves into the run stands.
struct Cursor {
    std::size_t slice = 0;
    std::size_t position = 0;  // in the slice
    std::uint32_t move = 0;    // of the position
    std::size_t at = 0;        // the move's bytes in the slice
};

enum class Taken {
    done,   // every move of the batch
    full,   // the run is full: it is flushed, then the rest taken
    ended,  // a win, a move past its bound, or a failure ended the search
};

// One member's move enumeration and board.
struct Member {
    std::unique_ptr<MoveSearch> own;
    MoveSearch* moves = nullptr;
    std::unique_ptr<Board> work;
    std::vector<std::uint8_t> encoded;
};

std::uint64_t readhash(const std::uint8_t* p)
{
    std::uint64_t h = 0;
    for (int k = 0; k < 8; ++k) h |= static_cast<std::uint64_t>(p[k]) << (8 * k);
    return h;
}

// Asks for the run's slot of the move at p ahead of its turn; the next move.
const std::uint8_t* prefetchslot(const State& s, const std::uint8_t* p)
{
    __builtin_prefetch(s.slots.data() + slotof(readhash(p + 1), s.slots.size()));
    const std::uint8_t* q = p + 9;
    std::uint64_t length = 0;
    getvarint(q, q + 10, length);
    return q + length;
}

// Takes the batch's moves into the run from the cursor on, in the order one
// thread makes them, until the run is full or the search ends.
Taken takemoves(State& s, const Batch& b, Cursor& c)
{
    for (; c.slice < b.used; ++c.slice, c.position = 0, c.move = 0, c.at = 0) {
        const Slice& slice = b.slices[c.slice];
        const std::uint8_t* base = slice.moves.data();
        const std::uint8_t* end = base + slice.moves.size();
        const std::uint8_t* ahead = base + c.at;  // a few moves on: its slot is fetched ahead of its turn
        for (int k = 0; k < 8 && ahead < end; ++k) ahead = prefetchslot(s, ahead);
        for (; c.position < slice.made.size(); ++c.position, c.move = 0) {
            const Waiting& w = b.positions[slice.first + c.position];
            for (; c.move < slice.made[c.position]; ++c.move) {
                if (ahead < end) ahead = prefetchslot(s, ahead);
                const std::uint8_t* p = base + c.at;
                const bool won = p[0] != 0;
                const std::uint64_t hash = readhash(p + 1);
                const std::uint8_t* q = p + 9;
                std::uint64_t length = 0;
                getvarint(q, q + 10, length);
                if (insert(s, q, static_cast<std::size_t>(length), hash, static_cast<std::uint64_t>(w.number), won) ==
                    Insert::full)
                    return Taken::full;
                c.at = static_cast<std::size_t>(q + length - base);
                if (won) {
                    s.stop = Stop::won;
                    s.wonparent = w.number;
                    s.expanded = w.number + 1;
                    return Taken::ended;
                }
            }
            s.expanded = w.number + 1;
            if (slice.ends[c.position] == MovesEnd::toomany) {
                s.stop = Stop::movestates;
                return Taken::ended;
            }
        }
    }
    return Taken::done;
}

void expandslice(const State& s, const Batch& b, Slice& slice, Member& m)
{
    slice.moves.clear();
    slice.made.clear();
    slice.ends.clear();
    for (std::size_t k = slice.first; k < slice.first + slice.count; ++k) {
        const Waiting& w = b.positions[k];
        decodeboard(s.cells, b.boards.data() + w.at, w.length, *m.work);
        std::uint32_t made = 0;
        const MovesEnd e = eachmove(*m.moves, *m.work, w.number == 0, [&](const FoundMove& f, const Board&) {
            // A board the seen table would not take is left out, won or not.
            if (!encodeboard(s.cells, *m.work, m.encoded)) return Flow::go;
            slice.moves.push_back(f.won ? 1 : 0);
            const std::uint64_t hash = hashbytes(m.encoded.data(), m.encoded.size());
            for (int k = 0; k < 8; ++k) slice.moves.push_back(static_cast<std::uint8_t>(hash >> (8 * k)));
            for (std::uint64_t v = m.encoded.size();; v >>= 7) {
                if (v < 0x80) {
                    slice.moves.push_back(static_cast<std::uint8_t>(v));
                    break;
                }
                slice.moves.push_back(static_cast<std::uint8_t>(v | 0x80));
            }
            slice.moves.insert(slice.moves.end(), m.encoded.begin(), m.encoded.end());
            ++made;
            return f.won ? Flow::stop : Flow::go;
        });
        slice.made.push_back(made);
        slice.ends.push_back(e);
        // A win or a move past its bound ends the search at this position.
        if (e != MovesEnd::done) break;
    }
}

// The moves of the solution, from the winning position's parent.
bool findsolution(State& s, MoveSearch& moves, std::vector<SolutionMove>& out);

}  // namespace

SearchResult DiskSearch::run(Crew& crew, MoveSearch& first)
{
    State& s = *state_;
    SearchResult result;
    const auto members = static_cast<std::size_t>(crew.size());
    std::vector<Member> team(members);
    for (std::size_t k = 0; k < members; ++k) {
        if (k > 0) team[k].own = std::make_unique<MoveSearch>();
        team[k].moves = k == 0 ? &first : team[k].own.get();
        team[k].work = std::make_unique<Board>(s.start);
    }
    auto pushes = [&]() {
        std::int64_t tried = 0;
        for (const Member& m : team) tried += m.moves->pushes;
        return tried;
    };
    auto finish = [&]() {
        result.positions = s.count;
        result.diskbytes = s.mostbytes;
        result.pushes = pushes();
        if (failed(s)) {
            result.outcome = SearchOutcome::failed;
            result.failure = s.dir.failed() ? s.dir.failure() : s.damage;
        }
        return result;
    };

    if (failed(s) || !sortseen(s)) {
        failed(s);
        return finish();
    }
    makerun(s, 24);

    std::size_t frontier = depthof(s, s.resume);
    s.depth = static_cast<int>(frontier);
    std::int64_t next = s.resume;
    std::uint64_t nextat = s.resumeat;
    std::int64_t frontierend = frontier + 1 < s.depths.size() ? s.depths[frontier + 1].first : s.count;
    s.expanded = s.resume;
    Batch batches[2];
    std::size_t perposition = 64 << 10;  // bytes of moves a position gave in the last batch
    bool ended = false;
    while (!ended) {
        // The depth's positions, a batch at a time. While the crew expands
        // one batch, the calling thread takes the moves of the one before
        // into the run, and then helps.
        RunReader reader(*s.numbered, nextat, s.numbered->size(), s.iobytes);
        std::size_t pending = 2;  // the batch whose moves wait to be taken; 2: none
        std::size_t fresh = 0;
        Cursor cursor;
        for (;;) {
            std::size_t scratch = members * (std::size_t{128} << 10);
            for (const Member& m : team) scratch += scratchbytes(*m.moves);
            // Two batches' moves are held at once.
            const std::size_t room = s.workbytes > scratch + (std::size_t{2} << 20) ? s.workbytes - scratch : std::size_t{2} << 20;
            const auto want = static_cast<std::int64_t>(std::clamp<std::size_t>(room / 4 / std::max<std::size_t>(perposition, 1), 1, 1 << 16));
            Batch& b = batches[fresh];
            b.positions.clear();
            b.boards.clear();
            b.used = 0;
            Record x;
            for (std::int64_t k = 0; k < want && next + k < frontierend; ++k) {
                if (!nextnumbered(s, reader, x)) {
                    damaged(s);
                    break;
                }
                b.positions.push_back({next + k, b.boards.size(), x.length});
                b.boards.insert(b.boards.end(), x.board, x.board + x.length);
                reader.skip(x.bytes);
            }
            if (failed(s)) break;
            const std::size_t count = b.positions.size();
            if (count > 0) {
                const std::size_t slicesize = std::max<std::size_t>(1, count / (members * 8));
                b.used = (count + slicesize - 1) / slicesize;
                if (b.slices.size() < b.used) b.slices.resize(b.used);
                for (std::size_t k = 0; k < b.used; ++k) {
                    b.slices[k].first = k * slicesize;
                    b.slices[k].count = std::min(slicesize, count - k * slicesize);
                }
            }
            if (count == 0 && pending == 2) break;
            Taken taken = Taken::done;
            std::atomic<std::size_t> take{0};
            std::atomic<bool> stopping{false};
            crew.run([&](int member) {
                if (member == 0 && pending != 2) {
                    taken = takemoves(s, batches[pending], cursor);
                    if (taken == Taken::ended) stopping.store(true);
                }
                for (std::size_t k; !stopping.load(std::memory_order_relaxed) && (k = take.fetch_add(1)) < b.used;)
                    expandslice(s, b, b.slices[k], team[static_cast<std::size_t>(member)]);
            });
            // A full run is flushed, and the rest of the batch taken then.
            while (taken == Taken::full) {
                if (!flushrun(s, crew) || s.stop != Stop::none) {
                    taken = Taken::ended;
                    break;
                }
                taken = takemoves(s, batches[pending], cursor);
            }
            if (taken == Taken::ended) {
                ended = true;
                break;
            }
            if (count > 0) {
                std::size_t movebytes = 0;
                for (std::size_t k = 0; k < b.used; ++k) movebytes += b.slices[k].moves.size();
                perposition = std::max<std::size_t>(movebytes / count, 64);
                next += static_cast<std::int64_t>(count);
            }
            if (s.progress) {
                std::size_t held = heldbytes(s, members) + scratch;
                for (const Batch& h : batches)
                    for (std::size_t k = 0; k < h.used; ++k) held += roombytes(h.slices[k].moves);
                s.progress({s.count, s.depth, pushes(), held, static_cast<std::size_t>(s.dir.bytes()), s.dir.bytes()});
            }
            if (count == 0) break;
            pending = fresh;
            fresh = 1 - fresh;
            cursor = {};
        }
        if (s.stop == Stop::failed) break;
        // The last run of the depth, or of the stop.
        if (!flushrun(s, crew) || ended || s.stop != Stop::none) break;
        if (s.count == frontierend) {
            s.expanded = s.count;
            break;
        }
        // The next depth.
        if (!s.numbered->flush()) {
            s.stop = Stop::failed;
            break;
        }
        ++frontier;
        ++s.depth;
        nextat = s.depths[frontier].offset;
        next = frontierend;
        frontierend = s.count;
    }
    failed(s);
    // The run's memory goes back; the files stay for storeexplored.
    PageVector<std::uint8_t>().swap(s.arena);
    PageVector<std::uint64_t>().swap(s.slots);
    result.depth = s.depth;
    result.expanded = s.expanded;
    switch (s.stop) {
    case Stop::won:
        result.outcome = SearchOutcome::solved;
        if (!s.numbered->flush() || !findsolution(s, first, result.moves)) {
            if (!failed(s)) damaged(s);
        }
        break;
    case Stop::positions:
        result.outcome = SearchOutcome::limit;
        result.limit = LimitKind::positions;
        break;
    case Stop::movestates:
        result.outcome = SearchOutcome::limit;
        result.limit = LimitKind::movestates;
        break;
    case Stop::none: result.outcome = SearchOutcome::nosolution; break;
    case Stop::failed: break;
    }
    return finish();
}

namespace {

using Numbers = std::unordered_map<std::string, std::int64_t>;

// Finds each board of `numbers` in the sorted files: its number, or -1.
bool lookup(State& s, Numbers& numbers)
{
    struct Wanted {
        std::uint32_t tag;
        const std::string* board;
        std::int64_t* number;
    };
    std::vector<Wanted> wanted;
    wanted.reserve(numbers.size());
    for (auto& [board, number] : numbers) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(board.data());
        wanted.push_back({tagof(hashbytes(b, board.size())), &board, &number});
    }
    auto bytesof = [](const Wanted& w) { return reinterpret_cast<const std::uint8_t*>(w.board->data()); };
    std::sort(wanted.begin(), wanted.end(), [&](const Wanted& a, const Wanted& b) {
        return compareboards(a.tag, bytesof(a), a.board->size(), b.tag, bytesof(b), b.board->size()) < 0;
    });
    for (const SortedFile& f : s.sorted) {
        RunReader r(*f.file, 0, f.file->size(), s.iobytes);
        Record x;
        bool has = nextsorted(s, r, x);
        for (std::size_t k = 0; has && k < wanted.size();) {
            const Wanted& w = wanted[k];
            const int c = compareboards(x.tag, x.board, x.length, w.tag, bytesof(w), w.board->size());
            if (c < 0) {
                r.skip(x.bytes);
                has = nextsorted(s, r, x);
                continue;
            }
            if (c == 0) *w.number = static_cast<std::int64_t>(x.number);
            ++k;
        }
    }
    return !failed(s);
}

// The positions of the search on disk, read from its files.
class DiskPositions : public SeenPositions {
public:
    explicit DiskPositions(State& s) : s_(s) {}

    bool position(std::int64_t i, std::int64_t& parent, Board& b) override
    {
        std::uint64_t number = 0;
        if (!readposition(s_, i, number, bytes_) || !decodeboard(s_.cells, bytes_.data(), bytes_.size(), b)) return false;
        parent = static_cast<std::int64_t>(number) - 1;
        return true;
    }

    // The number of the board, looked up on its own where askahead did not
    // ask for it.
    std::int64_t numberof(const Board& b) override
    {
        if (!keyof(b)) return -1;
        auto it = numbers_.find(key_);
        if (it != numbers_.end()) return it->second;
        Numbers one{{key_, -1}};
        lookup(s_, one);
        return numbers_.emplace(key_, one.begin()->second).first->second;
    }

    // The boards that a batch of the store's positions and their moves
    // give, all looked up in one pass over the sorted files; the moves are
    // then recorded one by one as they come, which is what makes the store
    // the same. A batch's boards, each with its bytes and those of a map
    // entry, take no more than a share of the run's budget.
    std::size_t askahead(PosStore& store, MoveSearch& moves, Board& work, const std::vector<std::int32_t>& queue,
                         std::size_t first) override
    {
        if (failed(s_)) return first;
        const std::size_t most = std::max<std::size_t>(s_.runbudget / 128, 4096);
        numbers_.clear();
        std::size_t end = first;
        while (end < queue.size() && (end == first || numbers_.size() < most)) {
            const std::int32_t n = queue[end++];
            if (recbyte(store, n, wonoffset) == 1) continue;
            loadboard(store, work, n);
            if (!keyof(work)) continue;
            numbers_.emplace(key_, -1);
            // Position 0 of the store is the start, and no other holds its board.
            eachmove(moves, work, n == 0, [&](const FoundMove&, const Board&) {
                if (keyof(work)) numbers_.emplace(key_, -1);
                return Flow::go;
            });
        }
        return lookup(s_, numbers_) ? end : first;
    }

private:
    bool keyof(const Board& b)
    {
        if (!encodeboard(s_.cells, b, s_.encoded)) return false;
        key_.assign(reinterpret_cast<const char*>(s_.encoded.data()), s_.encoded.size());
        return true;
    }

    State& s_;
    std::vector<std::uint8_t> bytes_;
    Numbers numbers_;
    std::string key_;
};

bool findsolution(State& s, MoveSearch& moves, std::vector<SolutionMove>& out)
{
    DiskPositions seen(s);
    auto path = solutionpath(seen, moves, s.start, s.wonparent);
    if (!path) return false;
    out = std::move(*path);
    return true;
}

}  // namespace

StoreReport DiskSearch::storeexplored(PosStore& store, Walks& walks, MoveSearch& moves, std::int64_t expandedpositions)
{
    DiskPositions seen(*state_);
    auto work = std::make_unique<Board>(state_->start);
    return tess::storeexplored(seen, store, walks, moves, *work, expandedpositions);
}

}  // namespace tess
