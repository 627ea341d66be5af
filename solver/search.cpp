// The breadth-first search over positions. The moves of each position come
// from the rules' move enumeration; the search keeps every distinct board it
// meets in its seen table, with the index of the position it was first
// reached from.
//
// With more than one thread the positions still to expand are taken in
// batches, and a batch in three steps. First the threads expand its
// positions at once, chunk by chunk, each keeping the moves whose boards
// the table does not hold yet (and the winning move). Then, among the moves
// of the batch to one board, the earliest in the order one thread would
// make them (the order of the positions, then of their moves) is found.
// Last, one thread walks the batch's moves in that order as one thread
// would have met them, numbering the new positions and stopping where one
// thread stops (a win, a limit), and the threads write the new positions
// into the table. A position whose boards the table cannot pack yet (a cell
// value or a number of changes never met) is expanded by one thread alone,
// which learns them, after the positions before it.
#include "solver/search.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "graph/record.hpp"
#include "solver/crew.hpp"
#include "solver/disksearch.hpp"
#include "solver/pages.hpp"
#include "solver/seentable.hpp"
#include "solver/slotref.hpp"

namespace tess {

namespace {

// A move of a batch: its board was not in the table when the batch began,
// or the move wins.
struct Found {
    std::uint64_t hash = 0;
    std::int64_t index = -1;      // the new position it makes, or -1
    std::uint32_t position = 0;   // the position it was made from, from the batch's first
    bool won = false;
    bool old = false;             // its board was in the table before the batch
    bool first = false;           // the earliest move of the batch to its board
    bool raw = false;             // its board did not pack as the table stands: its changed cells are kept
};

// Positions of a batch expanded by one thread; the moves they made lie
// together in that thread's hand. Each chunk and each hand on cache lines
// of its own, as threads write them.
struct alignas(64) Chunk {
    std::int64_t begin = 0;
    std::int64_t end = 0;
    std::size_t hand = 0;      // the hand that holds its moves
    std::size_t first = 0;     // its first move there
    std::size_t count = 0;     // its moves
    std::size_t rawfirst = 0;  // its first raw move's changes there
    bool plain = false;        // its failed position has a move past the bound: expanded again
};

// What one thread of the crew works with, and the moves of the chunks it
// took in the batch, which stay until the next batch, in pages of their own
// (a thread's arena would keep what they free).
struct alignas(64) Hand {
    std::unique_ptr<Board> work = std::make_unique<Board>();
    MoveSearch moves;
    std::vector<std::uint8_t> packed;
    PageVector<Found> found;
    PageVector<std::uint8_t> boards;  // the packed board of each move found, one after the other
    // Each raw move's kept cells that differ from its position's: their
    // count, then each cell's number and value, one move after the other.
    PageVector<cellword> rawcells;
    std::unique_ptr<Board> base = std::make_unique<Board>();  // the kept cells of the position with raw moves
};

// Bytes a hand's moves of a batch hold.
std::size_t batchroom(const Hand& h) { return roombytes(h.found) + roombytes(h.boards) + roombytes(h.rawcells); }

}  // namespace

struct Solver::Tables {
    Board start;  // position 0 and the gate groups
    Board work;   // the board the moves are made on
    BoardCodec codec;
    SeenTable seen;
    MoveSearch moves;
    std::vector<std::uint8_t> packed;  // one packed board
    std::int64_t expanded = 0;
    std::int64_t maxpositions = seencapacity;
    std::size_t maxmemory = defaultmaxmemory;
    std::size_t seenlimit = defaultmaxmemory;  // bytes the seen table may take
    std::size_t workbytes = 0;                 // bytes the crew's work may take
    LimitKind limit = LimitKind::none;
    SeenWidths widths;  // what the seen table starts at

