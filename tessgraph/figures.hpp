// What a stored graph holds, in figures: its size, its wins, the shortest
// known solution, how much of it can still reach a win, its dead ends and
// how its positions spread over the move counts; as text for a reader at a
// terminal and as one JSON object for scripts.
#ifndef TESS_TESSGRAPH_FIGURES_HPP
#define TESS_TESSGRAPH_FIGURES_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "tessgraph/storegraph.hpp"

namespace tess {

// The positions with one move count.
struct DepthCount {
    int moves = 0;
    int positions = 0;
};

struct Figures {
    int positions = 0;
    int links = 0;
    int won = 0;
    int solution = -1;                  // moves of the shortest known solution, -1 for none
    std::vector<int> solutionpath;      // its posnums, from position 0 to the won position
    int winreachable = 0;               // positions from which a won one can be reached over links
    int nomove = 0;                     // positions without a stored move
    std::vector<DepthCount> histogram;  // one entry per move count that occurs, ascending
    bool storefull = false;             // the answer file's store had no room for more positions
    std::int64_t explored = 0;          // the positions the search that filled it explored, 0 where unknown
};

// What a full store means for the figures: "the store is full: stored N of
// M explored", or without the search's count "the store is full: positions
// beyond it were not kept"; empty when the store is not full.
std::string storenote(const Figures& f);

// The won position with the fewest moves (the lowest posnum of those), and
// the parents walked back from it to position 0: posnums from 0 to the won
// position. Empty when nothing is won. A parent chain that runs in a circle
// (which only a hand-made file can hold) ends where it would repeat itself.
std::vector<int> solutionpath(const StoreGraph& g);

// One flag per position index: a won position can be reached from it over
// stored links (a won position reaches itself).
std::vector<char> reacheswin(const StoreGraph& g);

Figures countgraph(const StoreGraph& g);

// The figures as lines of text, the histogram's bars scaled so that no line
// is longer than `width` columns.
std::string figurestext(const Figures& f, int width);

// The figures as one JSON object on one line.
std::string figuresjson(const Figures& f);

}  // namespace tess

#endif
