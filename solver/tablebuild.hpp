// The level's table, made with the solver's own search: every position the
// start reaches (a whole search: a won position has no moves, as in the
// explorer), then the moves of each found again and looked up among the
// positions, which gives the graph of the level; then the moves from every
// position to the nearest win, by a breadth-first search backwards from
// the won positions over that graph, and the figures of the graph; last
// the table's records, each board packed in the table's own codec
// (graph/leveltable.hpp), sorted. The search in memory and the one on disk
// make the same table, byte for byte, and so does every count of threads.
//
// The graph is held in memory, whichever way the search went: four bytes
// for each move of it (eight while its sources are gathered) and some
// thirty for each position, beside what the search holds.
#ifndef TESS_SOLVER_TABLEBUILD_HPP
#define TESS_SOLVER_TABLEBUILD_HPP

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graph/tablefigures.hpp"
#include "solver/search.hpp"

namespace tess {

struct TableBuild {
    SearchResult search;  // the whole search: the table is made where it explored every position
    bool built = false;
    TableFigures figures;
    std::uint64_t moves = 0;           // the graph's moves: pairs of positions, each once
    std::vector<std::uint8_t> header;  // the file is the header, then the records
    std::vector<std::uint8_t> records;
    std::string failure;  // the files on disk failed as the positions were read back, or the memory ran out
};

// Called as the table's moves are read back, after each batch of
// positions: how many positions are read, of how many.
using TableProgress = std::function<void(std::int64_t read, std::int64_t positions)>;

// Searches every position the start of s reaches (its options with
// `whole`, at most tablecapacity positions) and, where the search explored
// them all, makes the table. A search that ends at a limit or fails leaves
// built false, and `search` says why.
TableBuild buildtable(Solver& s, SearchOptions options, const TableProgress& progress = {});

// Makes the table of the search that s just ended with `result`: every
// position it numbered, the first result.expanded of them with their
// moves, the others as if they had none. Exact for a whole search that
// explored every position; a benchmark times it on a search cut at a
// bound. False, with out.failure, where the disk or the memory failed.
bool tableofsearch(Solver& s, const SearchResult& result, int threads, TableBuild& out,
                   const TableProgress& progress = {});

}  // namespace tess

#endif
