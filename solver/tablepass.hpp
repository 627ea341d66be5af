// An ended search's positions read back for the level's table: every
// position in the order of its number, a batch at a time, with the
// positions its moves lead to, found again with the rules' move
// enumeration and looked up among the positions; and every position's
// board alone. The search in memory reads its seen table, the one on disk
// its files; the crew reads the positions of a batch at once. Only the
// solver's own files include it.
#ifndef TESS_SOLVER_TABLEPASS_HPP
#define TESS_SOLVER_TABLEPASS_HPP

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graph/leveltable.hpp"
#include "rules/board.hpp"
#include "solver/crew.hpp"
#include "solver/search.hpp"
#include "solver/wonbits.hpp"

namespace tess {

// Set on a target that a winning move leads to.
constexpr std::uint32_t winmark = 0x80000000;

// The positions [first, first + parents.size()) and their moves: each
// one's parent (-1 for the start), how many positions its moves lead to,
// and their numbers, ascending and each once, one position's after the
// other's, with winmark where a move to it wins; a move back to the
// position itself is none.
struct TableBatch {
    std::int64_t first = 0;
    std::vector<std::int64_t> parents;
    std::vector<std::uint32_t> counts;
    std::vector<std::uint32_t> targets;
};

// Called on the crew, for each position once: the member that reads it,
// its number, and its board as the kept cells where it differs from their
// usual values (searchusual), which is all a search's boards are kept as.
using TableVisit = std::function<void(int member, std::int64_t number, const std::vector<CellValue>& changes)>;
using TableTake = std::function<void(TableBatch& batch)>;

// Reads every position of the search that s ended, each board handed to
// visit; and the moves of the first `expanded` positions that are not won,
// handed to take a batch at a time, in the order of the numbers. False,
// with the reason, where the files on disk failed.
bool readmoves(Solver& s, Crew& crew, std::int64_t expanded, const TableVisit& visit, const TableTake& take,
               std::string& failure);

// Reads every position's board, handed to visit.
bool readboards(Solver& s, Crew& crew, const TableVisit& visit, std::string& failure);

// The won positions of the whole search that s ended.
const WonBits& searchwins(const Solver& s);

// Each kept cell's usual value (the start's, or empty floor where a piece
// stands at the start), from which the boards' changes are counted.
std::vector<std::uint16_t> searchusual(const Solver& s);

// Keeps the targets from `from` on ascending and each once, without
// `self`, marked where any move to it won.
void keeptargets(std::vector<std::uint32_t>& targets, std::size_t from, std::uint32_t self);

}  // namespace tess

#endif
