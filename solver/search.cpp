// The breadth-first search in memory, in its plain form on one thread. The
// moves of each position come from the rules' move enumeration; the search
// keeps every distinct board it meets in its seen table, with the index of
// the position it was first reached from. With more than one thread the
// positions are taken in batches (batchsearch.cpp); where the table would
// pass its memory, the search goes on on disk (disksearch.cpp).
#include "solver/search.hpp"

#include <algorithm>
#include <atomic>

#include "solver/disksearch.hpp"
#include "solver/explored.hpp"
#include "solver/searchtables.hpp"

namespace tess {

Solver::Solver() : tables(std::make_unique<Tables>()) {}

Solver::~Solver() = default;

namespace {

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

// The positions of the search in memory, as its seen table holds them.
class SeenInMemory : public SeenPositions {
public:
    explicit SeenInMemory(Tables& t) : t_(t) {}

    bool position(std::int64_t i, std::int64_t& parent, Board& b) override
    {
        unpackboard(t_.codec, seenboard(t_.seen, i), b);
        parent = i == 0 ? -1 : static_cast<std::int64_t>(seenparent(t_.seen, i));
        return true;
    }

    std::int64_t numberof(const Board& b) override
    {
        t_.packed.resize(t_.codec.packedbytes);
        if (packboard(t_.codec, b, t_.packed.data(), false) != PackResult::packed) return -1;
        return findseen(t_.seen, t_.packed.data());
    }

private:
    Tables& t_;
};

}  // namespace

void setupsolver(Solver& s, const Board& start)
{
    Tables& t = *s.tables;
    t.start = start;
    setupcodec(t.codec, start);
    startsearch(t);
}

namespace {

// One move of position `parent`, its board on t.work, as the plain search
// takes it: the board learnt and added where it is new, the search ended
// at a win or a limit.
Flow takemove(Tables& t, Frontier& w, std::int64_t parent, bool won)
{
    if (!packlearning(t)) return Flow::go;
    if (findseen(t.seen, t.packed.data()) < 0 &&
        takenew(t, w, t.seen.count, t.within, won,
                [&] { addseen(t.seen, t.packed.data(), static_cast<std::uint64_t>(parent)); }) == Flow::stop)
        return Flow::stop;
    return takewin(t, w, won);
}

// The next position begins: a new depth where it is the first one deeper.
std::int64_t beginposition(Tables& t, Frontier& w)
{
    const std::int64_t i = w.next++;
    if (i == w.depthend) {
        ++w.depth;
        w.depthend = t.seen.count;
    }
    return i;
}

void endposition(Tables& t, Frontier& w, std::int64_t i)
{
    t.expanded = i + 1;
    w.ended = w.won || t.limit != LimitKind::none;
}

}  // namespace

// Expands one position on the calling thread, the boards learnt as they
// come: the search in its plain form, and what a batch is measured by.
void expandone(Tables& t, Frontier& w)
{
    const std::int64_t i = beginposition(t, w);
    // A won position of a whole search has no moves.
    if (t.whole && t.wins.has(i)) {
        endposition(t, w, i);
        return;
    }
    unpackboard(t.codec, seenboard(t.seen, i), t.work);
    generatemoves(t, i == 0, [&](const FoundMove& f, const Board&) { return takemove(t, w, i, f.won); });
    endposition(t, w, i);
}

namespace {

// Where the table would pass its share of the memory, the search goes on
// with its positions on disk, from the position whose moves the bound cut
// short; the table and the batches' room are let go of first.
SearchResult goondisk(Tables& t, Crew& crew, const SearchOptions& options)
{
    t.disk = std::make_unique<DiskSearch>(*options.disk, options, t.start, t.codec);
    t.disk->takeseen(t.seen, t.codec, t.expanded - 1);
    t.disk->takewins(std::move(t.wins));
    clearseen(t.seen, t.codec.packedbytes, t.widths);
    PageVector<std::uint64_t>().swap(t.batchslots);
    for (std::size_t m = 0; m < t.hands.size(); ++m) freshhand(t, m);
    SearchResult r = t.disk->run(crew, t.moves);
    // A failed disk keeps nothing there.
    if (r.outcome == SearchOutcome::failed) t.disk.reset();
    r.bitspercell = t.codec.bits;
    return r;
}

// The bounds of the options taken, and position 0 alone in the table.
void beginsearch(Tables& t, const SearchOptions& options)
{
    t.widths = options.widths;
    t.whole = options.whole;
    t.wins.clear();
    startsearch(t);
    t.maxpositions = std::clamp<std::int64_t>(options.maxpositions, 1, seencapacity);
    t.maxmemory = options.maxmemory;
    t.seenlimit = options.maxmemory - workshare(options.maxmemory);
    t.workbytes = workshare(options.maxmemory) + workallowance;
    packlearning(t);
    addseen(t.seen, t.packed.data(), nopos);
    t.within = seencountwithin(t.seen, t.seenlimit);
}

// A hand for each member of the crew, and the table's own work shared out
// among them.
void setupcrew(Tables& t, Crew& crew)
{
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
                for (std::int64_t first; (first = next.fetch_add(part)) < count;)
                    job(first, std::min(count, first + part));
            });
        };
}

// How the search in memory ended, once it did.
SearchResult resultof(Tables& t, const Frontier& w)
{
    SearchResult result;
    if (w.won) {
        result.outcome = SearchOutcome::solved;
        SeenInMemory seen(t);
        result.moves = *solutionpath(seen, t.moves, t.start, t.expanded - 1);
    } else if (t.limit != LimitKind::none) {
        result.outcome = SearchOutcome::limit;
    } else if (t.whole) {
        result.outcome = SearchOutcome::explored;
    }
    result.limit = t.limit;
    result.positions = t.seen.count;
    result.expanded = t.expanded;
    result.depth = w.depth;
    result.pushes = t.moves.pushes;
    result.bitspercell = t.codec.bits;
    result.seenbytes = seenmemory(t.seen);
    return result;
}

}  // namespace

SearchResult solve(Solver& s, const SearchOptions& options)
{
    givebacklargeblocks();
    Tables& t = *s.tables;
    beginsearch(t, options);
    Crew crew(std::clamp(options.threads, 1, maxthreads));
    setupcrew(t, crew);
    Frontier w;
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
    // The shared work refers to the crew, which ends here.
    t.share = {};
    if (t.limit == LimitKind::memory && options.disk != nullptr) return goondisk(t, crew, options);
    return resultof(t, w);
}

StoreReport storeexplored(Solver& s, PosStore& store, Walks& walks, std::int64_t expandedpositions)
{
    Tables& t = *s.tables;
    if (t.disk) {
        auto seen = t.disk->positions();
        auto work = std::make_unique<Board>(t.start);
        return storeexplored(*seen, store, walks, t.moves, *work, expandedpositions);
    }
    SeenInMemory seen(t);
    return storeexplored(seen, store, walks, t.moves, t.work, expandedpositions);
}

}  // namespace tess
