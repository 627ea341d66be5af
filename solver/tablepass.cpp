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

constexpr std::int64_t batchpositions = std::int64_t{1} << 15;
constexpr std::int64_t chunkpositions = 32;

// One member's board and move enumeration.
struct Reader {
    std::unique_ptr<Board> work;
    MoveSearch moves;
    std::vector<std::uint8_t> packed;
};

// What one chunk of a batch read.
struct ChunkRead {
    std::vector<std::uint32_t> counts;
    std::vector<std::uint32_t> targets;
};

std::vector<std::unique_ptr<Reader>> readers(const Tables& t, const Crew& crew)
{
    std::vector<std::unique_ptr<Reader>> r;
    for (int m = 0; m < crew.size(); ++m) {
        r.push_back(std::make_unique<Reader>());
        r.back()->work = std::make_unique<Board>(t.start);
        r.back()->packed.resize(t.codec.packedbytes);
    }
    return r;
}

// The positions [first, end), a chunk at a time on the crew: job(reader,
// member, chunk, position).
template <class Job>
void eachposition(Crew& crew, std::vector<std::unique_ptr<Reader>>& r, std::int64_t first, std::int64_t end, Job job)
{
    const auto chunks = static_cast<std::size_t>((end - first + chunkpositions - 1) / chunkpositions);
    std::atomic<std::size_t> next{0};
    crew.run([&](int member) {
        Reader& reader = *r[static_cast<std::size_t>(member)];
        for (std::size_t k; (k = next.fetch_add(1)) < chunks;) {
            const std::int64_t from = first + static_cast<std::int64_t>(k) * chunkpositions;
            for (std::int64_t i = from; i < std::min(end, from + chunkpositions); ++i) job(reader, member, k, i);
        }
    });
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

bool readmoves(Solver& s, Crew& crew, std::int64_t expanded, const TableVisit& visit, const TableTake& take,
               std::string& failure)
{
    Tables& t = *s.tables;
    if (t.disk) return t.disk->tablemoves(crew, expanded, visit, take, failure);
    auto r = readers(t, crew);
    std::vector<ChunkRead> chunks;
    TableBatch batch;
    for (std::int64_t first = 0; first < t.seen.count; first += batchpositions) {
        const std::int64_t end = std::min(t.seen.count, first + batchpositions);
        chunks.resize(static_cast<std::size_t>((end - first + chunkpositions - 1) / chunkpositions));
        for (ChunkRead& c : chunks) {
            c.counts.clear();
            c.targets.clear();
        }
        eachposition(crew, r, first, end, [&](Reader& reader, int member, std::size_t k, std::int64_t i) {
            ChunkRead& c = chunks[k];
            unpackboard(t.codec, seenboard(t.seen, i), *reader.work);
            visit(member, i, *reader.work);
            const std::size_t from = c.targets.size();
            if (i < expanded && !t.wins.has(i))
                eachmove(reader.moves, *reader.work, i == 0, [&](const FoundMove& f, const Board&) {
                    // A board that does not pack is none the search saw.
                    if (packboard(t.codec, *reader.work, reader.packed.data(), false) != PackResult::packed)
                        return Flow::go;
                    const std::int64_t to = findseen(t.seen, reader.packed.data());
                    if (to >= 0) c.targets.push_back(static_cast<std::uint32_t>(to) | (f.won ? winmark : 0));
                    return Flow::go;
                });
            keeptargets(c.targets, from, static_cast<std::uint32_t>(i));
            c.counts.push_back(static_cast<std::uint32_t>(c.targets.size() - from));
        });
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
        eachposition(crew, r, first, std::min(t.seen.count, first + batchpositions),
                     [&](Reader& reader, int member, std::size_t, std::int64_t i) {
                         unpackboard(t.codec, seenboard(t.seen, i), *reader.work);
                         visit(member, i, *reader.work);
                     });
    failure.clear();
    return true;
}

}  // namespace tess
