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
// into the table. A move whose board the table cannot pack yet (a cell
// value or a number of changes never met) keeps the cells it changed; the
// walk packs it, learning, as one thread would at that move, and where
// that has the table packed again wider, the positions numbered before it
// are written into the table first and the batch's later boards are packed
// again as they are written. A move that passes too many boards ends the
// batch before its position, which one thread then expands alone.
#include "solver/search.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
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
    std::uint64_t hash = 0;       // its packed board's, as the table files it (seenhash)
    std::int64_t index = -1;      // the new position it makes, or -1
    std::uint32_t position = 0;   // the position it was made from, from the batch's first
    bool won = false;
    bool old = false;             // its board was in the table before the batch
    bool first = false;           // the earliest move of the batch to its board
    bool raw = false;             // its board did not pack as the table stood: its changed cells are kept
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
    bool plain = false;        // a position of it has a move past the bound: expanded again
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

// The numbering walk of a batch, and the raw moves it has made new
// positions of since it last wrote the numbered positions into the table,
// packed as the table now stands, with their own small table to find a
// board among them again.
struct Numbering {
    std::int64_t count = 0;    // the positions, the new ones numbered so far included
    std::int64_t written = 0;  // the positions the table holds
    PackedLayout layout;       // the layout that the batch's boards were packed in
    bool relaid = false;       // the table has been packed again in another since
    std::int64_t within = 0;   // the most positions the table's share of the memory holds (seencountwithin)
    std::size_t firstchunk = 0;  // the chunk of the first numbered move not written yet
    PageVector<std::uint8_t> rawboards;
    PageVector<std::int64_t> rawparents;
    PageVector<std::int64_t> rawindices;
    PageVector<std::uint32_t> rawslots;  // a raw board's number among them + 1, 0 empty
};

std::size_t numberingroom(const Numbering& n)
{
    return roombytes(n.rawboards) + roombytes(n.rawparents) + roombytes(n.rawindices) + roombytes(n.rawslots);
}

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
    std::int64_t within = 0;                   // the most positions they hold, as the table is laid out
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
    Numbering numbering;
    std::vector<cellword> base;  // a raw move's changed cells as its position has them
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
        t.within = seencountwithin(t.seen, t.seenlimit);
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

// A move to a board no position holds yet, with `count` positions before
// it: number() makes it position `count`, unless the bound on positions is
// reached, where the search ends (a win is still found on the last step: it
// needs no room); where the positions pass the `within` that the memory
// holds, the search ends at the limit.
template <class Number>
Flow takenew(Tables& t, Walk& w, std::int64_t count, std::int64_t within, bool won, Number number)
{
    if (count >= t.maxpositions) {
        if (won)
            w.won = true;
        else
            t.limit = LimitKind::positions;
        return Flow::stop;
    }
    number();
    if (count + 1 > within) {
        t.limit = LimitKind::memory;
        return Flow::stop;
    }
    return Flow::go;
}

// The won flag belongs to the move: a win ends the search even where
// another move reached the same board without winning.
Flow takewin(Walk& w, bool won)
{
    if (!won) return Flow::go;
    w.won = true;
    return Flow::stop;
}

// One move of position `parent`, its board on t.work, as the plain search
// takes it: the board learnt and added where it is new, the search ended
// at a win or a limit.
Flow takemove(Tables& t, Walk& w, std::int64_t parent, bool won)
{
    if (!packlearning(t)) return Flow::go;
    if (findseen(t.seen, t.packed.data()) < 0 &&
        takenew(t, w, t.seen.count, t.within, won,
                [&] { addseen(t.seen, t.packed.data(), static_cast<std::uint64_t>(parent)); }) == Flow::stop)
        return Flow::stop;
    return takewin(w, won);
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

// The moves whose lookups in the table wait for the memory together.
constexpr std::size_t lookahead = 16;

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
    std::size_t chunkend = 0;  // the chunks that a job over the batch's moves goes through: b.next on to here
    std::size_t maxfound = 0;
    std::size_t packedbytes = 0;
    std::size_t slotmask = 0;
    // Each on a cache line of its own, and none beside what the threads
    // only read: the cut is read at every move, the others change at every
    // chunk, and a line that one thread writes is fetched anew by every
    // other that reads it.
    alignas(64) std::atomic<std::int64_t> cut;     // positions from here on are left for later
    alignas(64) std::atomic<std::int64_t> failed;  // a position the crew could not expand, or past the batch
    alignas(64) std::atomic<std::size_t> next{0};  // the next chunk to take
    alignas(64) std::atomic<std::size_t> foundcount{0};
    char rest[64 - sizeof(std::atomic<std::size_t>)] = {};  // the rest of foundcount's line
};

