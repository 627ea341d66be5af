// What the special tiles do once a piece has come to rest: pluses used up,
// loose ankhs fixing ankhs and waking sleepers, the "@" piece marking gates,
// pieces leaving on exit floor and the win on goal floor; and the opening of
// the gate groups at every drop.
#ifndef TESS_RULES_EFFECTS_HPP
#define TESS_RULES_EFFECTS_HPP

#include "rules/board.hpp"

namespace tess {

// What the tiles did after a move.
enum class Effect {
    none,     // nothing, or only gates marked: the piece stays held
    changed,  // the board changed by itself: the held piece is put down
    won,      // the "@" piece left on goal floor: put down, and won
};

// Runs after a performed shift, with piecemask holding the moved piece at
// its new place: t is the tile code the cursor cell had before the move and
// (nx, ny) where that cell came to stand.
Effect tileeffects(Board& b, cellword t, int nx, int ny);

// Every sleeper becomes a one-cell letter piece with a code of its own,
// numbered upwards from the largest code on the board.
void wakesleepers(Board& b);

// Clears the marked gates of every gate group that has no unmarked gate left.
void opengates(Board& b);

}  // namespace tess

#endif
