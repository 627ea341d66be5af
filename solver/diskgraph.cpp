// The positions of a search on disk read back for the table: the numbered
// file read once from its start, a batch of positions at a time, each
// batch's boards read and their moves made on the crew; the boards those
// moves give are then looked up in the sorted files all at once, one pass
// over them for each batch, as storeexplored looks up a store's moves.
#include <algorithm>
#include <atomic>

#include "solver/diskstate.hpp"

namespace tess {

namespace {

// One member's board, move enumeration and encoded board, and the changes
// of the board it reads.
struct DiskReader {
    std::unique_ptr<Board> work;
    MoveSearch moves;
    std::vector<std::uint8_t> encoded;
    std::vector<CellValue> changes;
};

// The changes of a board on disk, which is its cells away from their
// usual values, each as the gap from the last one and its value; false
// where it is damaged.
bool diskchanges(const DiskCells& c, const std::uint8_t* p, std::size_t length, std::vector<CellValue>& out)
{
    out.clear();
    const std::uint8_t* end = p + length;
    std::size_t next = 0;
    while (p < end) {
        std::uint64_t gap = 0;
        std::uint64_t v = 0;
        if (!getvarint(p, end, gap) || !getvarint(p, end, v) || gap >= c.cells.size() - next || v > 0xFFFF)
            return false;
        next += static_cast<std::size_t>(gap);
        out.push_back({static_cast<std::uint32_t>(next), static_cast<std::uint16_t>(v)});
        ++next;
    }
    return true;
}

// The positions of one batch, as the numbered file holds them.
struct ReadBatch {
    std::int64_t first = 0;
    std::vector<std::int64_t> parents;
    std::vector<std::size_t> at;  // each board's bytes in `boards`
    std::vector<std::size_t> length;
    std::vector<std::uint8_t> boards;
};

std::vector<std::unique_ptr<DiskReader>> diskreaders(const DiskState& s, const Crew& crew)
{
    std::vector<std::unique_ptr<DiskReader>> r;
    for (int m = 0; m < crew.size(); ++m) {
        r.push_back(std::make_unique<DiskReader>());
        r.back()->work = std::make_unique<Board>(s.start);
    }
    return r;
}

// Up to `want` positions from `next` on; false where the file does not
// read as it was written.
bool readbatch(DiskState& s, RunReader& r, ReadBatch& b, std::int64_t next, std::int64_t want)
{
    b.first = next;
    b.parents.clear();
    b.at.clear();
    b.length.clear();
    b.boards.clear();
    FileRecord x;
    for (std::int64_t k = 0; k < want && next + k < s.count; ++k) {
        if (!readnumbered(r, s.maxrecord, x)) return false;
        b.parents.push_back(static_cast<std::int64_t>(x.number) - 1);
        b.at.push_back(b.boards.size());
        b.length.push_back(x.length);
        b.boards.insert(b.boards.end(), x.board, x.board + x.length);
        r.skip(x.bytes);
    }
    return true;
}

// Each position of the batch on the crew, its changes read into the
// member's: job(reader, member, its index in the batch). False where a
// board is damaged.
template <class Job>
bool eachread(const DiskState& s, Crew& crew, std::vector<std::unique_ptr<DiskReader>>& readers, const ReadBatch& b,
              Job job)
{
    constexpr std::size_t chunk = 16;
    const std::size_t n = b.parents.size();
    std::atomic<std::size_t> next{0};
    std::atomic<bool> bad{false};
    crew.run([&](int member) {
        DiskReader& r = *readers[static_cast<std::size_t>(member)];
        for (std::size_t k; (k = next.fetch_add(chunk)) < n;)
            for (std::size_t j = k; j < std::min(n, k + chunk); ++j) {
                if (!diskchanges(s.cells, b.boards.data() + b.at[j], b.length[j], r.changes)) {
                    bad = true;
                    continue;
                }
                job(r, member, j);
            }
    });
    return !bad;
}

// The reason the disk failed or a file did not read back; false.
bool failedtable(DiskState& s, std::string& failure)
{
    if (!failed(s)) damaged(s);
    failure = s.dir.failed() ? s.dir.failure() : s.damage;
    return false;
}

}  // namespace

bool DiskSearch::tablemoves(Crew& crew, std::int64_t expanded, const TableVisit& visit, const TableTake& take,
                            std::string& failure)
{
    State& s = *state_;
    failure.clear();
    if (failed(s) || !s.numbered->flush()) return failedtable(s, failure);
    auto readers = diskreaders(s, crew);
    RunReader reader(*s.numbered, 0, s.numbered->size(), s.iobytes);
    ReadBatch read;
    TableBatch batch;
    // The boards each position's moves give, and whether the move won.
    std::vector<std::vector<std::pair<std::string, bool>>> keys;
    // A batch's boards, with their map's entries, take about the run's
    // budget: the fewer positions a batch, the more passes over the files.
    const std::size_t budget = std::max<std::size_t>(s.runbudget, std::size_t{1} << 20);
    std::int64_t want = 256;
    for (std::int64_t next = 0; next < s.count;) {
        if (!readbatch(s, reader, read, next, want)) return failedtable(s, failure);
        const std::size_t n = read.parents.size();
        keys.resize(n);
        for (auto& k : keys) k.clear();
        const bool whole = eachread(s, crew, readers, read, [&](DiskReader& r, int member, std::size_t j) {
            const std::int64_t i = read.first + static_cast<std::int64_t>(j);
            visit(member, i, r.changes);
            if (i >= expanded || s.wins.has(i)) return;
            readdiskboard(s.cells, read.boards.data() + read.at[j], read.length[j], *r.work);
            eachmove(r.moves, *r.work, i == 0, [&](const FoundMove& f, const Board&) {
                if (writediskboard(s.cells, *r.work, r.encoded))
                    keys[j].emplace_back(std::string(r.encoded.begin(), r.encoded.end()), f.won);
                return Flow::go;
            });
        });
        if (!whole) return failedtable(s, failure);
        BoardNumbers numbers;
        std::size_t bytes = 0;
        for (const auto& k : keys)
            for (const auto& [key, won] : k) {
                bytes += key.size() + 64;
                numbers.emplace(key, -1);
            }
        if (!findnumbers(s, numbers)) return failedtable(s, failure);
        batch.first = read.first;
        batch.parents = read.parents;
        batch.counts.clear();
        batch.targets.clear();
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t from = batch.targets.size();
            for (const auto& [key, won] : keys[j])
                if (const std::int64_t to = numbers.find(key)->second; to >= 0)
                    batch.targets.push_back(static_cast<std::uint32_t>(to) | (won ? winmark : 0));
            keeptargets(batch.targets, from, static_cast<std::uint32_t>(read.first + static_cast<std::int64_t>(j)));
            batch.counts.push_back(static_cast<std::uint32_t>(batch.targets.size() - from));
        }
        take(batch);
        next += static_cast<std::int64_t>(n);
        want = static_cast<std::int64_t>(std::clamp<std::size_t>(
            budget / std::max<std::size_t>(bytes / std::max<std::size_t>(n, 1), 1), 64, 1 << 16));
    }
    return true;
}

bool DiskSearch::tableboards(Crew& crew, const TableVisit& visit, std::string& failure)
{
    State& s = *state_;
    failure.clear();
    if (failed(s) || !s.numbered->flush()) return failedtable(s, failure);
    auto readers = diskreaders(s, crew);
    RunReader reader(*s.numbered, 0, s.numbered->size(), s.iobytes);
    ReadBatch read;
    for (std::int64_t next = 0; next < s.count; next += static_cast<std::int64_t>(read.parents.size())) {
        if (!readbatch(s, reader, read, next, 1 << 14)) return failedtable(s, failure);
        if (!eachread(s, crew, readers, read, [&](DiskReader& r, int member, std::size_t j) {
                visit(member, read.first + static_cast<std::int64_t>(j), r.changes);
            }))
            return failedtable(s, failure);
    }
    return true;
}

}  // namespace tess