    // The batches of a search with several threads.
    std::vector<std::unique_ptr<Hand>> hands;
    std::size_t members = 1;  // the crew's members
    std::size_t active = 1;   // the members that expand positions
    std::vector<Chunk> chunks;
    PageVector<std::uint64_t> batchslots;  // round << 48 | a move's number + 1
    std::uint64_t round = 0;
    std::vector<cellword> againbase;   // the kept cells of a position taken again
    std::vector<cellword> againcells;  // its moves' changes to them
    std::vector<std::uint8_t> againwon;
    std::int64_t pushesperposition = 0;  // in the last batch; 0 before the first
    ShareOut share;  // shares the table's own work out among the crew; empty for one thread
    std::unique_ptr<DiskSearch> disk;  // the positions of a search that went on disk
};

Solver::Solver() : tables(std::make_unique<Tables>()) {}

Solver::~Solver() = default;

std::size_t workshare(std::size_t maxmemory)
{
    constexpr std::size_t mebibyte = std::size_t{1} << 20;
    return maxmemory / 4 / mebibyte * mebibyte;
}

namespace {

using Tables = Solver::Tables;

// Every move of the position on t.work; a move whose intermediate boards
// pass their bound ends the search.
MovesEnd generatemoves(Tables& t, bool start, MoveVisitor visit)
{
    MovesEnd e = eachmove(t.moves, t.work, start, visit);
    if (e == MovesEnd::toomany) t.limit = LimitKind::movestates;
    return e;
}

// Packs t.work into t.packed, learning new cellwords and widening the table
// as needed. False for a board no seen board can equal.
bool packlearning(Tables& t)
{
    for (;;) {
        t.packed.resize(t.codec.packedbytes);
        PackResult r = packboard(t.codec, t.work, t.packed.data(), true);
        if (r == PackResult::packed) return true;
        if (r == PackResult::unknown) return false;
        widenseen(t.seen, t.codec, t.share);
    }
}

bool packlookup(Tables& t)
{
    t.packed.resize(t.codec.packedbytes);
    return packboard(t.codec, t.work, t.packed.data(), false) == PackResult::packed;
}

// Back to position 0 alone: the seen table emptied, the files of a search
// on disk removed, nothing counted.
void startsearch(Tables& t)
{
    t.disk.reset();
    t.work = t.start;
    clearseen(t.seen, t.codec.packedbytes, t.widths);
    t.moves.pushes = 0;
    t.expanded = 0;
    t.limit = LimitKind::none;
    t.pushesperposition = 0;
}

// The moves from position 0 to the position with index `last`, each found
// again as the first move to the next board of the path, and then the first
// winning move from there.
std::vector<SolutionMove> solutionpath(Tables& t, std::int64_t last)
{
    std::vector<std::int64_t> path;
    for (std::int64_t i = last;;) {
        path.push_back(i);
        if (i == 0) break;
        i = static_cast<std::int64_t>(seenparent(t.seen, i));
    }
    std::reverse(path.begin(), path.end());

    std::vector<SolutionMove> moves;
    auto next = std::make_unique<Board>(t.start);
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        unpackboard(t.codec, seenboard(t.seen, path[k]), t.work);
        unpackboard(t.codec, seenboard(t.seen, path[k + 1]), *next);
        if (auto m = findmove(t.moves, t.work, path[k] == 0, *next, false)) moves.push_back(std::move(*m));
    }
    unpackboard(t.codec, seenboard(t.seen, last), t.work);
    generatemoves(t, last == 0, [&](const FoundMove& f, const Board&) {
        if (!f.won) return Flow::go;
        moves.push_back(routeof(t.moves, f));
        return Flow::stop;
    });
    return moves;
}

}  // namespace

void setupsolver(Solver& s, const Board& start)
{
    Tables& t = *s.tables;
    t.start = start;
    setupcodec(t.codec, start);
    startsearch(t);
}

