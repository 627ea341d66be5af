// Building the pictures of a walk through the stored positions.
#include "picture/walk.hpp"

#include <memory>

#include "picture/panel.hpp"
#include "picture/positions.hpp"
#include "picture/renderer.hpp"
#include "rules/move.hpp"
#include "rules/movesearch.hpp"

namespace tess::viewer {
namespace {

std::size_t cellindex(int i, int j) { return static_cast<std::size_t>((j - 1) * largestlevel + (i - 1)); }

Frame positionframe(const tess::PosStore& s, tess::Board& b, std::int32_t n, std::int32_t move)
{
    Level lv;
    tess::loadboard(s, b, n);
    boardfromposition(lv, b);
    return takeframe(lv, move);
}

// What finding the pushes of a move again works with: the move search and
// the board the move is to reach.
struct PushSearch {
    tess::MoveSearch search;
    tess::Board target;
};

// The pictures after each push of the move from stored position `from` to
// `to` but the last, whose picture is that of `to`: the move is found again
// with the move search, from its start board to the board it reaches, and
// played push by push. False when no move leads from the one board to the
// other (only a file that does not fit the level holds such a pair); the
// move is then one step.
bool addpushframes(PictureWalk& w, PushSearch& p, const tess::PosStore& s, tess::Board& b, std::int32_t from,
                   std::int32_t to, std::int32_t move)
{
    tess::loadboard(s, b, from);
    tess::loadboard(s, p.target, to);
    const bool won = tess::iswon(s, to);
    const std::optional<tess::MoveRoute> route = tess::findmove(p.search, b, from == 0, p.target, won);
    if (!route) return false;
    b.cursorx = route->pickx;
    b.cursory = route->picky;
    if (!tess::pickup(b)) return false;
    const std::size_t before = w.frames.size();
    Level lv;
    for (std::size_t k = 0; k + 1 < route->pushes.size(); ++k) {
        if (!tess::piecemoved(tess::push(b, route->pushes[k].dx, route->pushes[k].dy))) {
            w.frames.resize(before);
            return false;
        }
        boardfromposition(lv, b);
        w.frames.push_back(takeframe(lv, move));
    }
    return true;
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

void drawframe(Graphics& g, Level& lv, std::string_view t, std::string_view u, const Frame& f, std::int32_t moves)
{
    g.pixels.fill(black);
    showframe(lv, f);
    setupscreen(g, t, u, movestatus(f.move, moves));
    drawcells(g, lv);
}

void buildwalk(PictureWalk& w, const tess::PosStore& s, tess::Board& b, const std::vector<std::int32_t>& path,
               Steps steps)
{
    w.frames.clear();
    w.moves = path.empty() ? 0 : static_cast<std::int32_t>(path.size() - 1);
    std::unique_ptr<PushSearch> pushes;
    if (steps == Steps::pushes) {
        pushes = std::make_unique<PushSearch>();
        pushes->target = b;  // the level's size and gate groups
    }
    for (std::size_t k = 0; k < path.size(); ++k) {
        const auto move = static_cast<std::int32_t>(k);
        if (k > 0 && pushes) addpushframes(w, *pushes, s, b, path[k - 1], path[k], move);
        w.frames.push_back(positionframe(s, b, path[k], move));
    }
}

}  // namespace tess::viewer
