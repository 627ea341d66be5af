// Canonical relabelling: the letter pieces are renamed "A", "B", ... in the
// order in which a row-by-row scan first meets them, so that boards which
// differ only in the names of their pieces become equal cell for cell.
#ifndef TESS_RULES_RELABEL_HPP
#define TESS_RULES_RELABEL_HPP

#include "rules/board.hpp"

namespace tess {

// True for the codes relabelpieces never changes: empty floor, the special
// tiles and every code with sliderflag. Inline, as every scan of a board
// asks it of each cell.
inline bool keptcode(cellword t)
{
    if (t & sliderflag) return true;
    switch (t) {
        case emptytile:
        case sleepertile:
        case walltile:
        case looseankhtile:
        case blobtile:
        case fixedankhtile:
        case plustile:
        case markedgatetile:
        case blobtile2:
        case gatetile:
        case playertile: return true;
        default: return false;
    }
}

// The label that follows l in the sequence A-Z, a-z, 0x7B onward.
cellword nextlabel(cellword l);

// Gives the pieces of the measured area their canonical codes, in place.
void relabelpieces(Board& b);

}  // namespace tess

#endif
