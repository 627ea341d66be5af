// Measuring the level text and decoding it into the viewer's board. Every
// scan stops at the end of the 4000-byte text as if a "!" stood there, and
// cells at column or line 50 or beyond are not stored.
#include "picture/loading.hpp"

#include <algorithm>

namespace tess::viewer {
namespace {

constexpr std::uint8_t cr = 13;
constexpr std::uint8_t lf = 10;
constexpr std::uint8_t bang = '!';

// Large enough to tell any slider number above 49 apart, small enough
// never to overflow while the digits are read.
constexpr std::int32_t numbercap = 1000000;

// The viewer's word for one byte of level text.
std::uint16_t wordforbyte(std::uint8_t c)
{
    switch (c) {
        case '.': return goalfloor;
        case ':': return crumblingfloor;
        case '*': return exitfloor;
        case ',': return barrierfloor;
        case '&': return wallcell;
        default: return c;
    }
}

std::int32_t readnumber(const Level& lv, int& p)
{
    std::int32_t n = 0;
    while (p < levelbytes && lv.level[static_cast<std::size_t>(p)] >= '0' &&
           lv.level[static_cast<std::size_t>(p)] <= '9') {
        n = std::min(n * 10 + (lv.level[static_cast<std::size_t>(p)] - '0'), numbercap);
        ++p;
    }
    return n;
}

}  // namespace

void setleveltext(Level& lv, std::string_view text)
{
    lv.level.fill(bang);
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(levelbytes));
    std::copy_n(text.begin(), n, lv.level.begin());
}

std::uint8_t levelbyte(const Level& lv, int p)
{
    return p >= 0 && p < levelbytes ? lv.level[static_cast<std::size_t>(p)] : bang;
}

void determinexy(Level& lv)
{
    lv.x = 0;
    lv.y = 0;
    std::int32_t count = 0;
    for (int p = 0; levelbyte(lv, p) != bang; ++p) {
        const std::uint8_t c = levelbyte(lv, p);
        if (c == cr) {
            ++lv.y;
            lv.x = std::max(lv.x, count);
            count = 0;
        } else if (c != lf) {
            ++count;
        }
    }
}

std::string_view copyleveltoboard(Level& lv)
{
    for (auto& column : lv.board) column.fill(emptycell);
    lv.ankhx = 0;
    lv.ankhy = 0;

    std::int32_t column = 1;
    std::int32_t line = 1;
    int p = 0;
    for (; levelbyte(lv, p) != bang; ++p) {
        const std::uint8_t c = levelbyte(lv, p);
        if (c == cr) {
            ++line;
            column = 1;
        } else if (c != lf) {
            if (column < boardcells && line < boardcells)
                lv.board[static_cast<std::size_t>(column)][static_cast<std::size_t>(line)] = wordforbyte(c);
            if (c == '&') {
                lv.ankhx = column;
                lv.ankhy = line;
            }
            ++column;
        }
    }

    // Slider lines: "column,line" each, until a "!" or a line that does not
    // start with a number other than 0.
    ++p;
    while (levelbyte(lv, p) != bang) {
        while (levelbyte(lv, p) == cr || levelbyte(lv, p) == lf) ++p;
        const std::int32_t a = readnumber(lv, p);
        if (a == 0) break;
        if (levelbyte(lv, p) != ',') return sliderdefinitionerror;
        ++p;
        const std::int32_t b = readnumber(lv, p);
        if (a > boardcells - 1 || b > boardcells - 1) return sliderrangeerror;
        const std::uint16_t v = lv.board[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
        for (auto& col : lv.board)
            for (auto& word : col)
                if (word == v) word = static_cast<std::uint16_t>(word + sliderbit);
        while (levelbyte(lv, p) != cr && levelbyte(lv, p) != lf && levelbyte(lv, p) != bang) ++p;
    }
    return {};
}

bool levelfitsviewer(const Level& lv) { return lv.x <= largestlevel && lv.y <= largestlevel; }

}  // namespace tess::viewer
