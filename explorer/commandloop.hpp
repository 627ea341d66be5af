// The explorer's command loop: one position of the graph on the screen at
// a time, a piece picked up with Enter and pushed with the cursor keys, the
// position reached recorded at the drop, and the keys that walk the graph.
#ifndef EXPLORER_COMMANDLOOP_HPP
#define EXPLORER_COMMANDLOOP_HPP

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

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

struct Explorer;

// Called each time the command loop waits for a key, with everything the
// keys so far did drawn: a front end that shows more than the terminal's
// screen (the web page's picture of the board) reads the explorer here.
using KeyWait = std::function<void(const Explorer&)>;

struct Explorer {
    Console& con;
    Board& board;
    PosStore& store;
    Walks& walks;
    WinDepths& windepths;  // the panel's wins, kept while the store is unchanged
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
    KeyWait keywait{};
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
// itself, which leaves only piece mode.
void drop(Explorer& e, bool won);

// Runs until Escape in cursor mode, then saves the graph and ends the
// program through the terminal; every fatal stop goes through bailout.
[[noreturn]] void commandloop(Explorer& e);

}  // namespace tess

#endif
