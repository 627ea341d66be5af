// The solver: a breadth-first search over the moves of the explorer, made
// with the explorer's own rules. A move is what the command loop records:
// from a position that is not won, the piece under a cell is picked up
// (`pickup`), pushed any number of times (`push`, cursor step included) and
// dropped, with Enter or at once when a push changes the board by itself;
// the drop opens the gates and relabels (`dropboard`). Within one move the
// pushes walk a region of intermediate boards, searched breadth first as
// well; the canonical boards that the drops give are the successors.
//
// Only the moves of a shortest solution are kept as key-level detail; the
// seen positions keep just their parent, and a solution's moves are found
// again by repeating the deterministic move generation along the path.
#ifndef TESSOLVE_SEARCH_HPP
#define TESSOLVE_SEARCH_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "graph/posstore.hpp"
#include "graph/walks.hpp"
#include "rules/board.hpp"
#include "rules/move.hpp"
#include "tessolve/seentable.hpp"

namespace tess {

constexpr std::int64_t defaultmaxpositions = 4'000'000;

// The intermediate boards of one move are bounded by the bytes they take.
constexpr std::size_t maxmovebytes = std::size_t{256} << 20;

// Beyond this the seen table refuses to grow, whatever the position bound.
constexpr std::size_t maxseenbytes = std::size_t{3} << 30;

// One move as the command loop makes it and the store records it.
struct SolutionMove {
    std::uint8_t pickx = 0;  // the cell Enter is pressed on
    std::uint8_t picky = 0;
    std::uint8_t fromx = 0;  // the cursor after Enter: the anchor of the piece
    std::uint8_t fromy = 0;
    std::uint8_t tox = 0;  // the cursor at the drop
    std::uint8_t toy = 0;
    std::vector<Direction> pushes;
    bool autodrop = false;  // the last push dropped the piece by itself; no Enter follows
    bool won = false;
};

struct SearchProgress {
    std::int64_t positions;
    int depth;
    std::int64_t pushes;
};

struct SearchOptions {
    std::int64_t maxpositions = defaultmaxpositions;
    // Called now and then while the search runs; may be empty.
    std::function<void(const SearchProgress&)> progress;
};

enum class SearchOutcome {
    solved,
    nosolution,  // every reachable position explored, none won
    limit,       // the position bound, the memory bound or a move's bound was reached
};

enum class LimitKind { none, positions, memory, movestates };

struct SearchResult {
    SearchOutcome outcome = SearchOutcome::nosolution;
    LimitKind limit = LimitKind::none;
    std::vector<SolutionMove> moves;
    std::int64_t positions = 0;  // distinct positions seen, the start included
    std::int64_t expanded = 0;   // positions whose moves were generated (the last maybe in part)
    int depth = 0;               // moves from the start of the last positions expanded
    std::int64_t pushes = 0;     // pushes tried
};

// One intermediate board of a move: its cells that are not walls at the
// start, the cursor, and the push that reached it from its parent.
struct MoveStates {
    std::size_t stride = 0;  // words of one state: the kept cells, then the cursor key
    std::vector<std::uint16_t> cells;
    std::vector<std::int32_t> parent;
    std::vector<std::int8_t> direction;  // index into pickorder
    std::vector<std::uint16_t> cursor;   // x | y << 8
    std::int32_t count = 0;
    std::vector<std::uint32_t> slotstate;  // open addressing: state index, valid when
    std::vector<std::uint32_t> slotstamp;  // the stamp equals `stamp`
    std::uint32_t stamp = 0;
};

// Everything a search works with; about 100 kB beside its tables, so make
// it with std::make_unique<Solver>().
struct Solver {
    Board start;  // position 0 and the gate groups
    Board work;   // the board the moves are made on
    BoardCodec codec;
    SeenTable seen;
    MoveStates states;
    std::vector<std::uint16_t> posraw;      // the position being expanded, column by column
    std::vector<std::uint8_t> packed;       // scratch for one packed board
    std::vector<std::uint32_t> codestamp;   // letter codes picked in this position
    std::array<std::array<std::uint32_t, maxside>, maxside> blobstamp{};  // blob cells grouped
    std::array<std::array<std::uint16_t, maxside>, maxside> blobgroup{};  // the group of each blob cell
    std::array<std::array<std::int32_t, 2>, maxside * maxside> blobfirst{};  // first "%" and "/" cell of a group
    std::array<std::uint8_t, maxside * maxside> blobdone{};  // the group was picked up in this position
    std::uint32_t pickstamp = 0;
    std::int64_t pushes = 0;
    std::int64_t expanded = 0;
    std::int64_t maxpositions = defaultmaxpositions;
    LimitKind limit = LimitKind::none;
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
