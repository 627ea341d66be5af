// The console primitives: the only routines through which the explorer
// talks to its terminal. Colours and the cursor are set with ANSI escape
// sequences on an 80 x 25 screen; keys come back as DOS key codes, with
// the terminal's escape sequences translated by a small table.
#ifndef TESS_EXPLORER_PRIMITIVES_HPP
#define TESS_EXPLORER_PRIMITIVES_HPP

#include <cstdint>
#include <span>
#include <string_view>

#include "explorer/terminal.hpp"
#include "rules/notation.hpp"

namespace tess {

constexpr int screencolumns = 80;
constexpr int screenrows = 25;
// How long a terminal may take to send the rest of an escape sequence
// before the ESC counts as the escape key on its own.
constexpr int escapewait = 50;

// What getkey gives when the window changed its size, or the program was
// resumed after a stop, while it waited: no key, but the screen wants
// drawing again. No byte of the input gives it.
constexpr int keywindow = 0x1000;
// Ctrl-Z: on a terminal it suspends the explorer; read from a pipe it is an
// ignored key.
constexpr int keysuspend = 26;

// A colour attribute is one byte: bits 0-2 the foreground colour, bit 3
// bold, bits 4-6 the background colour, bit 7 blink. The colours are
// numbered as the SGR sequences 30-37 and 40-47 number them.
namespace colour {
constexpr std::uint8_t black = 0;
constexpr std::uint8_t red = 1;
constexpr std::uint8_t green = 2;
constexpr std::uint8_t yellow = 3;
constexpr std::uint8_t blue = 4;
constexpr std::uint8_t magenta = 5;
constexpr std::uint8_t cyan = 6;
constexpr std::uint8_t white = 7;
}  // namespace colour

constexpr std::uint8_t attrbold = 0x08;
constexpr std::uint8_t attrblink = 0x80;
constexpr std::uint8_t onbackground(std::uint8_t c) { return static_cast<std::uint8_t>(c << 4); }

// The attributes of the explorer's text, all on black.
constexpr std::uint8_t plainattr = colour::white;                  // labels; the terminal starts in it
constexpr std::uint8_t valueattr = attrbold | colour::white;       // values, the cursor's square, bailout
constexpr std::uint8_t highlightattr = attrbold | colour::yellow;  // row numbers, counts, notices
constexpr std::uint8_t headerattr = attrbold | colour::cyan;       // the column letters
constexpr std::uint8_t quietattr = colour::cyan;                   // "None"

struct Console {
    Terminal& term;
    // The attribute that setattr last wrote; the terminal starts in plainattr.
    std::int32_t lastattr = plainattr;
    // A byte read past a lone ESC: the first byte of the next key.
    std::int32_t heldbyte = nobyte;
    // While the window is too small for the screen, drawing goes nowhere:
    // the screen is kept up to date in the program alone and drawn whole
    // once the window is large enough again. Only the bell still sounds.
    bool hidden = false;
    // The size of the window that the notice on it names.
    int hiddencolumns = 0;
    int hiddenrows = 0;
};

// Writes one SGR sequence for attribute a (low byte only), unless it is
// lastattr already.
void setattr(Console& con, int a);

// Puts the cursor on column, row (1-based, low byte of each).
void cursorto(Console& con, int column, int row);

// Fills the 80 x 25 screen with spaces in the current colour and homes
// the cursor.
void clearscreen(Console& con);

// Waits for one key and returns its key code; 27 from the end of input on,
// keywindow for a change of the window.
int getkey(Console& con);

// The key code of an escape sequence, given without its ESC (as "[A");
// keyunknown for a sequence not in the table.
int keyfromsequence(std::string_view sequence);

// Reads at most 9 characters of one line (fewer if the buffer is smaller
// than 10 bytes) and ends them with NUL. The line feed is not stored; the
// rest of a longer line stays in the input.
void inputline(Console& con, std::span<char> buffer);

// Draws again from here on after the screen was hidden; the next setattr
// writes its sequence, so the screen drawn then is what any full draw of a
// session writes.
void revealscreen(Console& con);

// The one fatal path, taken by the front end when the explorer stops with a
// message: shows it (on a hidden screen too) and waits for Enter with the
// terminal as it was found; the front end then ends the run with exit code
// 1. bailoutscreen and bailoutwait are its two halves, for a front end that
// is handed its input rather than waiting for it.
void bailout(Console& con, std::string_view message);
void bailoutscreen(Console& con, std::string_view message);
// Reads one byte, as the name line reads them.
void bailoutwait(Console& con);

// Whether getkey can read a whole key from the byte held back and the
// waiting bytes without asking for more, on an input that counts as a
// terminal's (an escape sequence is read as far as it came): false when
// nothing waits, or a prefix byte (0 or 224) still waits for its code.
bool keyready(const Console& con, std::string_view waiting);

void writetext(Console& con, std::string_view text);

// The only feedback for a refused key.
void bell(Console& con);

}  // namespace tess

#endif
