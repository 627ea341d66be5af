// The search on disk: its setup, the positions of the seen table handed
// over from memory and sorted, and its positions read back once it has
// ended, for the solution and for the explored positions.
#include "solver/disksearch.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "rules/cellhash.hpp"
#include "solver/diskstate.hpp"
#include "solver/explored.hpp"

namespace tess {

DiskSearch::DiskSearch(RunDirectory& dir, const SearchOptions& options, const Board& start, const BoardCodec& codec)
    : state_(std::make_unique<State>(dir))
{
    State& s = *state_;
    s.start = start;
    s.cells.cells = codec.cells;
    s.cells.usual.assign(codec.usual.begin(), codec.usual.end());
    s.maxpositions = std::clamp<std::int64_t>(options.maxpositions, 1, seencapacity);
    const std::size_t seenlimit = options.maxmemory - workshare(options.maxmemory);
    s.workbytes = workshare(options.maxmemory) + workallowance;
    const int members = std::clamp(options.threads, 1, maxthreads);
    s.iobytes = std::clamp<std::size_t>(seenlimit / 128, std::size_t{64} << 10, std::size_t{1} << 20);
    const std::size_t io = (static_cast<std::size_t>(members) + 4) * s.iobytes;
    s.runbudget = std::max(seenlimit > io ? seenlimit - io : 0, std::size_t{256} << 10);
    // A board is at most every cell changed, each a gap and a value of up
    // to three bytes; a record adds its count, a tag and a number.
    s.maxrecord = 32 + 6 * s.cells.cells.size();
    s.progress = options.progress;
    s.whole = options.whole;
}

DiskSearch::~DiskSearch() = default;

void DiskSearch::takewins(WonBits wins) { state_->wins = std::move(wins); }

const WonBits& DiskSearch::wins() const { return state_->wins; }

bool DiskSearch::takeseen(const SeenTable& seen, const BoardCodec& codec, std::int64_t resume)
{
    State& s = *state_;
    s.numbered = s.dir.create(s.iobytes);
    if (!s.numbered) return false;
    auto work = std::make_unique<Board>(s.start);
    s.depths = {{0, 0}};
    s.resume = resume;
    std::vector<std::uint8_t> board;
    for (std::int64_t i = 0; i < seen.count; ++i) {
        unpackboard(codec, seenboard(seen, i), *work);
        const std::uint64_t parent = i == 0 ? nonumber : seenparent(seen, i) + 1;
        if (i > 0 && static_cast<std::int64_t>(parent - 1) >= s.depths.back().first)
            s.depths.push_back({i, s.numbered->size()});
        if (i == resume) s.resumeat = s.numbered->size();
        writediskboard(s.cells, *work, board);
        putnumbered(s.encoded, parent, board.data(), board.size());
        if (!s.numbered->append(s.encoded.data(), s.encoded.size())) return false;
    }
    s.count = seen.count;
    s.notebytes();
    return s.numbered->flush();
}

bool failed(DiskState& s)
{
    if (s.dir.failed() || !s.damage.empty()) s.stop = DiskStop::failed;
    return s.stop == DiskStop::failed;
}

// A file that did not read back as it was written (another program wrote
// in the directory): the search cannot go on.
bool damaged(DiskState& s)
{
    if (!s.dir.failed() && s.damage.empty())
        s.damage = "a file in " + s.dir.path() + " was changed while the search ran";
    s.stop = DiskStop::failed;
    return false;
}

// The sorted files of the positions that takeseen wrote: the numbered
// file read through the run, a run at a time.
bool sortseen(DiskState& s)
{
    makerun(s, 24);
    RunReader r(*s.numbered, 0, s.numbered->size(), s.iobytes);
    FileRecord x;
    std::int64_t number = 0;
    while (readnumbered(r, s.maxrecord, x)) {
        if (addtorun(s, x.board, x.length, hashbytes(x.board, x.length), static_cast<std::uint64_t>(number), false) ==
            RunAdd::full) {
            if (!writesorted(s, sortrun(s))) return false;
            clearrun(s);
            continue;
        }
        r.skip(x.bytes);
        ++number;
    }
    if (!r.done() || number != s.count) return failed(s) ? false : damaged(s);
    if (!writesorted(s, sortrun(s))) return false;
    clearrun(s);
    return true;
}

// The depth that holds position i.
std::size_t depthof(const DiskState& s, std::int64_t i)
{
    std::size_t d = 0;
    while (d + 1 < s.depths.size() && s.depths[d + 1].first <= i) ++d;
    return d;
}

namespace {

// Reads position i from the numbered file: its parent and its board.
bool readposition(DiskState& s, std::int64_t i, std::uint64_t& parent, std::vector<std::uint8_t>& board)
{
    const std::size_t d = depthof(s, i);
    RunReader r(*s.numbered, s.depths[d].offset, s.numbered->size(), s.iobytes);
    FileRecord x;
    for (std::int64_t k = s.depths[d].first;; ++k) {
        if (!readnumbered(r, s.maxrecord, x)) return false;
        if (k == i) break;
        r.skip(x.bytes);
    }
    parent = x.number;
    board.assign(x.board, x.board + x.length);
    return true;
}

// The positions of the search on disk, read from its files.
class DiskPositions : public SeenPositions {
public:
    explicit DiskPositions(DiskState& s) : s_(s) {}

