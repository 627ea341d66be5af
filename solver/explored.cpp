// The path to a win and the explored positions, read from what a search
// numbered. The store is filled breadth first from its position 0, each
// move recorded through recordmove as the command loop records it, so that
// the store is the same whether the search stayed in memory or went on
// disk, and for every count of threads.
#include "solver/explored.hpp"

#include <algorithm>
#include <memory>

#include "graph/record.hpp"

namespace tess {

std::size_t SeenPositions::askahead(PosStore&, MoveSearch&, Board&, const std::vector<std::int32_t>& queue, std::size_t)
{
    return queue.size();
}

std::optional<std::vector<SolutionMove>> solutionpath(SeenPositions& seen, MoveSearch& moves, const Board& start,
                                                      std::int64_t last)
{
    std::vector<std::int64_t> path;
    std::vector<std::unique_ptr<Board>> boards;
    for (std::int64_t i = last;;) {
        std::int64_t parent = 0;
        auto b = std::make_unique<Board>(start);
        if (!seen.position(i, parent, *b)) return std::nullopt;
        path.push_back(i);
        boards.push_back(std::move(b));
        if (parent < 0) break;
        i = parent;
    }
    std::reverse(path.begin(), path.end());
    std::reverse(boards.begin(), boards.end());
    std::vector<SolutionMove> out;
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        Board work = *boards[k];
        if (auto m = findmove(moves, work, path[k] == 0, *boards[k + 1], false)) out.push_back(std::move(*m));
    }
    Board work = *boards.back();
    eachmove(moves, work, last == 0, [&](const FoundMove& f, const Board&) {
        if (!f.won) return Flow::go;
        out.push_back(routeof(moves, f));
        return Flow::stop;
    });
    return out;
}

namespace {

// The positions the store has queued, each once, in the order they came.
struct StoreQueue {
    std::vector<std::int32_t> positions{0};
    std::vector<std::uint8_t> queued = std::vector<std::uint8_t>(slotcount, 0);

    StoreQueue() { queued[0] = 1; }
};

// Records the move f of store position n, its board on work, as the
// command loop records it, and queues the position it reaches, once;
// counts what could not be stored.
void recordexplored(PosStore& store, Walks& walks, Board& work, std::int32_t n, const FoundMove& f, StoreReport& report,
                    StoreQueue& queue)
{
    checkfull(store);
    DropResult r = recordmove(store, walks, work, n, {{f.fromx, f.fromy}, {f.tox, f.toy}}, f.won);
    switch (r.outcome) {
        case DropOutcome::stored: ++report.stored; [[fallthrough]];
        case DropOutcome::known:
            if (!queue.queued[static_cast<std::size_t>(r.pos)]) {
                queue.queued[static_cast<std::size_t>(r.pos)] = 1;
                queue.positions.push_back(r.pos);
            }
            break;
        case DropOutcome::givenup: ++(linkcount(store, n) == linkslots ? report.linksfull : report.storefull); break;
        case DropOutcome::gameup: ++report.storefull; break;
        case DropOutcome::samepos: break;
    }
}

}  // namespace

StoreReport storeexplored(SeenPositions& seen, PosStore& store, Walks& walks, MoveSearch& moves, Board& work,
                          std::int64_t expandedpositions)
{
    StoreReport report;
    StoreQueue queue;
    for (std::size_t q = 0; q < queue.positions.size();) {
        const std::size_t end = seen.askahead(store, moves, work, queue.positions, q);
        if (end == q) break;
        for (; q < end; ++q) {
            // Only the positions the search expanded, and the moves to
            // boards it saw; a won position has no moves.
            const std::int32_t n = queue.positions[q];
            if (iswon(store, n)) continue;
            loadboard(store, work, n);
            const std::int64_t index = seen.numberof(work);
            if (index < 0 || index >= expandedpositions) continue;
            eachmove(moves, work, index == 0, [&](const FoundMove& f, const Board&) {
                if (seen.numberof(work) < 0) return Flow::go;
                recordexplored(store, walks, work, n, f, report, queue);
                return Flow::go;
            });
        }
    }
    return report;
}

}  // namespace tess
