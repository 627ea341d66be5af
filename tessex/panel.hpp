// The status panel beside the board: the move count, the move that led
// here, every explored move with the best known solution through it, and
// the state of the position and of the store.
#ifndef TESSEX_PANEL_HPP
#define TESSEX_PANEL_HPP

#include <array>
#include <cstdint>

#include "tessex/primitives.hpp"
#include "graph/posstore.hpp"

namespace tess {

constexpr int panelcolumn = 50;

// One flag per movelink of the shown position: 1 when it leads to a win.
using LinkWins = std::array<std::uint8_t, linkslots>;

// Panel lines 1 and 2: "Moves:" and "Previous move:".
void showmoveinfo(Console& con, const PosStore& store, std::int32_t p);

// The whole panel for position p; fills linkwins.
void showpanel(Console& con, PosStore& store, std::int32_t p, LinkWins& linkwins);

}  // namespace tess

#endif
