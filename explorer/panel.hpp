// The status panel beside the board: the move count, the move that led
// here, every explored move with the best known solution through it, and
// the state of the position and of the store.
#ifndef TESS_EXPLORER_PANEL_HPP
#define TESS_EXPLORER_PANEL_HPP

#include <array>
#include <cstdint>

#include "explorer/primitives.hpp"
#include "graph/posstore.hpp"
#include "graph/walks.hpp"

namespace tess {

constexpr int panelcolumn = 50;
// The cursor's square stands on the screen's last row, below the panel.
constexpr int squarerow = screenrows;

// Panel lines 1 and 2: "Moves:" and "Previous move:".
void showmoveinfo(Console& con, const PosStore& store, std::int32_t p);

// The whole panel for position p, with the lowest win through each of its
// links as findlinkwins gave them.
void showpanel(Console& con, const PosStore& store, std::int32_t p, const LinkWins& linkwins);

}  // namespace tess

#endif
