// What the search in memory works with, shared by its three parts: the
// plain search on one thread (search.cpp), the batches of positions that a
// crew of threads expands (batchsearch.cpp), and the crew's work kept
// within its share of the memory (workroom.cpp). Only the solver's own
// files include it.
#ifndef TESS_SOLVER_SEARCHTABLES_HPP
#define TESS_SOLVER_SEARCHTABLES_HPP

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "rules/board.hpp"
#include "rules/movesearch.hpp"
#include "solver/boardcodec.hpp"
#include "solver/crew.hpp"
#include "solver/pages.hpp"
#include "solver/search.hpp"
#include "solver/seentable.hpp"
#include "solver/wonbits.hpp"

namespace tess {

class DiskSearch;

// A move of a batch: its board was not in the table when the batch began,
// or the move wins.
struct Found {
    std::uint64_t hash = 0;      // its packed board's, as the table files it (seenhash)
    std::int64_t index = -1;     // the new position it makes, or -1
    std::uint32_t position = 0;  // the position it was made from, from the batch's first
    bool won = false;
    bool old = false;    // its board was in the table before the batch
    bool first = false;  // the earliest move of the batch to its board
    bool raw = false;    // its board did not pack as the table stood: its changed cells are kept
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

// The numbering walk of a batch, and the raw moves it has made new
// positions of since it last wrote the numbered positions into the table,
// packed as the table now stands, with their own small table to find a
// board among them again.
struct Numbering {
    std::int64_t count = 0;      // the positions, the new ones numbered so far included
    std::int64_t written = 0;    // the positions the table holds
    PackedLayout layout;         // the layout that the batch's boards were packed in
    bool relaid = false;         // the table has been packed again in another since
    std::int64_t within = 0;     // the most positions the table's share of the memory holds (seencountwithin)
    std::size_t firstchunk = 0;  // the chunk of the first numbered move not written yet
    PageVector<std::uint8_t> rawboards;
    PageVector<std::int64_t> rawparents;
    PageVector<std::int64_t> rawindices;
    PageVector<std::uint32_t> rawslots;  // a raw board's number among them + 1, 0 empty
};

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
    std::vector<cellword> base;          // a raw move's changed cells as its position has them
    std::int64_t pushesperposition = 0;  // in the last batch; 0 before the first
    ShareOut share;                      // shares the table's own work out among the crew; empty for one thread
    std::unique_ptr<DiskSearch> disk;    // the positions of a search that went on disk
    bool whole = false;                  // every reachable position (SearchOptions::whole)
    WonBits wins;                        // of a whole search: the won positions, not expanded
};

using Tables = Solver::Tables;

// Where the search stands between positions: the depth being expanded and
// the next position of it.
struct Frontier {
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
Flow takenew(Tables& t, Frontier& w, std::int64_t count, std::int64_t within, bool won, Number number)
{
    if (count >= t.maxpositions) {
        if (won && !t.whole)
            w.won = true;
        else
            t.limit = LimitKind::positions;
        return Flow::stop;
    }
    number();
    if (won && t.whole) t.wins.mark(count);
    if (count + 1 > within) {
        t.limit = LimitKind::memory;
        return Flow::stop;
    }
    return Flow::go;
}

// The won flag belongs to the move: a win ends the search even where
// another move reached the same board without winning. A whole search goes
// on past every win.
inline Flow takewin(const Tables& t, Frontier& w, bool won)
{
    if (!won || t.whole) return Flow::go;
    w.won = true;
    return Flow::stop;
}

// Expands one position on the calling thread, the boards learnt as they
// come: the search in its plain form, and what a batch is measured by.
void expandone(Tables& t, Frontier& w);

// Expands the positions from w.next on, as far as a batch takes them, on
// the crew; then fits the crew's work into its share again (fitwork).
void expandbatch(Tables& t, Crew& crew, Frontier& w);

// The bytes of every thread's scratch of the move enumeration.
std::size_t movescratch(const Tables& t);

// The room of the batches: each hand's moves, the batch's own slots and
// the raw moves' boards of the numbering walk.
std::size_t batchesroom(const Tables& t);

// The moves a batch of boards of `packedbytes` bytes may hold.
std::size_t roomformoves(const Tables& t, std::size_t packedbytes);

// A hand made anew, holding nothing; the pushes it counted stay counted.
void freshhand(Tables& t, std::size_t m);

// After a batch, the crew's work is kept within its share of the memory.
void fitwork(Tables& t);

// The scratch of the move enumeration grows by doubling, on every thread;
// the general allocator would keep what each doubling lets go of in that
// thread's arena, and raise the size from which it maps memory of its own
// as large blocks are freed. With a fixed threshold, every large block is
// given back to the system when it is freed.
void givebacklargeblocks();

}  // namespace tess

#endif
