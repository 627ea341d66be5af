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

unsigned char levelbyte(const Board& b, std::size_t p) { return p < b.level.size() ? b.level[p] : textend; }

void measurelevel(Board& b)
{
    std::int32_t w = 0;
    std::int32_t h = 0;
    std::int32_t n = 0;
    for (std::size_t p = 0; levelbyte(b, p) != textend; ++p) {
        unsigned char c = b.level[p];
        if (c == textcr) {
            ++h;
            w = std::max(w, n);
            n = 0;
        } else if (c != textlf) {
            ++n;
        }
    }
    setboardsize(b, w, h);
}

bool levelfits(const Board& b) { return b.boardwidth <= maxside && b.boardheight <= maxside; }

namespace {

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
    const int w = b.areawidth;
    const int h = b.areaheight;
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
    const int w = b.areawidth;
    const int h = b.areaheight;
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
    if (g == 0) return;
    floodfill(b, x, y, [&](int cx, int cy) {
        if (tilecode(b.board[cx][cy]) != gatetile || b.gategroup[cx][cy] != 0) return false;
        b.gategroup[cx][cy] = g;
        return true;
    });
}

}  // namespace tess
