// The breadth-first search over positions. The moves of each position come
// from the rules' move enumeration; the search keeps every distinct board it
// meets in its seen table, with the index of the position it was first
// reached from.
#include "tessolve/search.hpp"

#include <algorithm>
#include <cstring>

#include "graph/record.hpp"
#include "tessolve/seentable.hpp"

namespace tess {

struct Solver::Tables {
    Board start;  // position 0 and the gate groups
    Board work;   // the board the moves are made on
    BoardCodec codec;
    SeenTable seen;
    MoveSearch moves;
    std::vector<std::uint8_t> packed;  // one packed board
    std::int64_t expanded = 0;
    std::int64_t maxpositions = defaultmaxpositions;
    std::size_t maxmemory = defaultmaxmemory;
    LimitKind limit = LimitKind::none;
};

Solver::Solver() : tables(std::make_unique<Tables>()) {}

Solver::~Solver() = default;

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
        widenseen(t.seen, t.codec);
    }
}

bool packlookup(Tables& t)
{
    t.packed.resize(t.codec.packedbytes);
    return packboard(t.codec, t.work, t.packed.data(), false) == PackResult::packed;
}

// Back to position 0 alone: the seen table emptied, nothing counted.
void startsearch(Tables& t)
{
    t.work = t.start;
    clearseen(t.seen, t.codec.packedbytes);
    t.moves.pushes = 0;
    t.expanded = 0;
    t.limit = LimitKind::none;
}

// The moves from position 0 to the position with index `last`, each found
// again as the first move to the next board of the path, and then the first
// winning move from there.
std::vector<SolutionMove> solutionpath(Tables& t, std::int64_t last)
{
    std::vector<std::int64_t> path;
    for (std::int64_t i = last;;) {
        path.push_back(i);
        std::uint32_t p = seenparent(t.seen, i);
        if (p == nopos) break;
        i = p;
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

SearchResult solve(Solver& s, const SearchOptions& options)
{
    Tables& t = *s.tables;
    SearchResult result;
    startsearch(t);
    t.maxpositions = std::clamp<std::int64_t>(options.maxpositions, 1, seencapacity);
    t.maxmemory = options.maxmemory;
    packlearning(t);
    addseen(t.seen, t.packed.data(), nopos);

    int depth = 0;
    std::int64_t depthend = 1;  // the first index one move deeper
    bool won = false;
    for (std::int64_t i = 0; i < t.seen.count; ++i) {
        if (i == depthend) {
            ++depth;
            depthend = t.seen.count;
        }
        unpackboard(t.codec, seenboard(t.seen, i), t.work);
        const std::uint32_t parent = static_cast<std::uint32_t>(i);
        generatemoves(t, i == 0, [&](const FoundMove& f, const Board&) {
            if (!packlearning(t)) return Flow::go;
            if (findseen(t.seen, t.packed.data()) < 0) {
                if (t.seen.count >= t.maxpositions) {
                    // A win is still found on the last step: it needs no room.
                    if (f.won) {
                        won = true;
                        return Flow::stop;
                    }
                    t.limit = LimitKind::positions;
                    return Flow::stop;
                }
                addseen(t.seen, t.packed.data(), parent);
                if (seenmemory(t.seen) > t.maxmemory) {
                    t.limit = LimitKind::memory;
                    return Flow::stop;
                }
            }
            // The won flag belongs to the move: a win ends the search even
            // where another move reached the same board without winning.
            if (f.won) {
                won = true;
                return Flow::stop;
            }
            return Flow::go;
        });
        t.expanded = i + 1;
        if ((i & 255) == 255 && options.progress) options.progress({t.seen.count, depth, t.moves.pushes});
        if (won) {
            result.outcome = SearchOutcome::solved;
            result.moves = solutionpath(t, i);
            break;
        }
        if (t.limit != LimitKind::none) {
            result.outcome = SearchOutcome::limit;
            break;
        }
    }
    result.limit = t.limit;
    result.positions = t.seen.count;
    result.expanded = t.expanded;
    result.depth = depth;
    result.pushes = t.moves.pushes;
    result.bitspercell = t.codec.bits;
    result.seenbytes = seenmemory(t.seen);
    return result;
}

StoreReport storeexplored(Solver& s, PosStore& store, Walks& walks, std::int64_t expandedpositions)
{
    Tables& t = *s.tables;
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
            checkfull(store);
            DropResult r = recordmove(store, walks, t.work, n, {{f.fromx, f.fromy}, {f.tox, f.toy}}, f.won ? 1 : 0);
            switch (r.outcome) {
            case DropOutcome::stored: ++report.stored; [[fallthrough]];
            case DropOutcome::known:
                if (!queued[static_cast<std::size_t>(r.pos)]) {
                    queued[static_cast<std::size_t>(r.pos)] = 1;
                    queue.push_back(r.pos);
                }
                break;
            case DropOutcome::givenup:
                ++(linkcount(store, n) == linkslots ? report.linksfull : report.storefull);
                break;
            case DropOutcome::gameup: ++report.storefull; break;
            case DropOutcome::samepos: break;
            }
            return Flow::go;
        });
    }
    return report;
}

}  // namespace tess
