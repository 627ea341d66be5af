// The move engine: gathering the piece under the cursor, the blocking rules,
// the slider rule and the one-cell shift, and on top of it the board actions
// of the command loop (push, pick up, drop) that the explorer and the solver
// share. Nothing here draws: a push answers what it did, and the caller
// redraws, drops or stops on the two consistency failures.
#ifndef TESS_RULES_MOVE_HPP
#define TESS_RULES_MOVE_HPP

#include <array>

#include "rules/board.hpp"

namespace tess {

// What a move did.
enum class MoveResult {
    blocked,  // the piece may not go so: nothing changed (a test: it may not)
    moved,    // the piece went one cell (a test: it may go)
    dropped,  // it went, and the tiles changed the board by themselves: it is put down at once
    won,      // it went, and the "@" piece left on goal floor: put down at once, and won
    // The two consistency failures of the shift, which a board the rules
    // made never gives; the board is as it was. The blocking rules refuse
    // every move that would enter a cell that is not empty, so of the two
    // only the leaving check is left to the shift.
    enterfault,
    leavefault,
};

// True when the piece went: moved, dropped by itself or won.
constexpr bool piecemoved(MoveResult r)
{
    return r == MoveResult::moved || r == MoveResult::dropped || r == MoveResult::won;
}

// True when the piece went and is put down at once.
constexpr bool dropsitself(MoveResult r) { return r == MoveResult::dropped || r == MoveResult::won; }

// The texts the explorer stops with on a consistency failure; "\345" is the
// single byte 0xE5.
inline constexpr char enterfaultmessage[] = "internal error from s\345dd";
inline constexpr char leavefaultmessage[] = "an another internal error";

// The text for a fault result, nullptr for blocked and moved.
const char* faultmessage(MoveResult r);

// How the tile code of the cursor cell gathers its piece.
enum class MoveKind {
    none,     // empty floor and the fixed tiles: nothing moves
    onecell,  // "$" and "+": the cell alone
    blob,     // "%" and "/": every blob cell connected to it
    letter,   // everything else: every inner cell with the same tile code
};

inline MoveKind movekind(cellword t)
{
    switch (t) {
        case emptytile:
        case walltile:
        case gatetile:
        case markedgatetile:
        case fixedankhtile:
        case sleepertile: return MoveKind::none;
        case looseankhtile:
        case plustile: return MoveKind::onecell;
        case blobtile:
        case blobtile2: return MoveKind::blob;
        default: return MoveKind::letter;
    }
}

struct Direction {
    int dx;
    int dy;
};

inline constexpr Direction moveup{0, -1};
inline constexpr Direction moveright{1, 0};
inline constexpr Direction movedown{0, 1};
inline constexpr Direction moveleft{-1, 0};

// The order in which picking up asks the directions.
inline constexpr std::array<Direction, 4> pickorder{moveup, moveright, movedown, moveleft};

// Makes the piece being moved (piecemask and its list) the piece under
// (x, y), gathered as a move of it would gather it: no cell for empty floor
// and the fixed tiles.
void gatherpiece(Board& b, int x, int y);

// Whether movepiece only tests a move or performs it.
enum class MoveMode { test, perform };

// Tests or performs the one-cell move of the piece under (x, y), of which
// only the low 8 bits count. Puts the cursor on the
// piece's anchor, also when the slider rule then refuses. A performed move
// shifts the piece and runs the tile effects at its new place; a test only
// answers moved or blocked and changes nothing but the cursor and piecemask.
MoveResult movepiece(Board& b, int x, int y, int dx, int dy, MoveMode mode);

// The command loop's cursor step: one cell in the direction, staying inside
// the measured area.
void stepcursor(Board& b, int dx, int dy);

// An arrow key in piece mode: the performed move at the cursor, then, when
// the piece went, the cursor step, so the cursor follows the piece.
MoveResult push(Board& b, int dx, int dy);

// Enter in cursor mode: tests the directions in pickorder and stops at the
// first that succeeds; the cursor is then on the piece's anchor.
bool pickup(Board& b);

// push, and movepiece's test at the cursor, for a caller that keeps the
// piece itself, as the move search does across the boards of one move:
// piecemask must hold the piece under the cursor as gatherpiece gathers it
// there, and is not gathered again. They do what push and the test do;
// after a push that went, piecemask holds the piece at its new place, as
// push leaves it, and after any other push or a test the piece it held.
MoveResult pushheld(Board& b, int dx, int dy);
MoveResult testheld(Board& b, int dx, int dy);

// The board part of a drop: opens the gates, then brings board into its
// canonical lettering.
void dropboard(Board& b);

}  // namespace tess

#endif