    bool position(std::int64_t i, std::int64_t& parent, Board& b) override
    {
        std::uint64_t number = 0;
        if (!readposition(s_, i, number, bytes_) || !readdiskboard(s_.cells, bytes_.data(), bytes_.size(), b))
            return false;
        parent = static_cast<std::int64_t>(number) - 1;
        return true;
    }

    // The number of the board, looked up on its own where askahead did not
    // ask for it.
    std::int64_t numberof(const Board& b) override
    {
        if (!keyof(b)) return -1;
        auto it = numbers_.find(key_);
        if (it != numbers_.end()) return it->second;
        BoardNumbers one{{key_, -1}};
        findnumbers(s_, one);
        return numbers_.emplace(key_, one.begin()->second).first->second;
    }

    // The boards that a batch of the store's positions and their moves
    // give, all looked up in one pass over the sorted files; the moves are
    // then recorded one by one as they come, which is what makes the store
    // the same. A batch's boards, each with its bytes and those of a map
    // entry, take no more than a share of the run's budget.
    std::size_t askahead(PosStore& store, MoveSearch& moves, Board& work, const std::vector<std::int32_t>& queue,
                         std::size_t first) override
    {
        if (failed(s_)) return first;
        const std::size_t most = std::max<std::size_t>(s_.runbudget / 128, 4096);
        numbers_.clear();
        std::size_t end = first;
        while (end < queue.size() && (end == first || numbers_.size() < most)) {
            const std::int32_t n = queue[end++];
            if (iswon(store, n)) continue;
            loadboard(store, work, n);
            if (!keyof(work)) continue;
            numbers_.emplace(key_, -1);
            // Position 0 of the store is the start, and no other holds its board.
            eachmove(moves, work, n == 0, [&](const FoundMove&, const Board&) {
                if (keyof(work)) numbers_.emplace(key_, -1);
                return Flow::go;
            });
        }
        return findnumbers(s_, numbers_) ? end : first;
    }

private:
    bool keyof(const Board& b)
    {
        if (!writediskboard(s_.cells, b, s_.encoded)) return false;
        key_.assign(reinterpret_cast<const char*>(s_.encoded.data()), s_.encoded.size());
        return true;
    }

    DiskState& s_;
    std::vector<std::uint8_t> bytes_;
    BoardNumbers numbers_;
    std::string key_;
};

}  // namespace

bool findsolution(DiskState& s, MoveSearch& moves, std::vector<SolutionMove>& out)
{
    DiskPositions seen(s);
    auto path = solutionpath(seen, moves, s.start, s.wonparent);
    if (!path) return false;
    out = std::move(*path);
    return true;
}

std::unique_ptr<SeenPositions> DiskSearch::positions() { return std::make_unique<DiskPositions>(*state_); }

}  // namespace tess
