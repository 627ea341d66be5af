// The hint line of tessex --hints: for the position on the screen, its
// moves to the nearest win as the level's table holds them; while a piece
// is held, which of its pushes keep the shortest way (moving that piece on
// from there, a drop can reach a position one move nearer a win) and
// whether Enter does, the drop where it stands.
//
// Where it stands: line 25 from column 1, below the board, which takes
// lines 1 to its height + 1, left of the cursor's square at column 50; free
// under every board of at most 23 rows. A taller board reaches line 25, and
// the line goes to column 57 of it instead, after the cursor's square
// (which takes at most columns 50 to 55; no board passes column 52), in a
// short form of at most 23 characters. The panel's own lines end by line
// 24 but for a won position with 20 explored moves, which no session and
// no search gives it: a won position has no moves. The line is written with
// the explorer's primitives, only where it changed, and leaves the colour
// as it found it.
#ifndef TESS_EXPLORER_HINTS_HPP
#define TESS_EXPLORER_HINTS_HPP

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "explorer/primitives.hpp"
#include "graph/leveltable.hpp"
#include "rules/board.hpp"
#include "rules/movesearch.hpp"

namespace tess {

// Why a session with hints has none to give.
enum class HintsOff : std::uint8_t {
    on,       // the table is there
    notable,  // there is none, and the level is too large to make it at once
    refused,  // the level's table is damaged or another level's
};

// The cells of the hint line as they are to be shown.
struct HintLine {
    static constexpr int widest = 48;
    std::array<char, widest> text{};
    std::array<std::uint8_t, widest> attrs{};
    int length = 0;
    int column = 0;  // where it stands: 0 for nowhere yet
    int row = 0;
    bool operator==(const HintLine&) const = default;
};

// Everything the hints hold, set up once: no key allocates.
struct Hints {
    LevelTable* table = nullptr;  // the level's table; null where off says why there is none
    HintsOff off = HintsOff::on;
    std::string name;  // the level as the user named it, for "tessolve --table NAME"
    MoveSearch moves;
    std::unique_ptr<Board> work = std::make_unique<Board>();
    std::vector<std::uint8_t> key;  // room for a board's key in the table
    // The position on the screen as the table has it.
    TableEntry here;
    // The held piece: whether its marks are found for the board as it is,
    // bit d for pickorder[d] and heldenter for the drop where it stands;
    // `unsure` where a move passed too many boards to follow it to its end.
    bool marksknown = false;
    std::uint8_t marks = 0;
    bool unsure = false;
    // A block of the table found damaged in the session, said once at its end.
    bool damaged = false;
    HintLine shown;  // what the screen shows
};

constexpr std::uint8_t heldenter = 0x10;

// Readies the hints for the table (null with the reason it is off).
void sethints(Hints& h, LevelTable* table, HintsOff off, std::string name);

// The position now shown is on b: looked up, and the held piece's marks
// forgotten. A position the store holds as won is won, whatever the table
// says of its board: the session reached it by a win where the table's
// search reached that board first without one.
void hintposition(Hints& h, const Board& b, bool won);

// The held piece was picked up or pushed: its marks are found again.
void hintheld(Hints& h);

// The screen was cleared: nothing of the line is on it.
void hintcleared(Hints& h);

// The line as it is to be shown for the board on the screen (the held
// piece's marks found where they are not yet), at its place for the board.
HintLine hintline(Hints& h, const Board& b, bool picked);

// Writes the line where it differs from what the screen shows.
void showhints(Console& con, Hints& h, const Board& b, bool picked);

}  // namespace tess

#endif
