// A hint from the level's table: how many moves a position is from the
// nearest win, and the same after each move from it, every move named as
// the explorer's panel names it ("(B3)-(D3)"). The moves come from the
// rules' own enumeration; those that lead to one position are one move of
// the graph, named by the first of them, or by the first that wins. A move
// that wins counts as a win even where its board is one that the table
// holds as not won (another move reached it first without a win), as the
// solver counts it. For tessolve --hint, and for the explorer and the web
// page, which hold a loaded table.
#ifndef TESS_GRAPH_TABLEHINT_HPP
#define TESS_GRAPH_TABLEHINT_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "graph/leveltable.hpp"
#include "rules/board.hpp"
#include "rules/movesearch.hpp"

namespace tess {

struct HintMove {
    std::uint8_t fromx = 0;  // the move as the panel writes it: the cursor after Enter ...
    std::uint8_t fromy = 0;
    std::uint8_t tox = 0;  // ... and at the drop
    std::uint8_t toy = 0;
    std::uint32_t distance = nowinmoves;  // moves to a win after it; 0 where it wins
    bool wins = false;                    // the move wins, or reaches a won position
};

enum class HintStatus {
    given,
    notintable,  // the table holds no such position
    damaged,     // a block the hint read does not match its checksum
    incomplete,  // a move leads to a position the table does not hold: it is not this level's
};

struct Hint {
    HintStatus status = HintStatus::given;
    std::uint32_t distance = nowinmoves;  // the position's own moves to a win; 0 for a won one
    std::uint32_t depth = 0;              // its moves from the start
    std::vector<HintMove> moves;          // none from a won position, which has no moves
};

// The hint for the position on b (b holds it again afterwards); `start`
// says that it is the level's start, position 0, whose moves differ.
Hint tablehint(LevelTable& t, MoveSearch& m, Board& b, bool start);

// "(B3)-(D3)".
std::string hintnotation(const HintMove& m);

// The hint as lines of text, for stored position `position`: the
// position's moves to a win, then each move and its moves to a win, or
// "no win".
std::string hinttext(const Hint& h, std::int32_t position);

// The hint as one JSON object on one line; null for "no win".
std::string hintjson(const Hint& h, std::int32_t position);

}  // namespace tess

#endif
