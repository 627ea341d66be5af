// A walk from the start to a stored position as a series of pictures, one
// for each step: a step is one push of a piece, or one whole move. Each
// picture keeps the board cells the renderer reads and the move it belongs
// to, which the right status bar shows as "Move k of M".
#ifndef TESS_PICTURE_WALK_HPP
#define TESS_PICTURE_WALK_HPP

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graph/posstore.hpp"
#include "picture/graphics.hpp"
#include "picture/loading.hpp"
#include "rules/board.hpp"

namespace tess::viewer {

enum class Steps { pushes, moves };

// The pause after each step when none is asked for.
constexpr std::int32_t pushdelayms = 250;
constexpr std::int32_t movedelayms = 600;
constexpr std::int32_t defaultdelay(Steps steps) { return steps == Steps::pushes ? pushdelayms : movedelayms; }

struct Frame {
    // board[i][j] for lines j and columns i from 1 to 22, line by line.
    std::array<std::uint16_t, largestlevel * largestlevel> cells{};
    std::int32_t ankhx = 0;
    std::int32_t ankhy = 0;
    std::int32_t move = 0;  // 0 for the start
};

// The pictures of one walk, in the order they are shown.
struct PictureWalk {
    std::vector<Frame> frames;
    std::int32_t moves = 0;  // the moves from the start to the last position
};

// The picture lv holds, as a frame of the given move.
Frame takeframe(const Level& lv, std::int32_t move);

// Puts the frame's cells into lv, every other word 32, for the renderer.
void showframe(Level& lv, const Frame& f);

// "Move k of M".
std::string movestatus(std::int32_t k, std::int32_t m);

// One picture of a walk of that many moves on a cleared screen: the panel
// with level number t and name u, "Move k of M" in the right status bar,
// and the frame's board, put into lv.
void drawframe(Graphics& g, Level& lv, std::string_view t, std::string_view u, const Frame& f, std::int32_t moves);

// The walk along path, each position the parent of the next: the first
// position, then for each move its pushes one by one (pushes) or at once
// (moves). The last push of a move shows the stored position it reaches, so
// the drop's effects (gates opening) show with it. b holds the level as
// loadanswers leaves it, with its gate groups; its cells are used as scratch.
void buildwalk(PictureWalk& w, const tess::PosStore& s, tess::Board& b, const std::vector<std::int32_t>& path,
               Steps steps);

}  // namespace tess::viewer

#endif
