// tessolve --table and --hint: the level's table made with the solver's
// search and written beside the level, with its figures; and the hint for
// a stored position of the answer file read from it, the table made first
// where it is missing and the level small enough.
#ifndef TESS_TESSOLVE_TABLERUN_HPP
#define TESS_TESSOLVE_TABLERUN_HPP

#include <cstdint>
#include <functional>
#include <string>

#include "solver/search.hpp"
#include "solver/solverun.hpp"

namespace tess {

struct TableRunOptions {
    std::string name;
    bool hint = false;
    bool json = false;
    bool dryrun = false;          // --table: make the table and write nothing
    std::int32_t position = 0;    // --hint: the answer file's stored position
    bool positionsgiven = false;  // --max-positions was given
    SearchOptions search;         // threads, bounds and the disk of the search
    LimitSources sources;
    std::function<void(std::int64_t read, std::int64_t positions)> tableprogress;  // may be empty
    std::function<void()> clearprogress;
};

// The run of --table or --hint; its exit status: 0 a win can be reached
// (from the start, or from the position), 1 none can, 2 trouble.
int tablerun(const TableRunOptions& o);

}  // namespace tess

#endif