namespace {

// Where the search stands between positions.
struct Walk {
    int depth = 0;
    std::int64_t depthend = 1;  // the first index one move deeper
    std::int64_t next = 0;      // the next position to expand
    bool won = false;
    bool ended = false;  // a win or a limit
};

// One move of position `parent`, its board on t.work, as the plain search
// takes it: the board learnt and added where it is new, the search ended
// at a win or a limit.
Flow takemove(Tables& t, Walk& w, std::int64_t parent, bool won)
{
    if (!packlearning(t)) return Flow::go;
    if (findseen(t.seen, t.packed.data()) < 0) {
        if (t.seen.count >= t.maxpositions) {
            // A win is still found on the last step: it needs no room.
            if (won) {
                w.won = true;
                return Flow::stop;
            }
            t.limit = LimitKind::positions;
            return Flow::stop;
        }
        addseen(t.seen, t.packed.data(), static_cast<std::uint64_t>(parent));
        if (seenmemory(t.seen) > t.seenlimit) {
            t.limit = LimitKind::memory;
            return Flow::stop;
        }
    }
    // The won flag belongs to the move: a win ends the search even where
    // another move reached the same board without winning.
    if (won) {
        w.won = true;
        return Flow::stop;
    }
    return Flow::go;
}

// The next position begins: a new depth where it is the first one deeper.
std::int64_t beginposition(Tables& t, Walk& w)
{
    const std::int64_t i = w.next++;
    if (i == w.depthend) {
        ++w.depth;
        w.depthend = t.seen.count;
    }
    return i;
}

void endposition(Tables& t, Walk& w, std::int64_t i)
{
    t.expanded = i + 1;
    w.ended = w.won || t.limit != LimitKind::none;
}

// Expands one position on the calling thread, the boards learnt as they
// come: the search in its plain form, and what a batch is measured by.
void expandone(Tables& t, Walk& w)
{
    const std::int64_t i = beginposition(t, w);
    unpackboard(t.codec, seenboard(t.seen, i), t.work);
    generatemoves(t, i == 0, [&](const FoundMove& f, const Board&) { return takemove(t, w, i, f.won); });
    endposition(t, w, i);
}

// A batch holds at most this many chunks for each thread, a chunk at most
// this many positions, and a batch stops taking chunks once its moves pass
// this many for each thread.
constexpr std::int64_t chunksperthread = 256;
constexpr std::int64_t chunkpositions = 16;
constexpr std::size_t foundperthread = std::size_t{1} << 16;
// The pushes a chunk is made to hold, by the pushes a position took in the
// last batch.
constexpr std::int64_t chunkpushes = 20'000;

constexpr std::uint64_t numbermask = (std::uint64_t{1} << 48) - 1;

void lower(std::atomic<std::int64_t>& a, std::int64_t v)
{
    std::int64_t now = a.load();
    while (v < now && !a.compare_exchange_weak(now, v)) {
    }
}

// The batch's moves are numbered chunk << 32 | the move within its chunk,
// which is the order one thread makes them in.
std::uint64_t foundnumber(std::size_t chunk, std::size_t j) { return (std::uint64_t{chunk} << 32) | j; }

struct Batch {
    std::int64_t first = 0;  // the first position
    std::int64_t chunksize = 1;
    std::size_t chunkcount = 0;
    // Each on a cache line of its own: the cut is read at every move, the
    // others change at every chunk or position.
    alignas(64) std::atomic<std::int64_t> cut;     // positions from here on are left for later
    alignas(64) std::atomic<std::int64_t> failed;  // a position the crew could not expand, or past the batch
    alignas(64) std::atomic<std::size_t> next{0};  // the next chunk to take
    alignas(64) std::atomic<std::size_t> foundcount{0};
    std::size_t maxfound = 0;
    std::size_t packedbytes = 0;
    std::size_t slotmask = 0;
};

// The crew expands the chunks: each position's moves to boards the table
// does not hold, up to its first winning move. A position whose boards do
// not pack as the table stands, or one of whose moves passes too many
// boards, ends the batch before it. Once the batch holds more moves than
// it has room for, the chunks not yet begun are left for the next batch.
void expandchunks(Tables& t, Batch& b, std::size_t member)
{
    Hand& h = *t.hands[member];
    h.packed.resize(b.packedbytes);
    h.found.clear();
    h.boards.clear();
    h.rawcells.clear();
    for (;;) {
        std::size_t k = b.next.fetch_add(1);
        if (k >= b.chunkcount) return;
        Chunk& c = t.chunks[k];
        c.hand = member;
        c.first = h.found.size();
        c.count = 0;
        c.rawfirst = h.rawcells.size();
        c.plain = false;
        if (c.begin >= b.cut.load()) continue;
        if (k > 0 && b.foundcount.load() > b.maxfound) {
            lower(b.cut, c.begin);
            continue;
        }
        std::size_t counted = 0;
        for (std::int64_t p = c.begin; p < c.end && p < b.cut.load(); ++p) {
            unpackboard(t.codec, seenboard(t.seen, p), *h.work);
            // After the first board that does not pack, the position's
            // moves are kept for one thread to take again, learning.
            bool fails = false;
            const auto position = static_cast<std::uint32_t>(p - b.first);
            MovesEnd e = eachmove(h.moves, *h.work, p == 0, [&](const FoundMove& f, const Board&) {
                // A position after one that failed is of no use any more.
                if (p > b.cut.load(std::memory_order_relaxed)) return Flow::stop;
                Found n;
                n.position = position;
                n.won = f.won;
                if (packboard(t.codec, *h.work, h.packed.data(), false) == PackResult::packed) {
                    n.old = findseen(t.seen, h.packed.data()) >= 0;
                    if (n.old && !f.won) return Flow::go;
                    n.hash = hashbytes(h.packed.data(), b.packedbytes);
                } else {
                    if (!fails) {
                        lower(b.cut, p);
                        unpackboard(t.codec, seenboard(t.seen, p), *h.base);
                    }
                    fails = true;
                    n.raw = true;
                    const std::size_t at = h.rawcells.size();
                    h.rawcells.push_back(0);
                    for (std::size_t q = 0; q < t.codec.cells.size(); ++q) {
                        const Place cell = t.codec.cells[q];
                        if (h.work->board[cell.x][cell.y] == h.base->board[cell.x][cell.y]) continue;
                        h.rawcells.push_back(static_cast<cellword>(q));
                        h.rawcells.push_back(h.work->board[cell.x][cell.y]);
                    }
                    h.rawcells[at] = static_cast<cellword>((h.rawcells.size() - at - 1) / 2);
                }
                h.found.push_back(n);
                h.boards.insert(h.boards.end(), h.packed.begin(), h.packed.end());
                return f.won ? Flow::stop : Flow::go;
            });
            if (e == MovesEnd::toomany) {
                c.plain = true;
                lower(b.cut, p);
                fails = true;
            }
            // A raw move's changes count as the moves whose room they take.
            c.count = h.found.size() - c.first;
            const std::size_t tally = c.count + (h.rawcells.size() - c.rawfirst) / 8;
            b.foundcount.fetch_add(tally - counted);
            counted = tally;
            if (fails) {
                lower(b.failed, p);
                break;
            }
        }
    }
}

Found* foundsof(const Tables& t, const Chunk& c) { return t.hands[c.hand]->found.data() + c.first; }

const std::uint8_t* boardsof(const Tables& t, const Batch& b, const Chunk& c)
{
    return t.hands[c.hand]->boards.data() + c.first * b.packedbytes;
}

const std::uint8_t* foundboard(const Tables& t, const Batch& b, std::uint64_t number)
{
    return boardsof(t, b, t.chunks[number >> 32]) + (number & 0xFFFFFFFF) * b.packedbytes;
}

const Found& foundof(const Tables& t, std::uint64_t number)
{
    return foundsof(t, t.chunks[number >> 32])[number & 0xFFFFFFFF];
}

bool sameboard(const Tables& t, const Batch& b, std::uint64_t number, const Found& f, const std::uint8_t* board)
{
    return foundof(t, number).hash == f.hash && std::memcmp(foundboard(t, b, number), board, b.packedbytes) == 0;
}

// Hands each move of the chunks that a crew member takes, a chunk at a
// time, to f(move, its board, chunk, the chunk's number, the move's number
// in it).
template <class F>
void eachfound(Tables& t, Batch& b, F f)
{
    for (;;) {
        std::size_t k = b.next.fetch_add(1);
        if (k >= b.chunkcount) return;
        const Chunk& c = t.chunks[k];
        Found* found = foundsof(t, c);
        const std::uint8_t* boards = boardsof(t, b, c);
        for (std::size_t j = 0; j < c.count; ++j) f(found[j], boards + j * b.packedbytes, c, k, j);
    }
}

// A move to a board that the table did not hold, from a position before
// the batch's cut.
bool newboard(const Batch& b, const Found& f) { return !f.old && b.first + f.position < b.cut.load(); }

// Puts each new board of the batch in the batch's own table, where the
// earliest move to it stays: its number replaces a later one's.
void markearliest(Tables& t, Batch& b)
{
    eachfound(t, b, [&](const Found& f, const std::uint8_t* board, const Chunk&, std::size_t k, std::size_t j) {
        if (!newboard(b, f)) return;
        const std::uint64_t want = (t.round << 48) | (foundnumber(k, j) + 1);
        for (std::size_t i = static_cast<std::size_t>(f.hash) & b.slotmask;;) {
            SlotRef<std::uint64_t> slot(t.batchslots[i]);
            std::uint64_t v = slot.load(std::memory_order_acquire);
            if ((v >> 48) != t.round) {
                if (slot.compare_exchange_weak(v, want, std::memory_order_acq_rel)) return;
                continue;
            }
            if (!sameboard(t, b, (v & numbermask) - 1, f, board)) {
                i = (i + 1) & b.slotmask;
                continue;
            }
            if (want >= v || slot.compare_exchange_weak(v, want, std::memory_order_acq_rel)) return;
        }
    });
}

// Each new board's moves learn whether they are the earliest to it.
void findearliest(Tables& t, Batch& b)
{
    eachfound(t, b, [&](Found& f, const std::uint8_t* board, const Chunk&, std::size_t k, std::size_t j) {
        if (!newboard(b, f)) return;
        const std::uint64_t mine = foundnumber(k, j) + 1;
        for (std::size_t i = static_cast<std::size_t>(f.hash) & b.slotmask;; i = (i + 1) & b.slotmask) {
            std::uint64_t v = t.batchslots[i];
            if ((v & numbermask) == mine) {
                f.first = true;
                return;
            }
            if (sameboard(t, b, (v & numbermask) - 1, f, board)) return;
        }
    });
}

// Walks the batch's moves in the order one thread makes them: numbers the
// new positions and stops as one thread stops, at a win or a limit. The
// count of positions with the new ones.
std::int64_t numberpositions(Tables& t, const Batch& b, Walk& w)
{
    std::int64_t count = t.seen.count;
    const std::int64_t cut = b.cut.load();
    for (std::size_t k = 0; k < b.chunkcount && !w.ended; ++k) {
        const Chunk& c = t.chunks[k];
        Found* found = foundsof(t, c);
        std::size_t j = 0;
        for (std::int64_t p = c.begin; p < c.end && p < cut && !w.ended; ++p) {
            if (p == w.depthend) {
                ++w.depth;
                w.depthend = count;
            }
            for (; j < c.count && b.first + found[j].position == p; ++j) {
                Found& f = found[j];
                if (!f.old && f.first) {
                    if (count >= t.maxpositions) {
                        if (f.won)
                            w.won = true;
                        else
                            t.limit = LimitKind::positions;
                        break;
                    }
                    f.index = count++;
                    if (seenmemoryat(t.seen, count) > t.seenlimit) {
                        t.limit = LimitKind::memory;
                        break;
                    }
                }
                if (f.won) {
                    w.won = true;
                    break;
                }
            }
            w.ended = w.won || t.limit != LimitKind::none;
            w.next = p + 1;
            t.expanded = p + 1;
        }
    }
    return count;
}

void writepositions(Tables& t, Batch& b)
{
    eachfound(t, b, [&](const Found& f, const std::uint8_t* board, const Chunk&, std::size_t, std::size_t) {
        if (f.index >= 0) putseen(t.seen, f.index, board, static_cast<std::uint64_t>(b.first + f.position));
    });
}

// The moves that the crew kept of the position it could not expand, taken
// by one thread in their order as the plain search takes them. Learning
// may pack the table anew, so every move's cells are read out first, while
// the packed ones still match the layout they were packed in.
void takeagain(Tables& t, const Batch& b, Walk& w)
{
    const auto k = static_cast<std::size_t>((w.next - b.first) / b.chunksize);
    const Chunk& c = t.chunks[k];
    if (c.plain) {
        expandone(t, w);
        return;
    }
    const Found* found = foundsof(t, c);
    const std::uint8_t* boards = boardsof(t, b, c);
    const PageVector<cellword>& rawcells = t.hands[c.hand]->rawcells;
    const auto position = static_cast<std::uint32_t>(w.next - b.first);
    const std::size_t cells = t.codec.cells.size();
    // The position's kept cells, and each move's changes to them as the raw
    // moves keep them: their count, then each cell's number and value.
    std::vector<cellword>& base = t.againbase;
    std::vector<cellword>& again = t.againcells;
    std::vector<std::uint8_t>& won = t.againwon;
    unpackboard(t.codec, seenboard(t.seen, w.next), t.work);
    base.clear();
    for (Place q : t.codec.cells) base.push_back(t.work.board[q.x][q.y]);
    again.clear();
    won.clear();
    std::size_t raw = c.rawfirst;
    for (std::size_t j = 0; j < c.count; ++j) {
        const Found& f = found[j];
        if (f.position != position) continue;
        if (f.raw) {
            const std::size_t words = 1 + 2 * std::size_t{rawcells[raw]};
            again.insert(again.end(), rawcells.begin() + static_cast<std::ptrdiff_t>(raw),
                         rawcells.begin() + static_cast<std::ptrdiff_t>(raw + words));
            raw += words;
        } else {
            unpackboard(t.codec, boards + j * b.packedbytes, t.work);
            const std::size_t at = again.size();
            again.push_back(0);
            for (std::size_t q = 0; q < cells; ++q) {
                const cellword v = t.work.board[t.codec.cells[q].x][t.codec.cells[q].y];
                if (v == base[q]) continue;
                again.push_back(static_cast<cellword>(q));
                again.push_back(v);
            }
            again[at] = static_cast<cellword>((again.size() - at - 1) / 2);
        }
        won.push_back(f.won ? 1 : 0);
    }
    const std::int64_t i = beginposition(t, w);
    std::size_t next = 0;
    for (std::size_t m = 0; m < won.size(); ++m) {
        for (std::size_t q = 0; q < cells; ++q) t.work.board[t.codec.cells[q].x][t.codec.cells[q].y] = base[q];
        const std::size_t changed = again[next++];
        for (std::size_t e = 0; e < changed; ++e, next += 2) {
            const Place q = t.codec.cells[again[next]];
            t.work.board[q.x][q.y] = again[next + 1];
        }
        if (takemove(t, w, i, won[m] != 0) == Flow::stop) break;
    }
    endposition(t, w, i);
}

// What a member of the crew holds besides its scratch: the part of its
// stack it reaches and its allocator's own room.
constexpr std::size_t memberbytes = std::size_t{128} << 10;

// The bytes of every thread's scratch of the move enumeration.
std::size_t movescratch(const Tables& t)
{
    std::size_t bytes = scratchbytes(t.moves) + t.members * memberbytes;
    for (std::size_t m = 0; m < t.active; ++m) bytes += scratchbytes(t.hands[m]->moves);
    return bytes;
}

// The room of the batches: each hand's moves, and the batch's own slots.
std::size_t batchesroom(const Tables& t)
{
    std::size_t bytes = roombytes(t.batchslots);
    for (std::size_t m = 0; m < t.active; ++m) bytes += batchroom(*t.hands[m]);
    return bytes;
}

// A hand made anew, holding nothing; the pushes it counted stay counted.
void freshhand(Tables& t, std::size_t m)
{
    t.moves.pushes += t.hands[m]->moves.pushes;
    t.hands[m] = std::make_unique<Hand>();
    *t.hands[m]->work = t.start;
}

// After a batch, the crew's work is kept within its share of the memory:
// where the threads' scratch takes more than three quarters of it, the last
// members stop expanding positions and give their scratch back (the search
// is the same for every count of them); where the batches' room kept for
// the next batch no longer fits beside it, that room is given back.
void fitwork(Tables& t)
{
    std::size_t scratch = movescratch(t);
    while (t.active > 1 && scratch > t.workbytes / 4 * 3) {
        --t.active;
        scratch -= scratchbytes(t.hands[t.active]->moves);
        freshhand(t, t.active);
    }
    if (scratch + batchesroom(t) > t.workbytes) {
        PageVector<std::uint64_t>().swap(t.batchslots);
        for (std::size_t m = 0; m < t.active; ++m) {
            Hand& h = *t.hands[m];
            PageVector<Found>().swap(h.found);
            PageVector<std::uint8_t>().swap(h.boards);
            PageVector<cellword>().swap(h.rawcells);
        }
    }
}

// The moves a batch may hold: as many as the work's share has room for
// beside the threads' scratch, each counted with the room its lists may
// take as they grow (twice what they hold, and the copy made while they
// grow) and its batch slots.
std::size_t roomformoves(const Tables& t, std::size_t packedbytes)
{
    const std::size_t scratch = movescratch(t);
    const std::size_t free = t.workbytes > scratch ? t.workbytes - scratch : 0;
    return free / (3 * (sizeof(Found) + packedbytes) + 4 * sizeof(std::uint64_t));
}

// Expands the positions from w.next on, as far as a batch takes them.
void expandbatch(Tables& t, Crew& crew, Walk& w)
{
    const auto threads = static_cast<std::int64_t>(t.active);
    const std::int64_t waiting = t.seen.count - w.next;
    Batch b;
    b.first = w.next;
    // Chunks small enough that every thread takes many, and where positions
    // take long (many pushes each, as in a roomy level), of one position,
    // so that no thread is left with a long chunk at the batch's end.
    const std::int64_t bywork = t.pushesperposition > 0 ? chunkpushes / t.pushesperposition : chunkpositions;
    b.chunksize = std::clamp<std::int64_t>(std::min(waiting / (threads * 64), bywork), 1, chunkpositions);
    const std::int64_t chunks = std::min((waiting + b.chunksize - 1) / b.chunksize, threads * chunksperthread);
    b.chunkcount = static_cast<std::size_t>(chunks);
    const std::int64_t last = std::min(t.seen.count, b.first + chunks * b.chunksize);
    b.cut = last;
    b.failed = std::numeric_limits<std::int64_t>::max();
    // Near a limit a batch takes no more moves than half the positions
    // that could still be new, so that little is expanded past the limit.
    const auto room = static_cast<std::size_t>(std::max<std::int64_t>(t.maxpositions - t.seen.count, 0));
    const std::size_t used = seenmemory(t.seen);
    const std::size_t roomymemory = used < t.seenlimit ? (t.seenlimit - used) / t.seen.stride : 0;
    b.packedbytes = t.codec.packedbytes;
    b.maxfound = std::min({foundperthread * static_cast<std::size_t>(threads), room / 2 + 1, roomymemory / 2 + 1,
                           roomformoves(t, b.packedbytes) + 1});
    if (t.chunks.size() < b.chunkcount) t.chunks.resize(b.chunkcount);
    for (std::size_t k = 0; k < b.chunkcount; ++k) {
        t.chunks[k].begin = b.first + static_cast<std::int64_t>(k) * b.chunksize;
        t.chunks[k].end = std::min(last, t.chunks[k].begin + b.chunksize);
    }
    std::int64_t pushes = 0;
    for (const auto& h : t.hands) pushes -= h->moves.pushes;
    crew.run([&](int member) {
        if (static_cast<std::size_t>(member) < t.active) expandchunks(t, b, static_cast<std::size_t>(member));
    });
    for (const auto& h : t.hands) pushes += h->moves.pushes;
    const std::int64_t expanded = std::max<std::int64_t>(b.cut.load() - b.first, 1);
    t.pushesperposition = std::max<std::int64_t>(pushes / expanded, 1);

    std::size_t slots = 1024;
    while (slots < 2 * b.foundcount.load()) slots *= 2;
    if (t.batchslots.size() < slots) {
        t.batchslots.assign(slots, 0);
        t.round = 0;
    }
    if (++t.round == (std::uint64_t{1} << 16)) {
        std::fill(t.batchslots.begin(), t.batchslots.end(), 0);
        t.round = 1;
    }
    b.slotmask = slots - 1;
    b.next = 0;
    crew.run([&](int) { markearliest(t, b); });
    b.next = 0;
    crew.run([&](int) { findearliest(t, b); });

    growseen(t.seen, numberpositions(t, b, w), t.share);
    b.next = 0;
    crew.run([&](int) { writepositions(t, b); });

    // The position the crew could not expand is taken by one thread,
    // learning what its boards need.
    if (!w.ended && w.next == b.failed.load()) takeagain(t, b, w);
    fitwork(t);
}

}  // namespace

