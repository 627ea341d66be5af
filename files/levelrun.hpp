// The opening of a level for a run, in the order every program takes it:
// the level its name finds, its copy in the user's levels where the run is
// to write beside a level it may not write, the level file opened (and kept
// open), the answer file's lock, and the level text read. Each program says
// what went wrong in the shared words; the steps and their order are here once.
#ifndef TESS_FILES_LEVELRUN_HPP
#define TESS_FILES_LEVELRUN_HPP

#include <string>
#include <string_view>

#include "files/levelfile.hpp"
#include "files/levelname.hpp"
#include "rules/board.hpp"

namespace tess {

// Whether the run will write the answer file: then it works on a copy of a
// level it may not write beside, and holds the lock; or another file beside
// the level (its table), on such a copy too but without the lock, which
// keeps the answer file alone; else it opens the level for reading only and
// takes no lock.
enum class RunWrites { answers, beside, nothing };

enum class LevelOpen {
    opened,    // the level text is in the board, the file open (and locked)
    nocopy,    // the level may not be written beside and no copy could be had: copyerror says why
    cantopen,  // the level file could not be opened: error says why
    busy,      // another program holds the lock of its answer file
    cantread,  // the level file could not be read: error says why
};

// One level opened for a run; the file and its lock last as long as it does.
struct LevelRun {
    LevelPath path;        // the level played: the copy where there is one
    std::string original;  // the level that was copied, when path is its copy; else empty
    std::string copyerror;
    int error = 0;
    LevelFile file;
    AnswerLock lock;
};

// Opens the level the name finds, reads its text into b (setleveltext,
// not yet measured) and says how far it came.
LevelOpen openlevel(LevelRun& run, std::string_view name, RunWrites writes, Board& b);

// What stopped an opening that did not come through, as "PATH: REASON" in
// the words every program uses; `program` names the one that lists the
// levels where the name found none.
std::string openproblem(const LevelRun& run, LevelOpen opened, std::string_view name, std::string_view program);

}  // namespace tess

#endif
