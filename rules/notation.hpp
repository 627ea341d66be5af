// How the programs write squares, moves and keys down: a square by its
// column letter and its row counted from 1, as the board's edges name it
// ("B3"); a move by its pick-up square and its final cursor square
// ("(B3)-(D3)"); and the explorer's keys by the DOS key codes its command
// loop reads, in which a recorded solution is spelled.
#ifndef TESS_RULES_NOTATION_HPP
#define TESS_RULES_NOTATION_HPP

#include <string>

namespace tess {

// Key codes: ordinary keys are their byte, extended keys 256 plus the code
// that follows the DOS prefix.
constexpr int keybackspace = 8;
constexpr int keyenter = 13;
constexpr int keyescape = 27;
// Any escape sequence not in the terminal's table: an ignored key.
constexpr int keyunknown = 256;
constexpr int keyf1 = 315;
constexpr int keyf2 = 316;
constexpr int keyf3 = 317;
constexpr int keyf4 = 318;
constexpr int keyf5 = 319;
constexpr int keyf6 = 320;
constexpr int keyf7 = 321;
constexpr int keyf8 = 322;
constexpr int keyf9 = 323;
constexpr int keyf10 = 324;
constexpr int keyhome = 327;
constexpr int keyup = 328;
constexpr int keypageup = 329;
constexpr int keyleft = 331;
constexpr int keyright = 333;
constexpr int keyend = 335;
constexpr int keydown = 336;
constexpr int keypagedown = 337;
constexpr int keyinsert = 338;
constexpr int keydelete = 339;
constexpr int keyshiftf1 = 340;  // Shift+F1 to Shift+F10 are 340 to 349
constexpr int keyshiftf9 = 348;
constexpr int keyf11 = 389;
constexpr int keyf12 = 390;

// Board column index to letter: 0-25 "A"-"Z", then "a" onward.
char columnletter(int i);

// "B3": the square of column x, row y (both from 0).
std::string squarename(int x, int y);

// "(B3)-(D3)": the move from column fromx, row fromy to tox, toy (all from 0).
std::string movenotation(int fromx, int fromy, int tox, int toy);

}  // namespace tess

#endif
