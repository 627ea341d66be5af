// The crew's work kept within its share of the memory bound (workshare):
// what the threads' scratch of the move enumeration and the batches' moves
// hold, how many moves the next batch may take beside them, and what is
// given back where they hold too much.
#include "solver/searchtables.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tess {

std::size_t workshare(std::size_t maxmemory)
{
    constexpr std::size_t mebibyte = std::size_t{1} << 20;
    return maxmemory / 4 / mebibyte * mebibyte;
}

namespace {

// Bytes a hand's moves of a batch hold.
std::size_t batchroom(const Hand& h) { return roombytes(h.found) + roombytes(h.boards) + roombytes(h.rawcells); }

std::size_t numberingroom(const Numbering& n)
{
    return roombytes(n.rawboards) + roombytes(n.rawparents) + roombytes(n.rawindices) + roombytes(n.rawslots);
}

// What a member of the crew holds besides its scratch: the part of its
// stack it reaches and its allocator's own room.
constexpr std::size_t memberbytes = std::size_t{128} << 10;

}  // namespace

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

void givebacklargeblocks()
{
#if defined(__GLIBC__)
    static const bool once = [] { return ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(smallroom)) == 1; }();
    (void)once;
#endif
}

}  // namespace tess