namespace {

// The scratch of the move enumeration grows by doubling, on every thread;
// the general allocator would keep what each doubling lets go of in that
// thread's arena, and raise the size from which it maps memory of its own
// as large blocks are freed. With a fixed threshold, every large block is
// given back to the system when it is freed.
void givebacklargeblocks()
{
#if defined(__GLIBC__)
    static const bool once = [] { return ::mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1; }();
    (void)once;
#endif
}

// Where the table would pass its share of the memory, the search goes on
// with its positions on disk, from the position whose moves the bound cut
// short; the table and the batches' room are let go of first.
SearchResult goondisk(Tables& t, Crew& crew, const SearchOptions& options)
{
    t.disk = std::make_unique<DiskSearch>(*options.disk, options, t.start, t.codec);
    t.disk->takeseen(t.seen, t.codec, t.expanded - 1);
    clearseen(t.seen, t.codec.packedbytes, t.widths);
    PageVector<std::uint64_t>().swap(t.batchslots);
    for (std::size_t m = 0; m < t.hands.size(); ++m) freshhand(t, m);
    SearchResult r = t.disk->run(crew, t.moves);
    // A failed disk keeps nothing there.
    if (r.outcome == SearchOutcome::failed) t.disk.reset();
    r.bitspercell = t.codec.bits;
    return r;
}

}  // namespace

