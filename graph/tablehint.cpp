// The hint: the table looked up for the position and for the board after
// each of its moves.
#include "graph/tablehint.hpp"

#include <string_view>
#include <unordered_map>

#include "rules/notation.hpp"

namespace tess {

namespace {

// The mark of the position itself among those its moves reach.
constexpr std::size_t nomove = static_cast<std::size_t>(-1);

}  // namespace

Hint tablehint(LevelTable& t, MoveSearch& m, Board& b, bool start)
{
    Hint h;
    const TableEntry here = findposition(t, b);
    if (here.damaged) h.status = HintStatus::damaged;
    if (!here.found) {
        if (!here.damaged) h.status = HintStatus::notintable;
        return h;
    }
    h.distance = here.distance;
    h.depth = here.depth;
    if (here.distance == 0) return h;
    std::vector<std::uint8_t> key(std::max<std::size_t>(keybytes(t.codec), 1));
    // Each position the moves reach, and the move listed for it.
    std::unordered_map<std::string, std::size_t> listed;
    if (encodeboard(t.codec, b, key.data())) listed.emplace(std::string(key.begin(), key.end()), nomove);
    eachmove(m, b, start, [&](const FoundMove& f, const Board& after) {
        // One move to each position: the others are the same move of the
        // graph, but for a winning one, which names it where the first did
        // not win.
        if (encodeboard(t.codec, after, key.data())) {
            auto [it, added] = listed.emplace(std::string(key.begin(), key.end()), h.moves.size());
            if (!added) {
                if (it->second != nomove && f.won && !h.moves[it->second].wins)
                    h.moves[it->second] = {f.fromx, f.fromy, f.tox, f.toy, 0, true};
                return Flow::go;
            }
        }
        const TableEntry e = findposition(t, after);
        if (e.damaged) {
            h.status = HintStatus::damaged;
            return Flow::stop;
        }
        if (!e.found) {
            h.status = HintStatus::incomplete;
            return Flow::stop;
        }
        const bool wins = f.won || e.distance == 0;
        h.moves.push_back({f.fromx, f.fromy, f.tox, f.toy, wins ? 0 : e.distance, wins});
        return Flow::go;
    });
    if (h.status != HintStatus::given) h.moves.clear();
    return h;
}

std::string hintnotation(const HintMove& m) { return movenotation(m.fromx, m.fromy, m.tox, m.toy); }

namespace {

std::string movestext(std::uint32_t d)
{
    if (d == nowinmoves) return "no win";
    return std::to_string(d) + (d == 1 ? " move" : " moves");
}

}  // namespace

std::string hinttext(const Hint& h, std::int32_t position)
{
    const std::string p = "Position " + std::to_string(position);
    if (h.distance == 0) return p + " is won.\n";
    std::string out = p + ": " + (h.distance == nowinmoves ? "no win" : movestext(h.distance) + " to a win") + ".\n";
    if (h.moves.empty()) return out + "It has no moves.\n";
    out += "After each move:\n";
    for (const HintMove& m : h.moves) {
        const std::string name = hintnotation(m);
        out += "  " + name + std::string(name.size() < 12 ? 12 - name.size() : 1, ' ') +
               (m.wins                     ? "wins"
                : m.distance == nowinmoves ? "no win"
                                           : movestext(m.distance) + " to a win") +
               "\n";
    }
    return out;
}

std::string hintjson(const Hint& h, std::int32_t position)
{
    auto moves = [](std::uint32_t d) { return d == nowinmoves ? std::string("null") : std::to_string(d); };
    std::string out = "{\"position\":" + std::to_string(position) + ",\"moves\":" + moves(h.distance) +
                      ",\"fromstart\":" + std::to_string(h.depth) + ",\"after\":[";
    for (std::size_t i = 0; i < h.moves.size(); ++i)
        out += std::string(i ? "," : "") + "{\"move\":\"" + hintnotation(h.moves[i]) +
               "\",\"moves\":" + moves(h.moves[i].distance) + ",\"wins\":" + (h.moves[i].wins ? "true" : "false") + "}";
    return out + "]}\n";
}

}  // namespace tess
