// The solver: a breadth-first search over the moves of the explorer, made
// with the explorer's own rules (rules/movesearch). A move is what the
// command loop records: from a position that is not won, a piece picked up,
// pushed any number of times and dropped; the canonical boards that the
// drops give are the successors.
//
// Only the moves of a shortest solution are kept as key-level detail; the
// seen positions keep just their parent, and a solution's moves are found
// again by repeating the deterministic move enumeration along the path.
#ifndef TESS_SOLVER_SEARCH_HPP
#define TESS_SOLVER_SEARCH_HPP

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graph/posstore.hpp"
#include "graph/walks.hpp"
#include "rules/board.hpp"
#include "rules/movesearch.hpp"
#include "solver/seentable.hpp"

namespace tess {

class RunDirectory;

// The bound on positions that tessolve once took where none was given; the
// benchmarks still search to it. A search without a bound of its own now
// takes as many positions as its memory holds.
constexpr std::int64_t defaultmaxpositions = 4'000'000;

// The most threads a search uses.
constexpr int maxthreads = 256;

// The bound on the search's bytes where the program gives none.
constexpr std::size_t defaultmaxmemory = std::size_t{3} << 30;

// The memory bound covers the whole search. Of it, a quarter in whole
// mebibytes (nothing below 4 MiB) is the crew's work: each thread's scratch
// of the move enumeration and the moves a batch holds; the seen table may
// take the rest, which is where the search stops, the same for every count
// of threads. The work may take workallowance bytes beyond its share, and
// with what the program itself holds (its code, its stacks, the level, the
// answer file's image) a search's peak stays within the bound plus
// memoryoverhead bytes.
std::size_t workshare(std::size_t maxmemory);
constexpr std::size_t workallowance = std::size_t{8} << 20;
constexpr std::size_t memoryoverhead = std::size_t{32} << 20;

// One move of a solution, as the command loop makes it and the store
// records it.
using SolutionMove = MoveRoute;

struct SearchProgress {
    std::int64_t positions;
    int depth;
    std::int64_t pushes;
    std::size_t memory;     // what the memory bound counts: the seen table and the crew's work
    std::size_t seenbytes;  // the seen table alone; on disk, the bytes the disk holds
    std::uint64_t disk;     // the bytes the search's files hold on disk
};

struct SearchOptions {
    std::int64_t maxpositions = seencapacity;  // at most seencapacity
    std::size_t maxmemory = defaultmaxmemory;  // bytes the search may hold, as workshare says
    // Threads that expand positions at once. The search's result is the
    // same for every count: the positions are numbered, and ties decided,
    // as one thread would.
    int threads = 1;
    // Called after each position or batch while the search runs; may be empty.
    std::function<void(const SearchProgress&)> progress;
    // The widths the seen table starts at; the search is the same at any.
    SeenWidths widths;
    // Where the seen table would pass the memory bound, the search goes on
    // with its positions in files of this directory (see disksearch.hpp),
    // with the same result; null: it stops there.
    RunDirectory* disk = nullptr;
    // Every position the start reaches, not only those up to the first
    // win: a winning move numbers its board like any other move and the
    // search goes on; the position it makes is won and has no moves, as in
    // the explorer (wonpositions). Ends as `explored`, or at a limit.
    bool whole = false;
};

enum class SearchOutcome {
    solved,
    nosolution,  // every reachable position explored, none won
    limit,       // the position bound, the memory bound or a move's bound was reached
    failed,      // the disk failed (SearchResult::failure says how); the search ended there
    explored,    // a whole search: every reachable position explored
};

enum class LimitKind { none, positions, memory, movestates };

struct SearchResult {
    SearchOutcome outcome = SearchOutcome::nosolution;
    LimitKind limit = LimitKind::none;
    std::vector<SolutionMove> moves;
    std::int64_t positions = 0;   // distinct positions seen, the start included
    std::int64_t expanded = 0;    // positions whose moves were generated (the last maybe in part)
    int depth = 0;                // moves from the start of the last positions expanded; every
                                  // position of fewer moves was expanded whole, so no solution
                                  // is shorter than depth + 1 unless one was found
    std::int64_t pushes = 0;      // pushes tried
    int bitspercell = 0;          // the width of a kept cell in the seen table at the end
    std::size_t seenbytes = 0;    // what the seen table holds at the end
    std::uint64_t diskbytes = 0;  // the most that the files on disk held at once; 0: none were made
    std::string failure;          // what failed on disk
};

// Everything a search works with: position 0, the table of seen boards and
// the scratch of the move enumeration, in searchtables.hpp. Large: make it
// once, with std::make_unique<Solver>().
struct Solver {
    Solver();
    ~Solver();
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    struct Tables;
    std::unique_ptr<Tables> tables;
};

// Takes position 0 from `start` (its board and gate groups) and empties the
// tables.
void setupsolver(Solver& s, const Board& start);

// Searches breadth first from position 0 for a shortest won position.
SearchResult solve(Solver& s, const SearchOptions& options);

struct StoreReport {
    std::int64_t stored = 0;     // new positions written
    std::int64_t linksfull = 0;  // moves not stored: their position has 20 links
    std::int64_t storefull = 0;  // moves not stored: the store has no room
};

// Writes into `store` the positions that the last search reached, breadth
// first from position 0, each move recorded as the command loop records it
// (recordmove), as far as the store and the 20 links of a position allow.
// Only the first `expandedpositions` seen positions are expanded (those whose
// moves the search generated), and only moves to boards the search saw are
// recorded.
StoreReport storeexplored(Solver& s, PosStore& store, Walks& walks, std::int64_t expandedpositions);

}  // namespace tess

#endif
