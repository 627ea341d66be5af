// The positions of a search in memory read back for the table, a batch at
// a time, each batch's chunks of positions read by the crew at once: the
// boards unpacked from the seen table, their moves made again and each
// board they give packed and found in the table, which only reads it. A
// search that went on disk reads its files instead (diskgraph.cpp).
#include "solver/tablepass.hpp"

#include <algorithm>
#include <atomic>
#include <memory>

#include "solver/disksearch.hpp"
#include "solver/searchtables.hpp"

namespace tess {

namespace {

// A batch's positions, the first batch's few, so that what a position's
// moves take is known before many are handed out; a chunk holds at most
// chunkpositions, and as many as make some chunkpushes pushes, so that
// where a position's moves take long (a roomy level) no member is left
// with a long chunk at the batch's end.
constexpr std::int64_t batchpositions = std::int64_t{1} << 15;
constexpr std::int64_t firstbatch = 256;
constexpr std::int64_t chunkpositions = 32;
constexpr std::int64_t chunkpushes = 20'000;

// One member's board and move enumeration, and the changes of the board
// it reads.
struct Reader {
    std::unique_ptr<Board> work;
    MoveSearch moves;
    std::vector<CellChange> listed;
    std::vector<CellValue> changes;
    std::vector<std::uint32_t> own;  // the cells with bits of their own (ownbitcells)
    // The packed boards of a position's moves, their hashes and wins,
    // looked up once they are all made.
    std::vector<std::uint8_t> boards;
    std::vector<std::uint64_t> hashes;
    std::vector<std::uint8_t> wins;
};

// What one chunk of a batch read.
struct ChunkRead {
    std::vector<std::uint32_t> counts;
    std::vector<std::uint32_t> targets;
};

// The changes of seen position i, into the reader's.
void changesof(const Tables& t, Reader& r, std::int64_t i)
{
    packedchanges(t.codec, r.own, seenboard(t.seen, i), r.listed);
    r.changes.clear();
    for (const CellChange& c : r.listed) r.changes.push_back({c.cell, t.codec.palettes[c.cell][c.index]});
}

std::vector<std::unique_ptr<Reader>> readers(const Tables& t, const Crew& crew)
{
    std::vector<std::unique_ptr<Reader>> r;
    for (int m = 0; m < crew.size(); ++m) {
        r.push_back(std::make_unique<Reader>());
        r.back()->work = std::make_unique<Board>(t.start);
        r.back()->own = ownbitcells(t.codec);
    }
    return r;
}

std::size_t chunksof(std::int64_t first, std::int64_t end, std::int64_t chunk)
{
    return static_cast<std::size_t>((end - first + chunk - 1) / chunk);
}

// The positions [first, end), a chunk of `chunk` at a time on the crew:
// job(reader, member, chunk, position).
template <class Job>
void eachposition(Crew& crew, std::vector<std::unique_ptr<Reader>>& r, std::int64_t first, std::int64_t end,
                  std::int64_t chunk, Job job)
{
    const std::size_t chunks = chunksof(first, end, chunk);
    std::atomic<std::size_t> next{0};
    crew.run([&](int member) {
        Reader& reader = *r[static_cast<std::size_t>(member)];
        for (std::size_t k; (k = next.fetch_add(1)) < chunks;) {
            const std::int64_t from = first + static_cast<std::int64_t>(k) * chunk;
            for (std::int64_t i = from; i < std::min(end, from + chunk); ++i) job(reader, member, k, i);
        }
    });
}

std::int64_t pushesof(const std::vector<std::unique_ptr<Reader>>& r)
{
    std::int64_t pushes = 0;
    for (const auto& reader : r) pushes += reader->moves.pushes;
    return pushes;
}

}  // namespace

void keeptargets(std::vector<std::uint32_t>& targets, std::size_t from, std::uint32_t self)
{
    const auto begin = targets.begin() + static_cast<std::ptrdiff_t>(from);
    auto number = [](std::uint32_t t) { return t & ~winmark; };
    std::sort(begin, targets.end(), [&](std::uint32_t a, std::uint32_t b) { return number(a) < number(b); });
    auto kept = begin;
    for (auto it = begin; it != targets.end(); ++it) {
        if (number(*it) == self) continue;
        if (kept != begin && number(kept[-1]) == number(*it))
            kept[-1] |= *it & winmark;
        else
            *kept++ = *it;
    }
    targets.erase(kept, targets.end());
}

const WonBits& searchwins(const Solver& s)
{
    const Tables& t = *s.tables;
    return t.disk ? t.disk->wins() : t.wins;
}

std::vector<std::uint16_t> searchusual(const Solver& s) { return s.tables->codec.usual; }

bool readmoves(Solver& s, Crew& crew, std::int64_t expanded, const TableVisit& visit, const TableTake& take,
               std::string& failure)
{
    Tables& t = *s.tables;
    if (t.disk) return t.disk->tablemoves(crew, expanded, visit, take, failure);
    auto r = readers(t, crew);
    std::vector<ChunkRead> chunks;
    TableBatch batch;
    std::int64_t chunk = 1;
    for (std::int64_t first = 0, end = 0; first < t.seen.count; first = end) {
        end = std::min(t.seen.count, first + (first == 0 ? firstbatch : batchpositions));
        chunks.resize(chunksof(first, end, chunk));
        for (ChunkRead& c : chunks) {
            c.counts.clear();
            c.targets.clear();
        }
        const std::int64_t pushed = pushesof(r);
        std::atomic<std::int64_t> made{0};
        eachposition(crew, r, first, end, chunk, [&](Reader& reader, int member, std::size_t k, std::int64_t i) {
            ChunkRead& c = chunks[k];
            changesof(t, reader, i);
            visit(member, i, reader.changes);
            const std::size_t from = c.targets.size();
            if (i < expanded && !t.wins.has(i)) {
                made.fetch_add(1, std::memory_order_relaxed);
                unpackboard(t.codec, seenboard(t.seen, i), *reader.work);
                // Each board's first slot is asked for as it is made, and
                // looked up once the position's moves are all made, so that
                // the lookups wait for the memory together.
                const std::size_t bytes = t.codec.packedbytes;
                reader.boards.clear();
                reader.hashes.clear();
                reader.wins.clear();
                eachmove(reader.moves, *reader.work, i == 0, [&](const FoundMove& f, const Board&) {
                    const std::size_t at = reader.boards.size();
                    reader.boards.resize(at + bytes);
                    // A board that does not pack is none the search saw.
                    if (packboard(t.codec, *reader.work, reader.boards.data() + at, false) != PackResult::packed) {
                        reader.boards.resize(at);
                        return Flow::go;
                    }
                    reader.hashes.push_back(seenhash(t.seen, reader.boards.data() + at));
                    prefetchseen(t.seen, reader.hashes.back());
                    reader.wins.push_back(f.won ? 1 : 0);
                    return Flow::go;
                });
                for (std::size_t m = 0; m < reader.hashes.size(); ++m) {
                    const std::int64_t to = findseen(t.seen, reader.boards.data() + m * bytes, reader.hashes[m]);
                    if (to >= 0) c.targets.push_back(static_cast<std::uint32_t>(to) | (reader.wins[m] ? winmark : 0));
                }
            }
            keeptargets(c.targets, from, static_cast<std::uint32_t>(i));
            c.counts.push_back(static_cast<std::uint32_t>(c.targets.size() - from));
        });
        const std::int64_t perposition = (pushesof(r) - pushed) / std::max<std::int64_t>(made.load(), 1);
        chunk = std::clamp<std::int64_t>(chunkpushes / std::max<std::int64_t>(perposition, 1), 1, chunkpositions);
        batch.first = first;
        batch.parents.clear();
        batch.counts.clear();
        batch.targets.clear();
        for (std::int64_t i = first; i < end; ++i)
            batch.parents.push_back(i == 0 ? -1 : static_cast<std::int64_t>(seenparent(t.seen, i)));
        for (const ChunkRead& c : chunks) {
            batch.counts.insert(batch.counts.end(), c.counts.begin(), c.counts.end());
            batch.targets.insert(batch.targets.end(), c.targets.begin(), c.targets.end());
        }
        take(batch);
    }
    failure.clear();
    return true;
}

bool readboards(Solver& s, Crew& crew, const TableVisit& visit, std::string& failure)
{
    Tables& t = *s.tables;
    if (t.disk) return t.disk->tableboards(crew, visit, failure);
    auto r = readers(t, crew);
    for (std::int64_t first = 0; first < t.seen.count; first += batchpositions)
        eachposition(crew, r, first, std::min(t.seen.count, first + batchpositions), chunkpositions,
                     [&](Reader& reader, int member, std::size_t, std::int64_t i) {
                         changesof(t, reader, i);
                         visit(member, i, reader.changes);
                     });
    failure.clear();
    return true;
}

}  // namespace tess
