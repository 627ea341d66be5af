// The moves of one position as the enumeration finds them: which, in which
// order, with which pushes and which canonical board after the drop; and the
// move found again between two boards.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rules/move.hpp"
#include "rules/movesearch.hpp"
#include "rules/notation.hpp"
#include "rules/relabel.hpp"
#include "tests/rules/boardtext.hpp"
#include "tests/support/leveltext.hpp"

namespace tess::testing {
namespace {

// "B2 (B2)-(D2) RR A|B" : the pick-up square, the move as the panel writes
// it, the pushes (U R D L), then "drop" or "won" for a move that ended by
// itself, and the board after the drop.
std::string spell(const MoveRoute& r, const Board& after)
{
    std::string s;
    s += columnletter(r.pickx);
    s += std::to_string(r.picky + 1) + " " + movenotation(r.fromx, r.fromy, r.tox, r.toy) + " ";
    for (Direction d : r.pushes) s += d.dy < 0 ? 'U' : d.dx > 0 ? 'R' : d.dy > 0 ? 'D' : 'L';
    if (r.won)
        s += " won";
    else if (r.autodrop)
        s += " drop";
    return s + " " + tilerows(after);
}

struct EachCase {
    const char* name;
    const char* rows;
    bool start;
    std::vector<std::string> moves;
};

void PrintTo(const EachCase& c, std::ostream* os) { *os << c.name; }

class EachMove : public ::testing::TestWithParam<EachCase> {};

TEST_P(EachMove, GivesTheMovesInTheirOrder)
{
    const EachCase& c = GetParam();
    auto b = loadrows(c.rows);
    relabelpieces(*b);
    const Grid position = b->board;
    MoveSearch m;
    std::vector<std::string> got;
    MovesEnd e = eachmove(m, *b, c.start, [&](const FoundMove& f, const Board& after) {
        got.push_back(spell(routeof(m, f), after));
        return Flow::go;
    });
    EXPECT_EQ(e, MovesEnd::done);
    EXPECT_EQ(got, c.moves);
    EXPECT_EQ(b->board, position);
}

INSTANTIATE_TEST_SUITE_P(Positions, EachMove,
                         ::testing::Values(
                             // Breadth first over the pushes; a board met again is no new move.
                             EachCase{"OnePieceInACorridor",
                                      "######|#A   #|######",
                                      false,
                                      {"B2 (B2)-(C2) R ######|# A  #|######", "B2 (B2)-(D2) RR ######|#  A #|######",
                                       "B2 (B2)-(E2) RRR ######|#   A#|######"}},
                             // At the start the drop right after the pick-up counts too.
                             EachCase{"TheStartDropsWhereItPickedUp",
                                      "#####|#A  #|#####",
                                      true,
                                      {"B2 (B2)-(B2)  #####|#A  #|#####", "B2 (B2)-(C2) R #####|# A #|#####",
                                       "B2 (B2)-(D2) RR #####|#  A#|#####"}},
                             // Pieces in the order of a row-by-row scan, picked up at their first
                             // cell; the cursor goes to the anchor; the drop relabels.
                             EachCase{
                                 "PiecesInScanOrder",
                                 "#####|# BB#|#A  #|#####",
                                 false,
                                 {"C2 (C2)-(C3) D #####|#   #|#ABB#|#####", "C2 (C2)-(B2) L #####|#AA #|#B  #|#####",
                                  "B3 (B3)-(B2) U #####|#ABB#|#   #|#####", "B3 (B3)-(C3) R #####|# AA#|# B #|#####",
                                  "B3 (B3)-(D3) RR #####|# AA#|#  B#|#####"}},
                             // A piece on exit floor leaves: the move ends by itself, with the
                             // push, before the Enter of the board it was pushed from.
                             EachCase{"ExitFloorEndsTheMove",
                                      "#####|#A *#|#####",
                                      false,
                                      {"B2 (B2)-(D2) RR drop #####|#  *#|#####", "B2 (B2)-(C2) R #####|# A*#|#####"}},
                             EachCase{"GoalFloorWins", "####|#@.#|####", false, {"B2 (B2)-(C2) R won ####|# .#|####"}}),
                         [](const auto& info) { return info.param.name; });

TEST(EachMove, StopsWhenTheVisitorSaysSoAndPutsThePositionBack)
{
    auto b = loadrows("######|#A   #|######");
    const Grid position = b->board;
    MoveSearch m;
    int seen = 0;
    EXPECT_EQ(
        eachmove(m, *b, false, [&](const FoundMove&, const Board&) { return ++seen == 2 ? Flow::stop : Flow::go; }),
        MovesEnd::stopped);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(b->board, position);
}

// With anchors, the moves of those pieces alone, as the whole enumeration
// gives them: for each bundled level's start, one piece at a time and all
// but one, blobs of both kinds and sliders among them.
TEST(EachMove, OfGivenAnchorsTheMovesOfThosePiecesInTheirOrder)
{
    for (const std::string& name : testing::bundledlevels()) {
        SCOPED_TRACE(name);
        const std::string text = testing::bundledlevel(name);
        auto b = testing::loadtext(text);
        relabelpieces(*b);
        MoveSearch m;
        struct Found {
            std::size_t anchor;
            std::string move;
        };
        std::vector<Found> all;
        eachmove(m, *b, true, [&](const FoundMove& f, const Board& after) {
            all.push_back({static_cast<std::size_t>(f.fromx * maxside + f.fromy), spell(routeof(m, f), after)});
            return Flow::go;
        });
        CellSet anchors;
        for (const Found& f : all) anchors.set(f.anchor);
        for (std::size_t a = 0; a < anchors.size(); ++a) {
            if (!anchors.test(a)) continue;
            for (bool only : {true, false}) {
                CellSet chosen = only ? CellSet().set(a) : CellSet(anchors).reset(a);
                std::vector<std::string> expected;
                for (const Found& f : all)
                    if (chosen.test(f.anchor)) expected.push_back(f.move);
                std::vector<std::string> got;
                const Grid position = b->board;
                eachmove(
                    m, *b, true,
                    [&](const FoundMove& f, const Board& after) {
                        got.push_back(spell(routeof(m, f), after));
                        return Flow::go;
                    },
                    &chosen);
                EXPECT_EQ(got, expected) << "anchor " << a / maxside << "," << a % maxside
                                         << (only ? " alone" : " left out");
                EXPECT_EQ(b->board, position);
            }
        }
    }
}

TEST(FindMove, GivesThePushesFromOneBoardToTheNext)
{
    auto from = loadrows("#####|# BB#|#A  #|#####");
    auto to = loadrows("#####|#AA #|#B  #|#####");
    MoveSearch m;
    auto r = findmove(m, *from, false, *to, false);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(spell(*r, *to), "C2 (C2)-(B2) L #####|#AA #|#B  #|#####");
    EXPECT_EQ(tilerows(*from), "#####|# BB#|#A  #|#####");
}

TEST(FindMove, FindsNothingWhereNoMoveLeads)
{
    auto from = loadrows("#####|#A# #|#####");
    auto to = loadrows("#####|# #A#|#####");
    MoveSearch m;
    EXPECT_FALSE(findmove(m, *from, false, *to, false).has_value());
    // The win must match as well: the board without the @ is reached only
    // by winning.
    auto won = loadrows("####|#@.#|####");
    auto empty = loadrows("####|# .#|####");
    EXPECT_FALSE(findmove(m, *won, false, *empty, false).has_value());
    EXPECT_TRUE(findmove(m, *won, false, *empty, true).has_value());
}

// The cells of a board's area, one cellword after the other.
std::string areabytes(const Board& b)
{
    std::string s;
    for (int x = 0; x < b.areawidth; ++x)
        s.append(reinterpret_cast<const char*>(b.board[x].data()),
                 static_cast<std::size_t>(b.areaheight) * sizeof(cellword));
    return s;
}

using Drops = std::set<std::pair<std::string, bool>>;

// Every drop of the held piece found the long way: whole boards, the
// command loop's own push and drop, every board under way kept with its
// cursor.
Drops dropsbyhand(const Board& held)
{
    Drops drops;
    std::set<std::string> seen;
    std::deque<Board> open{held};
    auto key = [](const Board& b) { return areabytes(b) + char(b.cursorx) + char(b.cursory); };
    seen.insert(key(held));
    while (!open.empty()) {
        Board b = open.front();
        open.pop_front();
        Board dropped = b;
        dropboard(dropped);
        drops.insert({areabytes(dropped), false});
        for (Direction d : pickorder) {
            Board next = b;
            const MoveResult r = push(next, d.dx, d.dy);
            if (!piecemoved(r)) continue;
            if (dropsitself(r)) {
                dropboard(next);
                drops.insert({areabytes(next), r == MoveResult::won});
            } else if (seen.insert(key(next)).second) {
                open.push_back(next);
            }
        }
    }
    return drops;
}

// From boards under way of every bundled level's start (each move's pushes
// played part of the way), the held piece's drops are those that the
// command loop's keys reach, and the board is given back as it came.
TEST(EachDrop, GivesTheDropsThatTheKeysReachFromABoardUnderWay)
{
    for (const std::string& name : testing::bundledlevels()) {
        SCOPED_TRACE(name);
        auto b = testing::loadtext(testing::bundledlevel(name));
        relabelpieces(*b);
        MoveSearch m;
        std::vector<MoveRoute> routes;
        eachmove(m, *b, true, [&](const FoundMove& f, const Board&) {
            if (routes.size() < 24) routes.push_back(routeof(m, f));
            return Flow::go;
        });
        for (const MoveRoute& r : routes) {
            Board held = *b;
            held.cursorx = r.pickx;
            held.cursory = r.picky;
            ASSERT_TRUE(pickup(held));
            const std::size_t pushes = r.autodrop ? r.pushes.size() - 1 : r.pushes.size();
            for (std::size_t k = 0; k < pushes / 2; ++k)
                ASSERT_EQ(push(held, r.pushes[k].dx, r.pushes[k].dy), MoveResult::moved);
            SCOPED_TRACE(movenotation(r.fromx, r.fromy, held.cursorx, held.cursory));
            Drops got;
            Board on = held;
            EXPECT_EQ(eachdrop(m, on,
                               [&](const FoundMove& f, const Board& after) {
                                   got.insert({areabytes(after), f.won});
                                   return Flow::go;
                               }),
                      MovesEnd::done);
            const Drops expected = dropsbyhand(held);
            EXPECT_EQ(got.size(), expected.size());
            for (const auto& [cells, won] : expected) {
                Board after = held;
                for (int x = 0; x < after.areawidth; ++x)
                    std::memcpy(after.board[x].data(), cells.data() + x * after.areaheight * sizeof(cellword),
                                static_cast<std::size_t>(after.areaheight) * sizeof(cellword));
                EXPECT_TRUE(got.contains({cells, won})) << tilerows(after) << (won ? " won" : "");
            }
            EXPECT_EQ(on.board, held.board);
            EXPECT_EQ(on.cursorx, held.cursorx);
            EXPECT_EQ(on.cursory, held.cursory);
            gatherpiece(held, held.cursorx, held.cursory);
            EXPECT_EQ(on.piecemask, held.piecemask);
        }
    }
}

TEST(EachDrop, StopsWhenTheVisitorSaysSo)
{
    auto b = loadrows("######|#A   #|######");
    b->cursorx = 1;
    b->cursory = 1;
    ASSERT_TRUE(pickup(*b));
    const Grid held = b->board;
    MoveSearch m;
    int seen = 0;
    EXPECT_EQ(eachdrop(m, *b, [&](const FoundMove&, const Board&) { return ++seen == 2 ? Flow::stop : Flow::go; }),
              MovesEnd::stopped);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(b->board, held);
}

}  // namespace
}  // namespace tess::testing
