// Drawing the board cell by cell. Later drawing overwrites earlier drawing,
// so the order of the cells (rows from the top, each from the left) and of
// the steps within a cell is part of the picture.
#include "picture/renderer.hpp"

#include <algorithm>

namespace tess::viewer {
namespace {

constexpr std::uint16_t doublequote = 34;
constexpr std::uint16_t looseankh = 36;   // "$"
constexpr std::uint16_t blobfirst = 37;   // "%"
constexpr std::uint16_t blobsecond = 47;  // "/"
constexpr std::uint16_t pluscell = 43;
constexpr std::uint16_t atcell = 64;
constexpr std::uint16_t gatecell = 61;

// One cell being drawn: its place, its word and its colours, with the
// drawing calls taken relative to its origin.
struct DrawnCell {
    Graphics& g;
    const Level& lv;
    std::int32_t i;
    std::int32_t j;
    std::int32_t k;
    std::int32_t l = brown;
    std::int32_t m = yellow;

    std::int32_t x() const { return cellleft(i); }
    std::int32_t y() const { return celltop(j); }
    // The neighbour dx, dy holds the same word, slider bit included. The
    // renderer only visits columns and lines 1 to 22, so every neighbour
    // lies within the board.
    bool same(int dx, int dy) const
    {
        return lv.board[static_cast<std::size_t>(i + dx)][static_cast<std::size_t>(j + dy)] == k;
    }
    void fillbar(int a1, int b1, int a2, int b2) { bar(g, x() + a1, y() + b1, x() + a2, y() + b2); }
    void line(int a1, int b1, int a2, int b2) { rectangle(g, x() + a1, y() + b1, x() + a2, y() + b2); }
    void dot(int a, int b, int colour) { putpixel(g, x() + a, y() + b, colour); }
};

void tilecolours(DrawnCell& c)
{
    c.l = brown;
    c.m = yellow;
    switch (c.k) {
        case pluscell: c.l = cyan; break;
        case atcell: c.l = lightblue; break;
        case gatecell:
            c.l = blue;
            c.m = lightblue;
            break;
        case wallcell:
            c.l = green;
            c.m = lightgreen;
            break;
        case doublequote:
            c.l = yellow;
            c.m = red;
            break;
        case blobfirst: c.l = white; break;
        case blobsecond: c.l = lightmagenta; break;
        default: break;
    }
}

// A lone cell of a code that occurs more than once turns magenta.
void lonecell(DrawnCell& c)
{
    if (c.l != brown) return;
    std::int32_t i2 = 0;
    for (std::int32_t j1 = 1; j1 <= largestlevel; ++j1)
        for (std::int32_t i1 = 1; i1 <= largestlevel; ++i1)
            if (c.lv.board[static_cast<std::size_t>(i1)][static_cast<std::size_t>(j1)] == c.k) ++i2;
    if (i2 > 1 && !c.same(0, -1) && !c.same(0, 1) && !c.same(-1, 0) && !c.same(1, 0)) c.l = magenta;
}

// The double quote stands alone: never joined, no overlays.
void sleepertile(DrawnCell& c)
{
    setfillstyle(c.g, solidfill, c.l);
    c.fillbar(0, 0, 15, 15);
    setcolor(c.g, c.m);
    c.line(0, 0, 15, 0);
    c.line(0, 0, 0, 15);
    c.line(0, 15, 15, 15);
    c.line(15, 0, 15, 15);
    setcolor(c.g, lightgray);
    c.line(1, 16, 15, 16);
    c.line(2, 17, 16, 17);
    c.line(3, 18, 17, 18);
    setcolor(c.g, black);
    c.line(16, 1, 16, 16);
    c.line(17, 2, 17, 17);
    c.line(18, 3, 18, 18);
}

void joinedtile(DrawnCell& c)
{
    const bool n = c.same(0, -1);
    const bool s = c.same(0, 1);
    const bool w = c.same(-1, 0);
    const bool e = c.same(1, 0);
    const bool nw = c.same(-1, -1);
    const bool ne = c.same(1, -1);
    const bool sw = c.same(-1, 1);
    const bool se = c.same(1, 1);

    // The square and the bridges over the gaps to same neighbours.
    setfillstyle(c.g, solidfill, c.l);
    c.fillbar(0, 0, 15, 15);
    if (e) c.fillbar(16, 0, 18, 15);
    if (s) c.fillbar(0, 16, 15, 18);
    if (se && s && e) c.fillbar(16, 16, 18, 18);

    // The outline along every open side, carried over the gaps.
    setcolor(c.g, c.m);
    if (!n) c.line(0, 0, 15, 0);
    if (!w) c.line(0, 0, 0, 15);
    if (!s) c.line(0, 15, 15, 15);
    if (!e) c.line(15, 0, 15, 15);
    if (e && (!n || !ne)) c.line(16, 0, 18, 0);
    if (s && (!w || !sw)) c.line(0, 16, 0, 18);
    if (!nw) c.dot(0, 0, c.m);
    if (!ne) c.dot(15, 0, c.m);
    if (!sw) c.dot(0, 15, c.m);
    if (!se) c.dot(15, 15, c.m);

    // The light lower face and the black right face; each gap's share is
    // drawn by the cell on either side of it, so that the faces run on
    // unbroken and meet on a diagonal in an inside corner.
    if (!s) {
        setcolor(c.g, lightgray);
        c.line(1, 16, 15, 16);
        c.line(2, 17, 16, 17);
        c.line(3, 18, 17, 18);
    }
    if (!e) {
        setcolor(c.g, black);
        c.line(16, 1, 16, 16);
        c.line(17, 2, 17, 17);
        c.line(18, 3, 18, 18);
    }
    if (e && (!s || !se)) {
        setcolor(c.g, lightgray);
        c.line(16, 16, 19, 16);
        c.line(17, 17, 19, 17);
        c.line(18, 18, 19, 18);
        setcolor(c.g, c.m);
        c.line(16, 15, 18, 15);
    }
    if (!s && w) {
        setcolor(c.g, lightgray);
        c.line(0, 16, 0, 16);
        c.line(0, 17, 1, 17);
        c.line(0, 18, 2, 18);
    }
    if (s && (!e || !se)) {
        setcolor(c.g, black);
        c.line(16, 17, 16, 19);
        c.line(17, 18, 17, 19);
        setcolor(c.g, c.m);
        c.line(15, 16, 15, 18);
    }
    if (!e && n) {
        setcolor(c.g, black);
        c.line(16, 0, 16, 0);
        c.line(17, 0, 17, 1);
        c.line(18, 0, 18, 2);
    }
}

void ankhicon(DrawnCell& c)
{
    setcolor(c.g, darkgray);
    c.line(3, 7, 11, 7);
    c.line(7, 8, 7, 12);
    c.line(8, 1, 9, 5);
    c.line(10, 2, 10, 4);
    c.line(5, 2, 6, 4);
    setcolor(c.g, black);
    c.line(2, 6, 10, 6);
    c.line(6, 7, 6, 11);
    c.line(5, 1, 7, 1);
    c.line(5, 5, 7, 5);
    c.line(4, 2, 4, 4);
    c.line(8, 2, 8, 4);
}

void blobmarks(DrawnCell& c)
{
    if (c.k == blobfirst) c.l = lightblue;
    if (c.k == blobsecond) c.l = magenta;
    if (c.k != blobfirst && c.k != blobsecond) return;
    setfillstyle(c.g, solidfill, c.l);
    c.fillbar(8, 1, 14, 6);
    c.fillbar(1, 8, 6, 14);
}

void slidertrack(DrawnCell& c)
{
    if ((c.k & sliderbit) == 0) return;
    const bool n = c.same(0, -1);
    const bool s = c.same(0, 1);
    const bool w = c.same(-1, 0);
    const bool e = c.same(1, 0);
    setfillstyle(c.g, solidfill, yellow);
    if (e) c.fillbar(9, 6, 18, 9);
    if (w) c.fillbar(0, 6, 6, 9);
    if (w && e) c.fillbar(7, 6, 8, 9);
    if (s) c.fillbar(6, 9, 9, 18);
    if (n) c.fillbar(6, 0, 9, 6);
    if (n && s) c.fillbar(6, 7, 9, 8);
}

void drawcell(Graphics& g, const Level& lv, std::int32_t i, std::int32_t j)
{
    DrawnCell c{g, lv, i, j, lv.board[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]};
    switch (c.k) {
        case emptycell: return;
        case exitfloor: square(g, i, j, black); return;
        case barrierfloor: square(g, i, j, cyan); return;
        case goalfloor: square(g, i, j, lightblue); return;
        case crumblingfloor: square(g, i, j, green); return;
        default: break;
    }
    tilecolours(c);
    lonecell(c);
    if (c.k == doublequote) {
        sleepertile(c);
        return;
    }
    joinedtile(c);
    if ((i == lv.ankhx && j == lv.ankhy) || c.k == looseankh) ankhicon(c);
    blobmarks(c);
    slidertrack(c);
}

}  // namespace

void square(Graphics& g, std::int32_t i, std::int32_t j, std::int32_t colour)
{
    setfillstyle(g, solidfill, colour);
    bar(g, cellleft(i) + 3, celltop(j) + 3, cellleft(i) + 15, celltop(j) + 15);
}

void drawcells(Graphics& g, const Level& lv)
{
    for (std::int32_t j = 1; j <= largestlevel; ++j)
        for (std::int32_t i = 1; i <= largestlevel; ++i) drawcell(g, lv, i, j);
}

PixelRect boardarea(std::int32_t columns, std::int32_t lines)
{
    // A cell takes 19 pixels, its faces included; an empty level keeps one.
    const std::int32_t c = std::clamp(columns, 1, largestlevel);
    const std::int32_t l = std::clamp(lines, 1, largestlevel);
    const int left = std::max(cellleft(1) - boardmargin, 0);
    const int top = std::max(celltop(1) - boardmargin, 0);
    const int right = std::min(cellleft(c) + 19 + boardmargin, screenwidth);
    const int bottom = std::min(celltop(l) + 19 + boardmargin, screenheight);
    return {left, top, right - left, bottom - top};
}

}  // namespace tess::viewer
