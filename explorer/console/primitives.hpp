// The console primitives: the only routines through which the explorer
// talks to its terminal. Colours and the cursor are set with ANSI escape
// sequences on an 80 x 25 screen; keys come back as DOS key codes, with
// the terminal's escape sequences translated by a small table.
#ifndef TESS_CONSOLE_PRIMITIVES_HPP
#define TESS_CONSOLE_PRIMITIVES_HPP

#include <cstdint>
#include <span>
#include <string_view>

#include "explorer/console/terminal.hpp"

namespace tess {

constexpr int screencolumns = 80;
constexpr int screenrows = 25;
// How long a terminal may take to send the rest of an escape sequence
// before the ESC counts as the escape key on its own.
constexpr int escapewait = 50;

// Key codes of getkey: ordinary keys are their byte, extended keys 256
// plus the code that follows the DOS prefix.
constexpr int keybackspace = 8;
constexpr int keyenter = 13;
constexpr int keyescape = 27;
// Any escape sequence not in the table: an ignored key.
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

struct Console {
    Terminal& term;
    // The attribute that setattr last wrote; the terminal starts in 7.
    std::int32_t lastattr = 7;
    // A byte read past a lone ESC: the first byte of the next key.
    std::int32_t heldbyte = nobyte;
};

// Writes one SGR sequence for attribute a (low byte only), unless it is
// lastattr already.
void setattr(Console& con, int a);

// Puts the cursor on column, row (1-based, low byte of each).
void cursorto(Console& con, int column, int row);

// Fills the 80 x 25 screen with spaces in the current colour and homes
// the cursor.
void clearscreen(Console& con);

// Waits for one key and returns its key code; 27 from the end of input on.
int getkey(Console& con);

// The key code of an escape sequence, given without its ESC (as "[A");
// keyunknown for a sequence not in the table.
int keyfromsequence(std::string_view sequence);

// Reads at most 9 characters of one line (fewer if the buffer is smaller
// than 10 bytes) and ends them with NUL. The line feed is not stored; the
// rest of a longer line stays in the input.
void inputline(Console& con, std::span<char> buffer);

// The one fatal path: shows the message, waits for input, exit code 1.
[[noreturn]] void bailout(Console& con, std::string_view message);

// Board column index to letter: 0-25 "A"-"Z", then "a" onward.
char columnletter(int i);

void writetext(Console& con, std::string_view text);

// The only feedback for a refused key.
void bell(Console& con);

}  // namespace tess

#endif
