// The 80 x 25 screen that the explorer's output draws, read back from its
// bytes as a terminal of that size shows them: characters and colour
// attributes cell by cell. A front end without a terminal (the web page)
// draws this grid; the tests read native runs through it too, so both
// speak of the same screen.
#ifndef TESS_EXPLORER_SCREENGRID_HPP
#define TESS_EXPLORER_SCREENGRID_HPP

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "explorer/primitives.hpp"

namespace tess {

class ScreenGrid {
public:
    static constexpr int cells = screencolumns * screenrows;

    // A blank screen in plainattr, the cursor at the top left.
    ScreenGrid();

    // Acts on the bytes as the terminal would: printable bytes (32-126 and
    // 128-255) land at the cursor, which wraps at column 80 and scrolls at
    // the last row; line feed, carriage return and backspace move it; the
    // explorer's escape sequences (SGR colours, cursor position, erase)
    // take effect; any other control byte or sequence is passed over. A
    // sequence split between two calls is taken whole.
    void feed(std::string_view bytes);

    // Row by row from the top left: the byte shown and its attribute, as
    // setattr takes it (foreground 0-15 in bits 0-3, background in bits
    // 4-6, blink in bit 7).
    const std::array<unsigned char, cells>& characters() const { return glyphs; }
    const std::array<std::uint8_t, cells>& attributes() const { return attrs; }

    // The cursor, both from 0.
    int cursorcolumn() const { return column; }
    int cursorrow() const { return row; }

private:
    void put(unsigned char c);
    void newline();
    void sequence(char final);
    void graphicrendition();

    std::array<unsigned char, cells> glyphs{};
    std::array<std::uint8_t, cells> attrs{};
    std::uint8_t current = plainattr;
    bool reverse = false;
    int column = 0;
    int row = 0;
    // After a byte in column 80 the cursor stays there until the next
    // printable byte, which goes to the next line: a full last row does
    // not scroll the screen.
    bool wrapnext = false;
    // An escape sequence being read: ESC seen (and maybe intermediate
    // bytes), or ESC [ and its parameters.
    enum class Escape { none, escape, csi } escape = Escape::none;
    std::string parameters;
};

}  // namespace tess

#endif
