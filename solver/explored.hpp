// What is read of a search's positions once it has ended, alike for the
// search in memory and the one on disk: the moves of the path to its win,
// found again move by move (solutionpath), and the positions it explored,
// written into a position store as the command loop records moves
// (storeexplored). Each search offers its positions as SeenPositions.
#ifndef TESS_SOLVER_EXPLORED_HPP
#define TESS_SOLVER_EXPLORED_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "graph/posstore.hpp"
#include "graph/walks.hpp"
#include "rules/board.hpp"
#include "rules/movesearch.hpp"
#include "solver/search.hpp"

namespace tess {

// The positions a search numbered: the seen table in memory, or the files
// of a search on disk.
class SeenPositions {
public:
    virtual ~SeenPositions() = default;

    // Position i's parent (-1 for the start, position 0) and its kept cells
    // into b, whose walls are the start's; false where it cannot be read.
    virtual bool position(std::int64_t i, std::int64_t& parent, Board& b) = 0;

    // The number of the position whose board b holds, or -1 for none.
    virtual std::int64_t numberof(const Board& b) = 0;

    // Before storeexplored records the moves of the store's positions
    // queue[first] on, on work with moves: where numberof is slow alone,
    // the boards that a few of them and their moves give are looked up at
    // once. The end of the positions to record now, at least first + 1;
    // `first` where no more can be read (a failed disk).
    virtual std::size_t askahead(PosStore& store, MoveSearch& moves, Board& work,
                                 const std::vector<std::int32_t>& queue, std::size_t first);
};

// The moves from position 0 to position `last`, each found again as the
// first move to the next board of the path, and then the first winning
// move from there; empty where a position of the path cannot be read.
// start: position 0's board.
std::optional<std::vector<SolutionMove>> solutionpath(SeenPositions& seen, MoveSearch& moves, const Board& start,
                                                      std::int64_t last);

// storeexplored (search.hpp) for the positions `seen`: the moves of the
// store's positions, on work, each recorded as the command loop records
// it.
StoreReport storeexplored(SeenPositions& seen, PosStore& store, Walks& walks, MoveSearch& moves, Board& work,
                          std::int64_t expandedpositions);

}  // namespace tess

#endif
