// Measuring and decoding the level text. The grid rows end at CR, LF takes
// no column and ends nothing, and the first "!" ends the grid. Behind it the
// slider lines name one cell of every slider piece as "column,row".
#include "rules/level.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace tess {

void setleveltext(Board& b, std::span<const unsigned char> text)
{
    b.level.fill(textend);
    std::size_t n = std::min<std::size_t>(text.size(), b.level.size());
    std::copy_n(text.begin(), n, b.level.begin());
}

std::size_t widenlinefeeds(std::span<const unsigned char> text, std::span<unsigned char> out)
{
    std::size_t n = 0;
    for (unsigned char c : text) {
        if (c == textlf && n < out.size()) out[n++] = textcr;
        if (n == out.size()) break;
        out[n++] = c;
    }
    return n;
}

unsigned char levelbyte(const Board& b, std::size_t p)
{
    return p < b.level.size() ? b.level[p] : textend;
}

void measurelevel(Board& b)
{
    b.boardwidth = 0;
    b.boardheight = 0;
    std::int32_t n = 0;
    for (std::size_t p = 0; levelbyte(b, p) != textend; ++p) {
        unsigned char c = b.level[p];
        if (c == textcr) {
            ++b.boardheight;
            b.boardwidth = std::max(b.boardwidth, n);
            n = 0;
        } else if (c != textlf) {
            ++n;
        }
    }
}

bool levelfits(const Board& b)
{
    return b.boardwidth <= maxside && b.boardheight <= maxside;
}

namespace {

int clampedwidth(const Board& b) { return std::clamp(b.boardwidth, 0, maxside); }
int clampedheight(const Board& b) { return std::clamp(b.boardheight, 0, maxside); }

cellword cellfortext(unsigned char c)
{
    switch (c) {
    case '*': return exitfloor | emptytile;
    case ',': return barrierfloor | emptytile;
    case '.': return goalfloor | emptytile;
    case ':': return crumblingfloor | emptytile;
    default: return c;
    }
}

bool isformatspace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One "%d" conversion at p: leading white space, an optional sign, then at
// least one digit. Overlong numbers saturate; they name no cell anyway.
std::optional<std::int64_t> readdecimal(const Board& b, std::size_t& p)
{
    while (isformatspace(levelbyte(b, p))) ++p;
    bool negative = false;
    unsigned char c = levelbyte(b, p);
    if (c == '+' || c == '-') {
        negative = c == '-';
        ++p;
    }
    if (levelbyte(b, p) < '0' || levelbyte(b, p) > '9') return std::nullopt;
    std::int64_t value = 0;
    while (levelbyte(b, p) >= '0' && levelbyte(b, p) <= '9') {
        value = std::min<std::int64_t>(value * 10 + (levelbyte(b, p) - '0'), INT32_MAX);
        ++p;
    }
    return negative ? -value : value;
}

// The formatted read "%d,%d" at p: the comma must follow the first number at
// once; white space before each number is skipped, also across lines.
std::optional<std::pair<std::int64_t, std::int64_t>> readpair(const Board& b, std::size_t p)
{
    auto a = readdecimal(b, p);
    if (!a || levelbyte(b, p) != ',') return std::nullopt;
    ++p;
    auto c = readdecimal(b, p);
    if (!c) return std::nullopt;
    return std::pair{*a, *c};
}

void flagslider(Board& b, std::int64_t column, std::int64_t row)
{
    int w = clampedwidth(b);
    int h = clampedheight(b);
    if (column < 1 || column > w || row < 1 || row > h) return;  // names no cell
    cellword v = b.board[column - 1][row - 1];
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (b.board[x][y] == v) b.board[x][y] |= sliderflag;
}

void readsliderlines(Board& b, std::size_t p)
{
    if (levelbyte(b, p) == textend) return;
    for (;;) {
        while (levelbyte(b, p) == textcr || levelbyte(b, p) == textlf) ++p;
        if (auto pair = readpair(b, p)) {
            flagslider(b, pair->first, pair->second);
            // After a pair the scan goes on 4 bytes behind its first
            // character: just past "c,r" of one-digit numbers and their CR,
            // so the LF is skipped above and a longer pair fails inside.
            p += 3;
        }
        ++p;
        if (levelbyte(b, p) == textend) return;
    }
}

}  // namespace

void parselevel(Board& b)
{
    int w = clampedwidth(b);
    int h = clampedheight(b);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) b.board[x][y] = emptytile;

    int x = 0;
    int y = 0;
    std::size_t p = 0;
    for (; levelbyte(b, p) != textend; ++p) {
        unsigned char c = b.level[p];
        if (c == textcr) {
            ++y;
            x = 0;
        } else if (c != textlf) {
            // Bytes after the last CR belong to no row: y is then boardheight.
            if (x < w && y < h) b.board[x][y] = cellfortext(c);
            ++x;
        }
    }
    readsliderlines(b, p + 1);

    // A group's number is the place of its first cell among all gate cells;
    // past 255 gate cells the numbers wrap around 1..255, never giving 0.
    int n = 1;
    for (int gy = 0; gy < h; ++gy)
        for (int gx = 0; gx < w; ++gx)
            if (b.board[gx][gy] == gatetile) {
                floodgate(b, gx, gy, static_cast<std::uint8_t>((n - 1) % 255 + 1));
                ++n;
            }
}

void floodgate(Board& b, int x, int y, std::uint8_t g)
{
    int w = clampedwidth(b);
    int h = clampedheight(b);
    if (g == 0 || x < 0 || y < 0 || x >= w || y >= h) return;
    // An explicit stack in place of recursion: each cell enters it at most
    // once, since it is marked when pushed.
    std::array<std::pair<std::uint8_t, std::uint8_t>, maxside * maxside> stack;
    std::size_t top = 0;
    auto visit = [&](int cx, int cy) {
        if (tilecode(b.board[cx][cy]) != gatetile || b.gategroup[cx][cy] != 0) return;
        b.gategroup[cx][cy] = g;
        stack[top++] = {static_cast<std::uint8_t>(cx), static_cast<std::uint8_t>(cy)};
    };
    visit(x, y);
    while (top > 0) {
        auto [cx, cy] = stack[--top];
        if (cx > 0) visit(cx - 1, cy);
        if (cx < w - 1) visit(cx + 1, cy);
        if (cy > 0) visit(cx, cy - 1);
        if (cy < h - 1) visit(cx, cy + 1);
    }
}

}  // namespace tess
