// The graph of a level's shortest solutions, found in its table: every
// position on one (its moves from the start and to a win add up to the
// shortest solution's), every move between two of them that brings a win
// one move nearer, found by the rules' own move search and looked up among
// them, and how many shortest solutions pass through each position. The
// counts come out of the moves and are held against the table's figures.
#ifndef TESS_TESSGRAPH_SOLUTIONGRAPH_HPP
#define TESS_TESSGRAPH_SOLUTIONGRAPH_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "graph/leveltable.hpp"
#include "rules/board.hpp"
#include "rules/movesearch.hpp"
#include "tessgraph/bigcount.hpp"

namespace tess {

struct SolutionNode {
    std::uint32_t depth = 0;  // moves from the start
    std::uint32_t towin = 0;  // moves to a win; 0 for the end of a solution
    bool start = false;
    bool won = false;   // the end of a solution: a won position, or the board a winning move leaves
    BigCount through;   // the shortest solutions that pass through it
    std::string count;  // the same in decimal
};

// One move of the graph: the first of the rules' moves between the two
// positions, or the first that wins, named as the panel names it.
struct SolutionEdge {
    int from = 0;
    int to = 0;
    std::uint8_t fromx = 0, fromy = 0, tox = 0, toy = 0;
    bool wins = false;
};

enum class SolutionsMade {
    made,
    nosolution,  // no win can be reached from the start
    damaged,     // a record names a value its cell never holds
    toomany,     // a move passes more boards than the move search holds
    mismatch,    // the moves do not give the table's count of solutions
};

struct SolutionGraph {
    SolutionsMade status = SolutionsMade::made;
    std::vector<SolutionNode> nodes;  // the start first, by moves from the start
    std::vector<SolutionEdge> edges;
    std::string solutions = "0";  // counted from the moves: the start's ways to a win
    std::int64_t forced = 0;      // positions, not won, with one move alone on the graph
};

// The graph from a table checked whole, for the level whose start (lettered,
// its gates in place) is `start`.
SolutionGraph solutiongraph(const LevelTable& t, const Board& start, MoveSearch& m);

}  // namespace tess

#endif
