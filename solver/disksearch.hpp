// The search past its memory: where the seen table would pass the memory
// bound, the search goes on with its positions in files of a directory.
//
// The positions are kept twice. One file holds every position in the order
// of its number, its parent's number beside its board: the depth to expand
// next is read from there in one sequential pass, and a solution is walked
// back through it. Sorted files hold the same boards in the order of their
// hash and bytes, with their numbers; there are few of them, the newest the
// smallest, as two of like size are merged into one. The boards that the
// depth being expanded reaches are kept in memory, each once, as they come,
// until that memory is full; then they are sorted and one pass over the
// sorted files strikes out those seen before (delayed duplicate detection).
// Those left are numbered in the order they were met, which is the order
// of the search in memory, so that the numbers, the parents, the stops at a
// win or a limit and so the solution found are the same as there.
//
// The boards on disk are written as the cells that differ from the cells'
// usual values, each as the gap from the previous one and its value, which
// no widening of the seen table's layout changes.
#ifndef TESS_SOLVER_DISKSEARCH_HPP
#define TESS_SOLVER_DISKSEARCH_HPP

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/runfile.hpp"
#include "graph/posstore.hpp"
#include "graph/walks.hpp"
#include "rules/board.hpp"
#include "rules/movesearch.hpp"
#include "solver/crew.hpp"
#include "solver/search.hpp"
#include "solver/seentable.hpp"
#include "solver/tablepass.hpp"
#include "solver/wonbits.hpp"

namespace tess {

class SeenPositions;

class DiskSearch {
public:
    DiskSearch(RunDirectory& dir, const SearchOptions& options, const Board& start, const BoardCodec& codec);
    ~DiskSearch();
    DiskSearch(const DiskSearch&) = delete;
    DiskSearch& operator=(const DiskSearch&) = delete;

    // Writes the positions of the seen table into the directory, in the
    // order of their numbers; the search goes on from `resume`, the
    // position whose moves the memory bound cut short, taken again whole.
    // False where the disk failed.
    bool takeseen(const SeenTable& seen, const BoardCodec& codec, std::int64_t resume);

    // The won positions of a whole search among those takeseen wrote; the
    // search marks those it numbers on the way.
    void takewins(WonBits wins);
    const WonBits& wins() const;

    // Once the caller let go of its table: sorts what takeseen wrote and
    // searches on. `first` is the calling thread's move enumeration, whose
    // count of pushes holds those tried so far. A failure of the disk ends
    // the search with SearchOutcome::failed and its reason.
    SearchResult run(Crew& crew, MoveSearch& first);

    // The positions of the search once it has ended, as storeexplored
    // (explored.hpp) reads them: each board looked up in the sorted files,
    // those of a batch of the store's positions at once.
    std::unique_ptr<SeenPositions> positions();

    // The positions read back for the level's table, as readmoves and
    // readboards (tablepass.hpp) read them: the numbered file in one pass,
    // and the boards of a batch's moves looked up in the sorted files at
    // once (diskgraph.cpp).
    bool tablemoves(Crew& crew, std::int64_t expanded, const TableVisit& visit, const TableTake& take,
                    std::string& failure);
    bool tableboards(Crew& crew, const TableVisit& visit, std::string& failure);

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace tess

#endif
