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

// The values that the boards' changes put in each kept cell and how many
// boards have each, as one member of the crew counted them, and how many
// boards it counted.
struct CellCounts {
    std::vector<std::vector<std::pair<std::uint16_t, std::int64_t>>> cells;
    std::int64_t boards = 0;

    void count(const std::vector<CellValue>& changes);
};

// Each kept cell's values, ascending, and its commonest, from the counts
// of every member; a cell without a change holds its base value.
void palettesof(const std::vector<CellCounts>& counts, const std::vector<std::uint16_t>& base,
                std::vector<std::vector<std::uint16_t>>& palettes, std::vector<std::uint16_t>& usual);

// How many kept cells of the board that differs from the base by
// `changes` are away from the values `usual`; `away` is the count of the
// base's own cells away from them.
std::uint32_t cellsaway(const std::vector<std::uint16_t>& base, const std::vector<std::uint16_t>& usual,
                        std::uint32_t away, const std::vector<CellValue>& changes);

// Sorts the records of `recordbytes` bytes by their bytes.
void sortrecords(std::vector<std::uint8_t>& records, std::uint32_t recordbytes, Crew& crew);

}  // namespace tess

#endif
