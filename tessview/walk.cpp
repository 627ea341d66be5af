// Building the pictures of a walk through the stored positions.
#include "tessview/walk.hpp"

#include "tessview/positions.hpp"

namespace viewer {
namespace {

std::size_t cellindex(int i, int j) { return static_cast<std::size_t>((j - 1) * largestlevel + (i - 1)); }

Frame positionframe(const tess::PosStore& s, tess::Board& b, std::int32_t n, std::int32_t move)
{
    Level lv;
    tess::loadboard(s, b, n);
    boardfromposition(lv, b);
    return takeframe(lv, move);
}

// The pictures after each push of the move from stored position `from` to
// `to` but the last, whose picture is that of `to`. False when the move
// cannot be found again between the two boards; it is then one step. The
// move search goes here: from the board of `from` it finds the move whose
// drop gives the board of `to` (pick-up cell and pushes), which is played
// push by push on b, a frame taken after each push.
bool addpushframes(Walk& /*w*/, const tess::PosStore& /*s*/, tess::Board& /*b*/, std::int32_t /*from*/,
                   std::int32_t /*to*/, std::int32_t /*move*/)
{
    return pushsteps;
}

}  // namespace

Frame takeframe(const Level& lv, std::int32_t move)
{
    Frame f;
    for (int j = 1; j <= largestlevel; ++j)
        for (int i = 1; i <= largestlevel; ++i)
            f.cells[cellindex(i, j)] = lv.board[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    f.ankhx = lv.ankhx;
    f.ankhy = lv.ankhy;
    f.move = move;
    return f;
}

void showframe(Level& lv, const Frame& f)
{
    for (auto& column : lv.board) column.fill(emptycell);
    for (int j = 1; j <= largestlevel; ++j)
        for (int i = 1; i <= largestlevel; ++i)
            lv.board[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = f.cells[cellindex(i, j)];
    lv.ankhx = f.ankhx;
    lv.ankhy = f.ankhy;
}

std::string movestatus(std::int32_t k, std::int32_t m)
{
    return "Move " + std::to_string(k) + " of " + std::to_string(m);
}

void buildwalk(Walk& w, const tess::PosStore& s, tess::Board& b, const std::vector<std::int32_t>& path, Steps steps)
{
    w.frames.clear();
    w.moves = path.empty() ? 0 : static_cast<std::int32_t>(path.size() - 1);
    for (std::size_t k = 0; k < path.size(); ++k) {
        const auto move = static_cast<std::int32_t>(k);
        if (k > 0 && steps == Steps::pushes) addpushframes(w, s, b, path[k - 1], path[k], move);
        w.frames.push_back(positionframe(s, b, path[k], move));
    }
}

}  // namespace viewer
