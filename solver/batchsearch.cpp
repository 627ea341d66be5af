// The search in memory on several threads. The positions still to expand
// are taken in batches, and a batch in three steps. First the threads
// expand its positions at once, chunk by chunk, each keeping the moves
// whose boards the table does not hold yet (and the winning move). Then,
// among the moves of the batch to one board, the earliest in the order one
// thread would make them (the order of the positions, then of their moves)
// is found. Last, one thread walks the batch's moves in that order as one
// thread would have met them, numbering the new positions and stopping
// where one thread stops (a win, a limit), and the threads write the new
// positions into the table. A move whose board the table cannot pack yet
// (a cell value or a number of changes never met) keeps the cells it
// changed; the walk packs it, learning, as one thread would at that move,
// and where that has the table packed again wider, the positions numbered
// before it are written into the table first and the batch's later boards
// are packed again as they are written. A move that passes too many boards
// ends the batch before its position, which one thread then expands alone.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <limits>

#include "solver/searchtables.hpp"
#include "solver/slotref.hpp"

namespace tess {

namespace {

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

// The moves of the hand from `pending` on are still to be looked up in the
// table, a few at a time: each one's first slot is asked for as it is
// found, so that their lookups wait for the memory together rather than
// one after the other. Those whose boards the table holds are then
// dropped, but for a win.
void dropknown(const Tables& t, const Batch& b, Hand& h, std::size_t& pending)
{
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
}

// A board that does not pack is in no table: the walk packs it from the
// cells that differ from those of position p, which the hand keeps.
// `basefor` is the position whose kept cells h.base holds.
void keepraw(const Tables& t, Hand& h, std::int64_t p, std::int64_t& basefor)
{
    if (basefor != p) {
        unpackboard(t.codec, seenboard(t.seen, p), *h.base);
        basefor = p;
    }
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

// Each position of the chunk's moves to boards the table does not hold,
// up to its first winning move, into the hand. A position one of whose
// moves passes too many boards ends the batch before it.
void expandchunk(Tables& t, Batch& b, Hand& h, Chunk& c)
{
    std::int64_t basefor = -1;
    std::size_t pending = c.first;  // the first move not looked up yet (dropknown)
    for (std::int64_t p = c.begin; p < c.end && p < b.cut.load(); ++p) {
        // A won position of a whole search has no moves.
        if (t.whole && t.wins.has(p)) continue;
        unpackboard(t.codec, seenboard(t.seen, p), *h.work);
        const auto position = static_cast<std::uint32_t>(p - b.first);
        MovesEnd e = eachmove(h.moves, *h.work, p == 0, [&](const FoundMove& f, const Board&) {
            // A position after one that failed is of no use any more.
            if (p > b.cut.load(std::memory_order_relaxed)) return Flow::stop;
            Found n;
            n.position = position;
            n.won = f.won;
            if (h.found.size() - pending >= lookahead) dropknown(t, b, h, pending);
            if (packboard(t.codec, *h.work, h.packed.data(), false) == PackResult::packed) {
                n.hash = seenhash(t.seen, h.packed.data());
                prefetchseen(t.seen, n.hash);
            } else {
                n.raw = true;
                keepraw(t, h, p, basefor);
            }
            h.found.push_back(n);
            h.boards.insert(h.boards.end(), h.packed.begin(), h.packed.end());
            return f.won && !t.whole ? Flow::stop : Flow::go;
        });
        dropknown(t, b, h, pending);
        if (e == MovesEnd::toomany) {
            c.plain = true;
            lower(b.cut, p);
            lower(b.failed, p);
            break;
        }
    }
}

// The crew expands the chunks, each member into its own hand. Once the
// batch holds more moves than it has room for, the chunks not yet begun
// are left for the next batch.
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
        expandchunk(t, b, h, c);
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
Flow takeraw(Tables& t, Crew& crew, Batch& b, Numbering& n, Frontier& w, std::int64_t p, std::size_t chunk,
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
    return takewin(t, w, won);
}

// Walks the batch's moves in the order one thread makes them: numbers the
// new positions and stops as one thread stops, at a win or a limit; then
// writes the new positions into the table.
void numberpositions(Tables& t, Crew& crew, Batch& b, Frontier& w)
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
                if (takewin(t, w, f.won) == Flow::stop) break;
            }
            w.ended = w.won || t.limit != LimitKind::none;
            w.next = p + 1;
            t.expanded = p + 1;
        }
    }
    writenumbered(t, crew, b, n, b.chunkcount);
}

// Lays out the batch of the positions from w.next on: its chunks, and the
// most moves it holds.
void planbatch(Tables& t, const Frontier& w, Batch& b)
{
    const auto threads = static_cast<std::int64_t>(t.active);
    const std::int64_t waiting = t.seen.count - w.next;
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
}

// The batch's own slots, as many as its moves need and empty for its
// round.
void readyslots(Tables& t, Batch& b)
{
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
}

}  // namespace

void expandbatch(Tables& t, Crew& crew, Frontier& w)
{
    Batch b;
    planbatch(t, w, b);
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

    readyslots(t, b);
    runonmoves(t, crew, b, 0, b.chunkcount, [&](int) { markearliest(t, b); });
    runonmoves(t, crew, b, 0, b.chunkcount, [&](int) { findearliest(t, b); });

    numberpositions(t, crew, b, w);

    // The position with a move past the bound is taken by one thread, as
    // the plain search takes it.
    if (!w.ended && w.next == b.failed.load()) expandone(t, w);
    fitwork(t);
}

}  // namespace tess
