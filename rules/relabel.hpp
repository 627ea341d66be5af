// Canonical relabelling: the letter pieces are renamed "A", "B", ... in the
// order in which a row-by-row scan first meets them, so that boards which
// differ only in the names of their pieces become equal cell for cell.
#ifndef TESS_RULES_RELABEL_HPP
#define TESS_RULES_RELABEL_HPP

#include "rules/board.hpp"

namespace tess {

// Copies the measured area of board into oldboard.
void saveoldboard(Board& b);

// True for the codes relabelpieces never changes: empty floor, the special
// tiles and every code with sliderflag.
bool keptcode(cellword t);

// The label that follows l in the sequence A-Z, a-z, 0x7B onward.
cellword nextlabel(cellword l);

// Rebuilds board from oldboard with canonical piece codes; consumes the
// snapshot (relabelled cells of oldboard read as empty floor afterwards).
void relabelpieces(Board& b);

}  // namespace tess

#endif
