// The search on disk, a depth at a time (DiskSearch::run). A depth's
// positions are read from the numbered file in batches and each batch is
// cut into slices that the crew's members expand at once, each member
// handing over the moves of its slice; the calling thread takes the moves
// of the batch before into the run meanwhile, in the order one thread makes
// them, and then helps. A full run is flushed and taking goes on where it
// stopped; the search ends where one thread's search would: a win, a move
// past its bound, the bound on positions.
#include <algorithm>
#include <atomic>

#include "rules/cellhash.hpp"
#include "solver/diskstate.hpp"

namespace tess {

namespace {

// What one slice of a batch of positions gave: the moves it handed over,
// one after the other, and for each position how many moves it gave and
// how its moves ended.
struct Slice {
    std::size_t first = 0;  // its first position in the batch
    std::size_t count = 0;
    PageVector<std::uint8_t> moves;
    std::vector<std::uint32_t> made;  // moves of each position
    std::vector<MovesEnd> ends;
};

// A position of a batch: its number and its board, in the batch's bytes.
struct BatchPosition {
    std::int64_t number = 0;
    std::size_t at = 0;
    std::size_t length = 0;
};

// The positions of one batch, read from the numbered file, and the moves
// of each slice of them.
struct DiskBatch {
    std::vector<BatchPosition> positions;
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

// What the crew expands the depths with: its members, and the two batches
// held at once, one expanded while the moves of the other are taken.
struct Expansion {
    std::vector<Member> team;
    DiskBatch batches[2];
    std::size_t perposition = 64 << 10;  // bytes of moves a position gave in the last batch

    // Member 0 is the calling thread, with its move enumeration `first`.
    Expansion(std::size_t members, MoveSearch& first, const Board& start) : team(members)
    {
        for (std::size_t k = 0; k < members; ++k) {
            if (k > 0) team[k].own = std::make_unique<MoveSearch>();
            team[k].moves = k == 0 ? &first : team[k].own.get();
            team[k].work = std::make_unique<Board>(start);
        }
    }

    std::int64_t pushes() const
    {
        std::int64_t tried = 0;
        for (const Member& m : team) tried += m.moves->pushes;
        return tried;
    }

