// The graph of a level's positions as the table is made from it: the
// moves read back from the search, turned round so that each position
// knows the positions that move to it; the moves from every position to
// the nearest win, by a breadth-first search backwards from the won
// positions; and the figures of the graph. Only the solver's own files
// include it.
#ifndef TESS_SOLVER_TABLEGRAPH_HPP
#define TESS_SOLVER_TABLEGRAPH_HPP

#include <cstdint>
#include <vector>

#include "graph/tablefigures.hpp"
#include "solver/crew.hpp"
#include "solver/tablepass.hpp"
#include "solver/wonbits.hpp"

namespace tess {

struct TableGraph {
    std::int64_t positions = 0;
    std::uint64_t moves = 0;           // pairs of positions, each once
    std::vector<std::uint32_t> depth;  // moves from the start
    // The moves as read, a batch at a time, until they are turned round:
    // each position's count of moves and the batches' targets.
    std::vector<std::uint32_t> movecount;
    std::vector<std::vector<std::uint32_t>> batches;
    std::vector<std::int64_t> batchfirst;  // each batch's first position
    std::vector<std::uint32_t> winners;    // the positions with a winning move, ascending
    // Then the positions that move to t: sources[firstsource[t]] up to
    // sources[firstsource[t + 1]], with winmark where such a move wins.
    std::vector<std::uint64_t> firstsource;
    std::vector<std::uint32_t> sources;
    std::vector<std::uint32_t> distance;  // moves to the nearest win, nowinmoves for none
    std::vector<std::uint32_t> nearest;   // the positions that reach a win, by their distance
    std::uint32_t maxdepth = 0;
    std::int64_t maxdistance = -1;  // -1: no position reaches a win
};

// The graph of `positions` positions, empty.
void startgraph(TableGraph& g, std::int64_t positions);

// Takes a batch of the moves that readmoves reads, in order.
void takebatch(TableGraph& g, TableBatch& b);

// Turns the moves round on the crew, letting go of them as they are.
void turngraph(TableGraph& g, Crew& crew);

// The moves to the nearest win of every position: 0 for the won ones, else
// the fewest moves after which a move wins or reaches a won position. A
// win is the move's, as the solver counts it: a winning move that reaches
// a board some other move reached first, without a win, wins all the same.
void workdistances(TableGraph& g, const WonBits& wins, Crew& crew);

TableFigures graphfigures(const TableGraph& g, const WonBits& wins);

}  // namespace tess

#endif
