// Reading the explorer's output back into the cells of the screen.
#include "explorer/screengrid.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tess {
namespace {

constexpr unsigned char byteescape = 27;
// Parameter bytes past this many are dropped while the sequence is still read to its end, so
// endless input cannot grow the string.
constexpr std::size_t longestparameters = 32;

// Both arguments count from 0: column 5 of row 2 is cell 2 * 80 + 5 = 165.
std::size_t cellat(int column, int row) { return static_cast<std::size_t>(row * screencolumns + column); }

// The numbers of a parameter string "5;31;1"; an empty one counts as 0.
std::vector<int> numbers(std::string_view text)
{
    // Starting with one 0 means the list is never empty, so sequence can read p[0] unchecked. The
    // cap at 9999 keeps the next multiplication by ten far from overflow.
    std::vector<int> out{0};
    for (char c : text) {
        if (c == ';')
            out.push_back(0);
        else if (c >= '0' && c <= '9')
            out.back() = std::min(out.back() * 10 + (c - '0'), 9999);
    }
    return out;
}

}  // namespace

ScreenGrid::ScreenGrid()
{
    glyphs.fill(' ');
    attrs.fill(plainattr);
}

void ScreenGrid::newline()
{
    wrapnext = false;
    column = 0;
    if (row + 1 < screenrows) {
        ++row;
        return;
    }
    // The top row goes; a blank row in the current colours comes in below.
    std::copy(glyphs.begin() + screencolumns, glyphs.end(), glyphs.begin());
    // The ranges overlap, but a forward copy is sound because the destination begins before the
    // source.
    std::copy(attrs.begin() + screencolumns, attrs.end(), attrs.begin());
    std::fill(glyphs.end() - screencolumns, glyphs.end(), ' ');
    std::fill(attrs.end() - screencolumns, attrs.end(), current);
}

void ScreenGrid::put(unsigned char c)
{
    // The wrap put off by a byte in column 80 happens only now, before the cell is chosen, so a
    // full last row scrolls when a further byte arrives and not earlier.
    if (wrapnext) newline();
    std::uint8_t a = current;
    // Bold and blink keep their bits while foreground and background trade places: 0x0F becomes
    // 0x78. Only the stored cell is swapped; current stays as it was, so code 27 needs no undoing.
    if (reverse) a = static_cast<std::uint8_t>((a & 0x88) | ((a & 7) << 4) | ((a >> 4) & 7));
    glyphs[cellat(column, row)] = c;
    attrs[cellat(column, row)] = a;
    if (column + 1 < screencolumns)
        ++column;
    else
        wrapnext = true;
}

// Codes apply from left to right on top of current, so a leading 0 clears what came before:
// "0;33;1;40" goes from plainattr (7) to 3, then 0x0B, and black leaves it there. An empty string
// counts as a single 0 and resets too.
void ScreenGrid::graphicrendition()
{
    for (int n : numbers(parameters)) {
        if (n == 0) {
            current = plainattr;
            reverse = false;
        } else if (n == 1) {
            current |= attrbold;
        } else if (n == 5) {
            current |= attrblink;
        } else if (n == 7) {
            reverse = true;
        } else if (n == 22) {
            current = static_cast<std::uint8_t>(current & ~attrbold);
        } else if (n == 25) {
            current = static_cast<std::uint8_t>(current & ~attrblink);
        } else if (n == 27) {
            reverse = false;
        } else if (n >= 30 && n <= 37) {
            current = static_cast<std::uint8_t>((current & ~7) | (n - 30));
        } else if (n == 39) {
            current = static_cast<std::uint8_t>((current & ~7) | (plainattr & 7));
        } else if (n >= 40 && n <= 47) {
            current = static_cast<std::uint8_t>((current & ~0x70) | ((n - 40) << 4));
        } else if (n == 49) {
            current = static_cast<std::uint8_t>(current & ~0x70);
        }
    }
}

void ScreenGrid::sequence(char final)
{
    const std::vector<int> p = numbers(parameters);
    switch (final) {
        case 'm': graphicrendition(); break;
        case 'H':
        case 'f':
            row = std::clamp(p[0] == 0 ? 0 : p[0] - 1, 0, screenrows - 1);
            column = std::clamp(p.size() < 2 || p[1] == 0 ? 0 : p[1] - 1, 0, screencolumns - 1);
            wrapnext = false;
            break;
        case 'J':
            if (p[0] == 2) {
                glyphs.fill(' ');
                attrs.fill(static_cast<std::uint8_t>(current & 0x70));
            }
            break;
        default: break;  // nothing the explorer writes
    }
}

// The state lives in members and not in locals, which lets a sequence begin in one call and finish
// in the next.
void ScreenGrid::feed(std::string_view bytes)
{
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (escape == Escape::escape) {
            // ESC [ opens a control sequence; any other escape is ESC, its
            // intermediate bytes (as in ESC ( B) and one final byte.
            if (c == '[')
                escape = Escape::csi;
            else if (c < 0x20 || c > 0x2F)
                escape = Escape::none;
            parameters.clear();
            continue;
        }
        if (escape == Escape::csi) {
            if (c >= 0x20 && c <= 0x3F) {
                if (parameters.size() < longestparameters) parameters += ch;
                continue;
            }
            escape = Escape::none;
            if (c >= 0x40 && c <= 0x7E) sequence(ch);
            continue;
        }
        if (c == byteescape)
            escape = Escape::escape;
        else if (c == '\n')
            newline();
        else if (c == '\r') {
            column = 0;
            wrapnext = false;
        } else if (c == '\b') {
            column = std::max(column - 1, 0);
            wrapnext = false;
        } else if ((c >= 32 && c != 127))
            put(c);
    }
}

}  // namespace tess
