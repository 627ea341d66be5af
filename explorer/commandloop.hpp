// The explorer's keys, one at a time: one position of the graph on the
// screen at a time, a piece picked up with Enter and pushed with the cursor
// keys, the position reached recorded at the drop, and the keys that walk
// the graph. The front end owns the loop: it reads a key (getkey) and hands
// it to handlekey, which answers what the front end does next.
#ifndef TESS_EXPLORER_COMMANDLOOP_HPP
#define TESS_EXPLORER_COMMANDLOOP_HPP

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "explorer/panel.hpp"
#include "explorer/primitives.hpp"
#include "explorer/termscreen.hpp"
#include "graph/posstore.hpp"
#include "graph/walks.hpp"
#include "rules/board.hpp"

namespace tess {

// The random jumps draw from this generator, seeded alike in every run so
// that a scripted run reaches the same positions everywhere.
constexpr std::uint32_t randomseed = 34;

// What the front end does after the explorer's turn (the start, a key, the
// save at the end).
enum class Next : std::uint8_t {
    key,   // reads the next key and hands it to handlekey
    save,  // the user leaves (Escape in cursor mode): saveandend
    stop,  // a fatal stop: bailout with the message, then the end with exit code 1
    end,   // the run is over, with the exit code (the notes are on the terminal)
};

struct Outcome {
    Next next = Next::key;
    std::string_view message{};  // for stop: one of the fixed texts, never freed
    int code = 0;                // for end
};

constexpr Outcome nextkey{};
constexpr Outcome stopwith(std::string_view message) { return {Next::stop, message, 1}; }
constexpr Outcome endwith(int code) { return {Next::end, {}, code}; }

struct Hints;

struct Explorer {
    Console& con;
    Board& board;
    PosStore& store;
    Walks& walks;
    WinDepths& windepths;   // the panel's wins, kept while the store is unchanged
    std::string levelname;  // the answer file is levelname + ".AWR"
    std::int32_t curpos = 0;
    std::uint8_t picked = 0;
    std::uint8_t pickx = 0;
    std::uint8_t picky = 0;
    std::uint8_t shownx = 0;
    std::uint8_t showny = 0;
    std::int32_t colourscheme = 4;
    LinkWins linkwins{};
    std::mt19937 random{randomseed};
    // On a terminal: the cells shown marked as the held piece, and whether
    // the mark on the screen is up to date.
    MarkGrid marked{};
    std::uint8_t markshown = 0;
    // With hints (tessex --hints): the hint line and what it reads; null
    // without, and then nothing of it is written.
    Hints* hints = nullptr;
};

// Makes curpos the position on the screen: the store's fullness checked,
// its board loaded (which takes back a pending move) and its winning links
// found (looked up when the store is unchanged since they were last found).
void loadposition(Explorer& e);

// The screen drawn whole from what is in memory, a pending move included:
// the cleared screen, the board and the panel of curpos.
void drawscreen(Explorer& e);

// Full redraw of curpos: loadposition, then drawscreen.
void redrawall(Explorer& e);

// Puts the picked piece down: the board in canonical form is looked up and
// recorded from curpos (pickx, picky to the cursor cell), won when the push
// that put it down won, then shown with redrawall, unless it is curpos
// itself, which leaves only piece mode. A store with no free slot stops.
[[nodiscard]] Outcome drop(Explorer& e, bool won);

// The first screen of a session: redrawall, then the cursor put on its
// cell for the first key.
void firstscreen(Explorer& e);

// Does one key's work (a key code as getkey gives it) and, when the session
// goes on, puts the cursor label and the cursor for the next key.
[[nodiscard]] Outcome handlekey(Explorer& e, int key);

}  // namespace tess

#endif