    // What the members hold: each one's stack and scratch.
    std::size_t scratch() const
    {
        std::size_t bytes = team.size() * (std::size_t{128} << 10);
        for (const Member& m : team) bytes += scratchbytes(*m.moves);
        return bytes;
    }
};

// Asks for the run's slot of the move at p ahead of its turn; the next move.
const std::uint8_t* prefetchslot(const DiskState& s, const std::uint8_t* p)
{
    HandedMove m;
    const std::uint8_t* next = readhandedmove(p, m);
    __builtin_prefetch(s.slots.data() + runslot(m.hash, s.slots.size()));
    return next;
}

// Takes the batch's moves into the run from the cursor on, in the order one
// thread makes them, until the run is full or the search ends.
Taken takeintorun(DiskState& s, const DiskBatch& b, Cursor& c)
{
    for (; c.slice < b.used; ++c.slice, c.position = 0, c.move = 0, c.at = 0) {
        const Slice& slice = b.slices[c.slice];
        const std::uint8_t* base = slice.moves.data();
        const std::uint8_t* end = base + slice.moves.size();
        const std::uint8_t* ahead = base + c.at;  // a few moves on: its slot is fetched ahead of its turn
        for (int k = 0; k < 8 && ahead < end; ++k) ahead = prefetchslot(s, ahead);
        for (; c.position < slice.made.size(); ++c.position, c.move = 0) {
            const BatchPosition& w = b.positions[slice.first + c.position];
            for (; c.move < slice.made[c.position]; ++c.move) {
                if (ahead < end) ahead = prefetchslot(s, ahead);
                HandedMove m;
                const std::uint8_t* after = readhandedmove(base + c.at, m);
                if (addtorun(s, m.board, m.length, m.hash, static_cast<std::uint64_t>(w.number), m.won) == RunAdd::full)
                    return Taken::full;
                c.at = static_cast<std::size_t>(after - base);
                if (m.won && !s.whole) {
                    s.stop = DiskStop::won;
                    s.wonparent = w.number;
                    s.expanded = w.number + 1;
                    return Taken::ended;
                }
            }
            s.expanded = w.number + 1;
            if (slice.ends[c.position] == MovesEnd::toomany) {
                s.stop = DiskStop::movestates;
                return Taken::ended;
            }
        }
    }
    return Taken::done;
}

void expandslice(const DiskState& s, const DiskBatch& b, Slice& slice, Member& m)
{
    slice.moves.clear();
    slice.made.clear();
    slice.ends.clear();
    for (std::size_t k = slice.first; k < slice.first + slice.count; ++k) {
        const BatchPosition& w = b.positions[k];
        // A won position of a whole search has no moves.
        if (s.whole && s.wins.has(w.number)) {
            slice.made.push_back(0);
            slice.ends.push_back(MovesEnd::done);
            continue;
        }
        readdiskboard(s.cells, b.boards.data() + w.at, w.length, *m.work);
        std::uint32_t made = 0;
        const MovesEnd e = eachmove(*m.moves, *m.work, w.number == 0, [&](const FoundMove& f, const Board&) {
            // A board the seen table would not take is left out, won or not.
            if (!writediskboard(s.cells, *m.work, m.encoded)) return Flow::go;
            puthandedmove(slice.moves, f.won, hashbytes(m.encoded.data(), m.encoded.size()), m.encoded);
            ++made;
            return f.won && !s.whole ? Flow::stop : Flow::go;
        });
        slice.made.push_back(made);
        slice.ends.push_back(e);
        // A win or a move past its bound ends the search at this position.
        if (e != MovesEnd::done) break;
    }
}

// The positions a batch takes: as many as a quarter of the work's room
// beside the members' scratch holds the moves of, at what a position gave
// in the last batch; two batches' moves are held at once.
std::int64_t batchpositions(const DiskState& s, const Expansion& x, std::size_t scratch)
{
    const std::size_t room =
        s.workbytes > scratch + (std::size_t{2} << 20) ? s.workbytes - scratch : std::size_t{2} << 20;
    return static_cast<std::int64_t>(
        std::clamp<std::size_t>(room / 4 / std::max<std::size_t>(x.perposition, 1), 1, 1 << 16));
}

// Reads the batch of up to `want` positions from `next` on, short of
// `frontierend`, and cuts it into slices for `members` members.
void readbatch(DiskState& s, RunReader& reader, DiskBatch& b, std::int64_t next, std::int64_t frontierend,
               std::int64_t want, std::size_t members)
{
    b.positions.clear();
    b.boards.clear();
    b.used = 0;
    FileRecord x;
    for (std::int64_t k = 0; k < want && next + k < frontierend; ++k) {
        if (!readnumbered(reader, s.maxrecord, x)) {
            damaged(s);
            break;
        }
        b.positions.push_back({next + k, b.boards.size(), x.length});
        b.boards.insert(b.boards.end(), x.board, x.board + x.length);
        reader.skip(x.bytes);
    }
    const std::size_t count = b.positions.size();
    if (count == 0) return;
    const std::size_t slicesize = std::max<std::size_t>(1, count / (members * 8));
    b.used = (count + slicesize - 1) / slicesize;
    if (b.slices.size() < b.used) b.slices.resize(b.used);
    for (std::size_t k = 0; k < b.used; ++k) {
        b.slices[k].first = k * slicesize;
        b.slices[k].count = std::min(slicesize, count - k * slicesize);
    }
}

// The crew expands the batch `fresh` while the calling thread takes the
// moves of the batch `pending` into the run (2: none), flushing the run
// where it is full.
Taken expandandtake(DiskState& s, Crew& crew, Expansion& x, std::size_t fresh, std::size_t pending, Cursor& cursor)
{
    DiskBatch& b = x.batches[fresh];
    Taken taken = Taken::done;
    std::atomic<std::size_t> take{0};
    std::atomic<bool> stopping{false};
    crew.run([&](int member) {
        if (member == 0 && pending != 2) {
            taken = takeintorun(s, x.batches[pending], cursor);
            if (taken == Taken::ended) stopping.store(true);
        }
        for (std::size_t k; !stopping.load(std::memory_order_relaxed) && (k = take.fetch_add(1)) < b.used;)
            expandslice(s, b, b.slices[k], x.team[static_cast<std::size_t>(member)]);
    });
    // A full run is flushed, and the rest of the batch taken then.
    while (taken == Taken::full) {
        if (!flushrun(s, crew) || s.stop != DiskStop::none) return Taken::ended;
        taken = takeintorun(s, x.batches[pending], cursor);
    }
    return taken;
}

// The figures after a batch: the bytes the memory bound counts are the
// run's, the files' buffers, the members' scratch and the batches' moves.
void reportprogress(const DiskState& s, const Expansion& x, std::size_t scratch)
{
    std::size_t held = heldbytes(s, x.team.size()) + scratch;
    for (const DiskBatch& h : x.batches)
        for (std::size_t k = 0; k < h.used; ++k) held += roombytes(h.slices[k].moves);
    s.progress({s.count, s.depth, x.pushes(), held, static_cast<std::size_t>(s.dir.bytes()), s.dir.bytes()});
}

// Expands the depth's positions from `next`, at `nextat` in the numbered
// file, up to `frontierend`, a batch at a time. True where the search
// ended in it (a win, a move past its bound, the bound on positions or a
// failure of the run).
bool expanddepth(DiskState& s, Crew& crew, Expansion& x, std::int64_t next, std::uint64_t nextat,
                 std::int64_t frontierend)
{
    RunReader reader(*s.numbered, nextat, s.numbered->size(), s.iobytes);
    std::size_t pending = 2;  // the batch whose moves wait to be taken; 2: none
    std::size_t fresh = 0;
    Cursor cursor;
    for (;;) {
        const std::size_t scratch = x.scratch();
        DiskBatch& b = x.batches[fresh];
        readbatch(s, reader, b, next, frontierend, batchpositions(s, x, scratch), x.team.size());
        if (failed(s)) return false;
        const std::size_t count = b.positions.size();
        if (count == 0 && pending == 2) return false;
        if (expandandtake(s, crew, x, fresh, pending, cursor) == Taken::ended) return true;
        if (count > 0) {
            std::size_t movebytes = 0;
            for (std::size_t k = 0; k < b.used; ++k) movebytes += b.slices[k].moves.size();
            x.perposition = std::max<std::size_t>(movebytes / count, 64);
            next += static_cast<std::int64_t>(count);
        }
        if (s.progress) reportprogress(s, x, scratch);
        if (count == 0) return false;
        pending = fresh;
        fresh = 1 - fresh;
        cursor = {};
    }
}

// How the search ended, with the moves of a solution; `first` is the
// calling thread's move enumeration.
SearchResult stopresult(DiskState& s, MoveSearch& first)
{
    SearchResult result;
    result.depth = s.depth;
    result.expanded = s.expanded;
    switch (s.stop) {
        case DiskStop::won:
            result.outcome = SearchOutcome::solved;
            if (!s.numbered->flush() || !findsolution(s, first, result.moves)) {
                if (!failed(s)) damaged(s);
            }
            break;
        case DiskStop::positions:
            result.outcome = SearchOutcome::limit;
            result.limit = LimitKind::positions;
            break;
        case DiskStop::movestates:
            result.outcome = SearchOutcome::limit;
            result.limit = LimitKind::movestates;
            break;
        case DiskStop::none: result.outcome = s.whole ? SearchOutcome::explored : SearchOutcome::nosolution; break;
        case DiskStop::failed: break;
    }
    return result;
}

// The counts of the search, and the reason where the disk failed.
SearchResult finish(DiskState& s, const Expansion& x, SearchResult result)
{
    result.positions = s.count;
    result.diskbytes = s.mostbytes;
    result.pushes = x.pushes();
    if (failed(s)) {
        result.outcome = SearchOutcome::failed;
        result.failure = s.dir.failed() ? s.dir.failure() : s.damage;
    }
    return result;
}

}  // namespace

SearchResult DiskSearch::run(Crew& crew, MoveSearch& first)
{
    State& s = *state_;
    Expansion x(static_cast<std::size_t>(crew.size()), first, s.start);
    if (failed(s) || !sortseen(s)) {
        failed(s);
        return finish(s, x, {});
    }
    makerun(s, 24);
    std::size_t frontier = depthof(s, s.resume);
    s.depth = static_cast<int>(frontier);
    std::int64_t next = s.resume;
    std::uint64_t nextat = s.resumeat;
    std::int64_t frontierend = frontier + 1 < s.depths.size() ? s.depths[frontier + 1].first : s.count;
    s.expanded = s.resume;
    for (;;) {
        const bool ended = expanddepth(s, crew, x, next, nextat, frontierend);
        if (s.stop == DiskStop::failed) break;
        // The last run of the depth, or of the stop.
        if (!flushrun(s, crew) || ended || s.stop != DiskStop::none) break;
        if (s.count == frontierend) {
            s.expanded = s.count;
            break;
        }
        // The next depth.
        if (!s.numbered->flush()) {
            s.stop = DiskStop::failed;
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
    SearchResult result = stopresult(s, first);
    return finish(s, x, std::move(result));
}

}  // namespace tess
