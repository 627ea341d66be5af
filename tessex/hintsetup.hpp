// tessex --hints: the level's table opened before the first screen, or
// made first where there is none and the level is small, and handed to the
// explorer's hint line. A table that cannot be used leaves the session
// without hints, and the line says why; what became of the table is said
// on standard error at the end of the run.
#ifndef TESS_TESSEX_HINTSETUP_HPP
#define TESS_TESSEX_HINTSETUP_HPP

#include "explorer/hints.hpp"
#include "explorer/startup.hpp"
#include "solver/hinttable.hpp"

namespace tess {

// The table and the hints of one session; they stay where they are while
// the session runs.
struct SessionHints {
    HintTable table;
    Hints hints;
};

// For a session opened up to its first screen (openexplorer).
void sethintsup(Session& s, SessionHints& h);

// Before the end of the run: a block of the table found damaged on the
// way, noted for standard error.
void notehintdamage(Session& s, const SessionHints& h);

}  // namespace tess

#endif