// The crew expands the chunks: each position's moves to boards the table
// does not hold, up to its first winning move. A position one of whose
// moves passes too many boards ends the batch before it. Once the batch
// holds more moves than it has room for, the chunks not yet begun are left
// for the next batch.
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
        std::int64_t basefor = -1;  // the position whose kept cells h.base holds
        // The moves from `pending` on are still to be looked up in the
        // table, a few at a time: each one's first slot is asked for as it
        // is found, so that their lookups wait for the memory together
        // rather than one after the other. Those whose boards the table
        // holds are then dropped, but for a win.
        std::size_t pending = c.first;
        auto lookup = [&] {
            std::uint8_t* boards = h.boards.data();
            std::size_t kept = pending;
            for (std::size_t j = pending; j < h.found.size(); ++j) {
                Found& n = h.found[j];
                if (!n.raw) n.old = findseen(t.seen, boards + j * b.packedbytes, n.hash) >= 0;
                if (n.old && !n.won) continue;
                if (kept != j) {
                    h.found[kept] = n;
                    std::memcpy(boards + kept * b.packedbytes, boards + j * b.packedbytes, b.packedbytes);
                }
                ++kept;
            }
            h.found.resize(kept);
            h.boards.resize(kept * b.packedbytes);
            pending = kept;
        };
        for (std::int64_t p = c.begin; p < c.end && p < b.cut.load(); ++p) {
            unpackboard(t.codec, seenboard(t.seen, p), *h.work);
            const auto position = static_cast<std::uint32_t>(p - b.first);
            MovesEnd e = eachmove(h.moves, *h.work, p == 0, [&](const FoundMove& f, const Board&) {
                // A position after one that failed is of no use any more.
                if (p > b.cut.load(std::memory_order_relaxed)) return Flow::stop;
                Found n;
                n.position = position;
                n.won = f.won;
                if (h.found.size() - pending >= lookahead) lookup();
                if (packboard(t.codec, *h.work, h.packed.data(), false) == PackResult::packed) {
                    n.hash = seenhash(t.seen, h.packed.data());
                    prefetchseen(t.seen, n.hash);
                } else {
                    // A board that does not pack is in no table: the walk
                    // packs it from the cells that differ from the position's.
                    if (basefor != p) {
                        unpackboard(t.codec, seenboard(t.seen, p), *h.base);
                        basefor = p;
                    }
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
            lookup();
            if (e == MovesEnd::toomany) {
                c.plain = true;
                lower(b.cut, p);
                lower(b.failed, p);
                break;
            }
        }
        // A raw move's changes count as the moves whose room they take.
        c.count = h.found.size() - c.first;
        b.foundcount.fetch_add(c.count + (h.rawcells.size() - c.rawfirst) / 8);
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
        if (k >= b.chunkend) return;
        const Chunk& c = t.chunks[k];
        Found* found = foundsof(t, c);
        const std::uint8_t* boards = boardsof(t, b, c);
        for (std::size_t j = 0; j < c.count; ++j) f(found[j], boards + j * b.packedbytes, c, k, j);
    }
}

// A move to a board that the table did not hold and that packed as it
// stood, from a position before the batch's cut.
bool newboard(const Batch& b, const Found& f) { return !f.old && !f.raw && b.first + f.position < b.cut.load(); }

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

// A job over the moves of the chunks [first, end): of the crew, or of the
// calling thread alone where they are too few to be worth the crew's
// gathering, which on a busy machine waits for the slowest thread.
constexpr std::size_t sharedmoves = 2048;

template <class F>
void runonmoves(Tables& t, Crew& crew, Batch& b, std::size_t first, std::size_t end, F job)
{
    b.next = first;
    b.chunkend = end;
    std::size_t moves = 0;
    for (std::size_t k = first; k < end && moves < sharedmoves; ++k) moves += t.chunks[k].count;
    if (moves < sharedmoves)
        job(0);
    else
        crew.run(job);
}

// Writes the positions numbered since the last time, [n.written, n.count),
// into the table: the batch's own moves, packed again where the table has
// been since they were packed, and the raw moves' boards. Their moves lie
// in the chunks from n.firstchunk up to `chunk`.
void writenumbered(Tables& t, Crew& crew, Batch& b, Numbering& n, std::size_t chunk)
{
    if (n.count == n.written) return;
    growseen(t.seen, n.count, t.share);
    const std::int64_t from = n.written;
    const std::int64_t to = n.count;
    runonmoves(t, crew, b, n.firstchunk, std::min(chunk + 1, b.chunkcount), [&](int) {
        // Each position is written a few positions after its slot was asked
        // for, so that the slots' memory is waited for together; a board
        // packed again waits among them in a copy of its own.
        const std::size_t bytes = t.codec.packedbytes;
        struct Waiting {
            std::int64_t index;
            std::uint64_t parent;
            std::uint64_t hash;
            const std::uint8_t* board;
        };
        std::array<Waiting, lookahead> waiting;
        std::vector<std::uint8_t> repacked(n.relaid ? lookahead * bytes : 0);
        std::size_t asked = 0;
        auto put = [&](const Waiting& x) { putseen(t.seen, x.index, x.board, x.parent, x.hash); };
        eachfound(t, b, [&](const Found& f, const std::uint8_t* board, const Chunk&, std::size_t, std::size_t) {
            if (f.raw || f.index < from || f.index >= to) return;
            Waiting& x = waiting[asked % lookahead];
            if (asked >= lookahead) put(x);
            x = {f.index, static_cast<std::uint64_t>(b.first + f.position), f.hash, board};
            if (n.relaid) {
                std::uint8_t* copy = repacked.data() + (asked % lookahead) * bytes;
                repackboard(t.codec, n.layout, board, copy);
                x.board = copy;
                x.hash = seenhash(t.seen, copy);
            }
            prefetchseen(t.seen, x.hash);
            ++asked;
        });
        for (std::size_t k = asked > lookahead ? asked - lookahead : 0; k < asked; ++k) put(waiting[k % lookahead]);
    });
    for (std::size_t k = 0; k < n.rawindices.size(); ++k)
        putseen(t.seen, n.rawindices[k], n.rawboards.data() + k * t.codec.packedbytes,
                static_cast<std::uint64_t>(n.rawparents[k]));
    n.rawboards.clear();
    n.rawparents.clear();
    n.rawindices.clear();
    std::fill(n.rawslots.begin(), n.rawslots.end(), 0);
    n.written = to;
    n.firstchunk = chunk;
}

// Whether the raw moves numbered since the last write hold the packed
// board t.packed; where not, the slot to give it.
bool findraw(const Tables& t, const Numbering& n, std::uint64_t hash, std::size_t& slot)
{
    const std::size_t bytes = t.codec.packedbytes;
    const std::size_t mask = n.rawslots.size() - 1;
    for (slot = static_cast<std::size_t>(hash) & mask; n.rawslots[slot] != 0; slot = (slot + 1) & mask)
        if (std::memcmp(n.rawboards.data() + (n.rawslots[slot] - 1) * bytes, t.packed.data(), bytes) == 0) return true;
    return false;
}

void addraw(Tables& t, Numbering& n, std::size_t slot, std::int64_t index, std::int64_t parent)
{
    n.rawslots[slot] = static_cast<std::uint32_t>(n.rawindices.size() + 1);
    n.rawboards.insert(n.rawboards.end(), t.packed.begin(), t.packed.end());
    n.rawparents.push_back(parent);
    n.rawindices.push_back(index);
    if (2 * n.rawindices.size() <= n.rawslots.size()) return;
    // Twice the slots, the boards placed again.
    PageVector<std::uint32_t>(2 * n.rawslots.size(), 0).swap(n.rawslots);
    const std::size_t bytes = t.codec.packedbytes;
    const std::size_t mask = n.rawslots.size() - 1;
    for (std::size_t k = 0; k < n.rawindices.size(); ++k) {
        std::size_t i = static_cast<std::size_t>(hashbytes(n.rawboards.data() + k * bytes, bytes)) & mask;
        while (n.rawslots[i] != 0) i = (i + 1) & mask;
        n.rawslots[i] = static_cast<std::uint32_t>(k + 1);
    }
}

// A raw move of position p, whose kept cells t.work holds, taken as the
// plain search takes a move (takemove): its board packed, learning, where
// the table is packed again wider after the positions numbered so far are
// written into it; then numbered where it is new, or the search ended at a
// win or a limit. `changes` are the move's: their count, then each cell's
// number and value; t.work holds the position's cells again afterwards.
Flow takeraw(Tables& t, Crew& crew, Batch& b, Numbering& n, Walk& w, std::int64_t p, std::size_t chunk,
             const cellword* changes, bool won)
{
    const std::size_t changed = changes[0];
    // t.base holds the position's values of the changed cells meanwhile.
    for (std::size_t e = 0; e < changed; ++e) {
        const Place q = t.codec.cells[changes[1 + 2 * e]];
        t.base[e] = changes[2 + 2 * e];
        std::swap(t.work.board[q.x][q.y], t.base[e]);
    }
    auto restore = [&] {
        for (std::size_t e = 0; e < changed; ++e) {
            const Place q = t.codec.cells[changes[1 + 2 * e]];
            std::swap(t.work.board[q.x][q.y], t.base[e]);
        }
    };
    for (;;) {
        t.packed.resize(t.codec.packedbytes);
        const PackResult r = packboard(t.codec, t.work, t.packed.data(), true);
        if (r == PackResult::packed) break;
        if (r == PackResult::unknown) {
            restore();
            return Flow::go;
        }
        writenumbered(t, crew, b, n, chunk);
        widenseen(t.seen, t.codec, t.share);
        n.relaid = true;
        n.within = seencountwithin(t.seen, t.seenlimit);
    }
    restore();
    std::size_t slot = 0;
    if (n.rawslots.empty()) PageVector<std::uint32_t>(64, 0).swap(n.rawslots);
    const std::uint64_t hash = seenhash(t.seen, t.packed.data());
    if (findseen(t.seen, t.packed.data(), hash) < 0 && !findraw(t, n, hash, slot) &&
        takenew(t, w, n.count, n.within, won, [&] { addraw(t, n, slot, n.count++, p); }) == Flow::stop)
        return Flow::stop;
    return takewin(w, won);
}

// Walks the batch's moves in the order one thread makes them: numbers the
// new positions and stops as one thread stops, at a win or a limit; then
// writes the new positions into the table.
void numberpositions(Tables& t, Crew& crew, Batch& b, Walk& w)
{
    Numbering& n = t.numbering;
    n.count = t.seen.count;
    n.written = t.seen.count;
    n.layout = packedlayout(t.codec);
    n.relaid = false;
    n.within = seencountwithin(t.seen, t.seenlimit);
    n.firstchunk = 0;
    const std::int64_t cut = b.cut.load();
    std::int64_t boardof = -1;  // the position whose kept cells t.work holds
    for (std::size_t k = 0; k < b.chunkcount && !w.ended; ++k) {
        const Chunk& c = t.chunks[k];
        Found* found = foundsof(t, c);
        const cellword* raw = t.hands[c.hand]->rawcells.data() + c.rawfirst;
        std::size_t j = 0;
        for (std::int64_t p = c.begin; p < c.end && p < cut && !w.ended; ++p) {
            if (p == w.depthend) {
                ++w.depth;
                w.depthend = n.count;
            }
            for (; j < c.count && b.first + found[j].position == p; ++j) {
                Found& f = found[j];
                if (f.raw) {
                    const cellword* changes = raw;
                    raw += 1 + 2 * std::size_t{changes[0]};
                    if (boardof != p) {
                        unpackboard(t.codec, seenboard(t.seen, p), t.work);
                        boardof = p;
                    }
                    if (t.base.size() < changes[0]) t.base.resize(changes[0]);
                    if (takeraw(t, crew, b, n, w, p, k, changes, f.won) == Flow::stop) break;
                    continue;
                }
                if (!f.old && f.first &&
                    takenew(t, w, n.count, n.within, f.won, [&] { f.index = n.count++; }) == Flow::stop)
                    break;
                if (takewin(w, f.won) == Flow::stop) break;
            }
            w.ended = w.won || t.limit != LimitKind::none;
            w.next = p + 1;
            t.expanded = p + 1;
        }
    }
    writenumbered(t, crew, b, n, b.chunkcount);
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

// The room of the batches: each hand's moves, the batch's own slots and
// the raw moves' boards of the numbering walk.
std::size_t batchesroom(const Tables& t)
{
    std::size_t bytes = roombytes(t.batchslots) + numberingroom(t.numbering);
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
        t.numbering = {};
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
    // Near a limit a batch takes no more moves than the positions that
    // could still be new (as many as the bound on positions leaves, half
    // as many as the entries that the memory still holds, which its slots
    // share), so that little is expanded past the limit, and yet the last
    // positions take few batches, each of which waits for its slowest
    // thread at the end.
    const auto room = static_cast<std::size_t>(std::max<std::int64_t>(t.maxpositions - t.seen.count, 0));
    const std::size_t used = seenmemory(t.seen);
    const std::size_t roomymemory = used < t.seenlimit ? (t.seenlimit - used) / t.seen.stride : 0;
    b.packedbytes = t.codec.packedbytes;
    b.maxfound = std::min({foundperthread * static_cast<std::size_t>(threads), room + 1, roomymemory / 2 + 1,
                           roomformoves(t, b.packedbytes) + 1});
    if (t.chunks.size() < b.chunkcount) t.chunks.resize(b.chunkcount);
    for (std::size_t k = 0; k < b.chunkcount; ++k) {
        t.chunks[k].begin = b.first + static_cast<std::int64_t>(k) * b.chunksize;
        t.chunks[k].end = std::min(last, t.chunks[k].begin + b.chunksize);
    }
    std::int64_t pushes = 0;
    for (const auto& h : t.hands) pushes -= h->moves.pushes;
    // A batch of one chunk (the first positions, one or a few) is the
    // calling thread's alone.
    auto expand = [&](int member) {
        if (static_cast<std::size_t>(member) < t.active) expandchunks(t, b, static_cast<std::size_t>(member));
    };
    if (b.chunkcount == 1)
        expand(0);
    else
        crew.run(expand);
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
    runonmoves(t, crew, b, 0, b.chunkcount, [&](int) { markearliest(t, b); });
    runonmoves(t, crew, b, 0, b.chunkcount, [&](int) { findearliest(t, b); });

    numberpositions(t, crew, b, w);

    // The position with a move past the bound is taken by one thread, as
    // the plain search takes it.
    if (!w.ended && w.next == b.failed.load()) expandone(t, w);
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
    static const bool once = [] { return ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(smallroom)) == 1; }();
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
    t.within = seencountwithin(t.seen, t.seenlimit);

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
