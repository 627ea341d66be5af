// The table's records: the values each kept cell holds over all positions
// and how often, from which the table's codec is made, and the records,
// sorted by their bytes on the crew. Only the solver's own files include
// it.
#ifndef TESS_SOLVER_TABLERECORDS_HPP
#define TESS_SOLVER_TABLERECORDS_HPP

#include <cstdint>
#include <utility>
#include <vector>

#include "graph/leveltable.hpp"
#include "rules/board.hpp"
#include "solver/crew.hpp"

namespace tess {

// The values of each kept cell and how many positions hold each, as one
// member of the crew counted them.
struct CellCounts {
    std::vector<std::vector<std::pair<std::uint16_t, std::int64_t>>> cells;
    bool beyond = false;  // a value past 16 bits, which no table holds

    void count(const std::vector<Place>& kept, const Board& b);
};

// Each kept cell's values, ascending, and its commonest, from the counts
// of every member.
void palettesof(const std::vector<CellCounts>& counts, std::vector<std::vector<std::uint16_t>>& palettes,
                std::vector<std::uint16_t>& usual);

// The most kept cells of b away from their usual values.
std::uint32_t cellsaway(const std::vector<Place>& kept, const std::vector<std::uint16_t>& usual, const Board& b);

// Sorts the records of `recordbytes` bytes by their bytes.
void sortrecords(std::vector<std::uint8_t>& records, std::uint32_t recordbytes, Crew& crew);

}  // namespace tess

#endif
