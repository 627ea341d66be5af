// Every move of one position, found with the rules as the command loop
// makes a move: the piece under a cell is picked up (`pickup`), pushed any
// number of times (`push`, cursor step included) and dropped, with Enter or
// at once when a push drops it by itself; the drop opens the gates and
// relabels (`dropboard`). Within one move the pushes walk a region of
// intermediate boards, searched breadth first; each board a drop gives, in
// its canonical form, is the result of one move. The moves come in a fixed
// order, so a move found once is found again by the same enumeration: the
// solver keeps only the boards of its positions, and a program that has two
// boards of a path finds the pushes that lead from one to the other.
#ifndef TESS_RULES_MOVESEARCH_HPP
#define TESS_RULES_MOVESEARCH_HPP

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "rules/board.hpp"
#include "rules/move.hpp"

namespace tess {

// The intermediate boards of one move are bounded: no more of them than
// this many bytes would hold as whole boards, two bytes a cell and two for
// the cursor. Each is kept as the few cells it changes, so they take less.
constexpr std::size_t maxmovebytes = std::size_t{256} << 20;

// One move as the enumeration meets it.
struct FoundMove {
    std::uint8_t pickx, picky;  // the cell Enter is pressed on
    std::uint8_t fromx, fromy;  // the cursor after Enter: the anchor of the piece
    std::uint8_t tox, toy;      // the cursor at the drop
    bool autodrop;              // the last push dropped the piece by itself; no Enter follows
    bool won;
    // For routeof: the intermediate board the last push started from or
    // Enter dropped, and the pickorder index of the push that dropped by
    // itself, -1 for Enter.
    std::int32_t state;
    std::int8_t lastpush;
};

// One move spelled out push by push, as the keys play it.
struct MoveRoute {
    std::uint8_t pickx = 0;  // the cell Enter is pressed on
    std::uint8_t picky = 0;
    std::uint8_t fromx = 0;  // the cursor after Enter: the anchor of the piece
    std::uint8_t fromy = 0;
    std::uint8_t tox = 0;  // the cursor at the drop
    std::uint8_t toy = 0;
    std::vector<Direction> pushes;
    bool autodrop = false;  // the last push dropped the piece by itself; no Enter follows
    bool won = false;
};

enum class Flow { go, stop };

// What the enumeration hands each move to: the move, and the board after its
// drop in canonical form. Refers to the caller's callable, which outlives
// the call, so that handing it over neither copies nor allocates.
class MoveVisitor {
public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, MoveVisitor>)
        // Implicit, so that a lambda is passed as it stands; the requires
        // clause keeps the copy and the move for the class's own.
        MoveVisitor(F&& f)  // NOLINT(bugprone-forwarding-reference-overload)
        : object_(const_cast<void*>(static_cast<const void*>(&f))),
          call_([](void* o, const FoundMove& m, const Board& b) {
              return (*static_cast<std::remove_reference_t<F>*>(o))(m, b);
          })
    {
    }

    Flow operator()(const FoundMove& m, const Board& b) const { return call_(object_, m, b); }

private:
    void* object_;
    Flow (*call_)(void*, const FoundMove&, const Board&);
};

enum class MovesEnd {
    done,     // every move was handed over
    stopped,  // the visitor asked to stop
    toomany,  // one move's intermediate boards passed the bound of maxmovebytes
};

// The intermediate boards and the tables that find the pieces, defined in
// movesearch.cpp.
struct MoveScratch;

// What an enumeration works with, kept from one position to the next so
// that nothing is allocated per move; it fits itself to the board's area.
struct MoveSearch {
    MoveSearch();
    ~MoveSearch();
    MoveSearch(const MoveSearch&) = delete;
    MoveSearch& operator=(const MoveSearch&) = delete;

    std::unique_ptr<MoveScratch> scratch;
    std::int64_t pushes = 0;  // pushes tried, counted over every enumeration
};

// The bytes an enumeration's scratch holds: its tables and the room its
// intermediate boards have grown to.
std::size_t scratchbytes(const MoveSearch& m);

// A set of cells of the board, board[x][y] at bit x * maxside + y.
using CellSet = std::bitset<maxside * maxside>;

// Hands every move from the position on b to visit, in a fixed order, with
// b holding the board after the move's drop; b holds the position again
// when eachmove returns. `start` says that b is the level's start (position
// 0): the drop right after the pick-up counts there, and the drop opens the
// gates that the level text marked, whichever piece moved. Elsewhere that
// drop would give the position back and is left out. With `anchors`, only
// the moves of the pieces whose anchor (a move's from-cell) is in the set
// are searched and handed over, in the same order.
MovesEnd eachmove(MoveSearch& m, Board& b, bool start, MoveVisitor visit, const CellSet* anchors = nullptr);

// Every drop of the piece held on b, a board of a move under way: the
// piece under the cursor is held (the cursor on its anchor, as a pick-up
// or a push leaves it), and the pushes go on from there as the command
// loop's keys would. The drop of b as it stands comes first, then the drops
// after pushes, breadth first; each board is handed over as the command
// loop's drop leaves it: the gates opened, then relabelled. A drop that
// gives the position the move began from is handed over too: b alone does
// not say which it was. The from-cell of each move is the cursor on b.
// When eachdrop returns, b holds the board and the cursor as they were,
// and piecemask the piece under the cursor.
MovesEnd eachdrop(MoveSearch& m, Board& b, MoveVisitor visit);

// The move that visit was handed, spelled out push by push; asked for
// inside the visitor, while the move's intermediate boards are at hand.
MoveRoute routeof(const MoveSearch& m, const FoundMove& f);

// The first move, in eachmove's order, from the position on b whose drop
// gives the canonical board `to` (its measured area) with the given win;
// none when there is no such move. b holds the position again afterwards.
std::optional<MoveRoute> findmove(MoveSearch& m, Board& b, bool start, const Board& to, bool won);

}  // namespace tess

#endif
