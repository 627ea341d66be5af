// What a level's whole graph of positions holds, in figures: every position
// the start reaches, which of them are won, from which a win can still be
// reached and which are dead, the shortest solutions and how many there
// are, the positions on them where only one move keeps the way to a win as
// short, the moves that throw a win away, and how the positions spread over
// their moves to a win. The level's table (leveltable.hpp) carries them, so
// that every program that reads a table shows the same; as text for a
// reader at a terminal and as one JSON object for scripts.
#ifndef TESS_GRAPH_TABLEFIGURES_HPP
#define TESS_GRAPH_TABLEFIGURES_HPP

#include <cstdint>
#include <string>
#include <vector>

namespace tess {

// Positions or moves at one count of moves.
struct MovesCount {
    std::int64_t moves = 0;
    std::int64_t count = 0;
};

struct TableFigures {
    std::int64_t positions = 0;  // every position reachable from the start
    std::int64_t won = 0;
    std::int64_t winnable = 0;   // positions from which a win can be reached, the won ones included
    std::int64_t dead = 0;       // positions from which no win can be reached
    std::int64_t shortest = -1;  // moves of a shortest solution; -1 for none
    // How many different shortest solutions there are (sequences of
    // positions from the start to a won position, each step a move), in
    // decimal digits: exact, however many.
    std::string solutions = "0";
    // Positions on a shortest solution, not won, from which one move alone
    // leads one move nearer to a win.
    std::int64_t forced = 0;
    // Moves from a position that can reach a win into a dead one, by the
    // moves from the start to the position they are made from.
    std::int64_t traps = 0;
    std::vector<MovesCount> trapsbydepth;  // ascending, the depths that have some
    // Positions by their moves to a win, ascending from 0 (the won ones),
    // every count up to the largest; the dead ones are `dead`.
    std::vector<std::int64_t> bydistance;
};

// The figures as lines of text: a label, the number right-aligned with the
// others and its unit; then the traps by depth and the positions by moves
// to a win, one line each.
std::string tablefigurestext(const TableFigures& f);

// The figures as one JSON object on one line.
std::string tablefiguresjson(const TableFigures& f);

}  // namespace tess

#endif