SearchResult solve(Solver& s, const SearchOptions& options)
{
    givebacklargeblocks();
    Tables& t = *s.tables;
    SearchResult result;
    t.widths = options.widths;
    startsearch(t);
    t.maxpositions = std::clamp<std::int64_t>(options.maxpositions, 1, seencapacity);
    t.maxmemory = options.maxmemory;
    t.seenlimit = options.maxmemory - workshare(options.maxmemory);
    t.workbytes = workshare(options.maxmemory) + workallowance;
    packlearning(t);
    addseen(t.seen, t.packed.data(), nopos);

    Crew crew(std::clamp(options.threads, 1, maxthreads));
    while (t.hands.size() < static_cast<std::size_t>(crew.size())) t.hands.push_back(std::make_unique<Hand>());
    // Walls and gate groups are as the start has them; a position's board
    // writes only the other cells.
    for (const auto& h : t.hands) *h->work = t.start;
    t.members = static_cast<std::size_t>(crew.size());
    t.active = t.members;
    t.share = {};
    if (crew.size() > 1)
        t.share = [&crew](std::int64_t count, const std::function<void(std::int64_t, std::int64_t)>& job) {
            const std::int64_t part = std::max<std::int64_t>(count / (crew.size() * 8), 1);
            std::atomic<std::int64_t> next{0};
            crew.run([&](int) {
                for (std::int64_t first; (first = next.fetch_add(part)) < count;) job(first, std::min(count, first + part));
            });
        };
    Walk w;
    while (!w.ended && w.next < t.seen.count) {
        if (crew.size() == 1)
            expandone(t, w);
        else
            expandbatch(t, crew, w);
        // After every position or batch: where one position takes long (a
        // roomy level), the figures still move; the caller shows them as
        // often as it likes.
        if (options.progress) {
            const std::size_t seen = seenmemory(t.seen);
            options.progress({t.seen.count, w.depth, t.moves.pushes, seen + movescratch(t) + batchesroom(t), seen, 0});
        }
    }
    for (const auto& h : t.hands) {
        t.moves.pushes += h->moves.pushes;
        h->moves.pushes = 0;
    }
    if (t.limit == LimitKind::memory && options.disk != nullptr) {
        t.share = {};
        return goondisk(t, crew, options);
    }
    if (w.won) {
        result.outcome = SearchOutcome::solved;
        result.moves = solutionpath(t, t.expanded - 1);
    } else if (t.limit != LimitKind::none) {
        result.outcome = SearchOutcome::limit;
    }
    t.share = {};  // it refers to the crew, which ends here
    result.limit = t.limit;
    result.positions = t.seen.count;
    result.expanded = t.expanded;
    result.depth = w.depth;
    result.pushes = t.moves.pushes;
    result.bitspercell = t.codec.bits;
    result.seenbytes = seenmemory(t.seen);
    return result;
}

StoreReport storeexplored(Solver& s, PosStore& store, Walks& walks, std::int64_t expandedpositions)
{
    Tables& t = *s.tables;
    if (t.disk) return t.disk->storeexplored(store, walks, t.moves, expandedpositions);
    StoreReport report;
    std::vector<std::int32_t> queue{0};
    std::vector<std::uint8_t> queued(slotcount, 0);
    queued[0] = 1;
    for (std::size_t q = 0; q < queue.size(); ++q) {
        const std::int32_t n = queue[q];
        if (recbyte(store, n, wonoffset) == 1) continue;
        loadboard(store, t.work, n);
        if (!packlookup(t)) continue;
        std::int64_t index = findseen(t.seen, t.packed.data());
        if (index < 0 || index >= expandedpositions) continue;
        generatemoves(t, index == 0, [&](const FoundMove& f, const Board&) {
            if (!packlookup(t) || findseen(t.seen, t.packed.data()) < 0) return Flow::go;
            recordexplored(store, walks, t.work, n, f, report, queue, queued);
            return Flow::go;
        });
    }
    return report;
}

}  // namespace tess
