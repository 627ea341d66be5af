// The drawing operations over the frame buffer, and the calls that hand
// the frame buffer to a Screen back end.
#include "picture/graphics.hpp"

#include <algorithm>

namespace tess::viewer {

// The whole drawing state is reset before the back end is opened, so a repeated call also starts
// from a black frame, and anything drawn earlier is lost.
void initgraph(Graphics& g, Screen& screen)
{
    g.pixels.fill(black);
    g.fillcolour = white;
    g.drawcolour = white;
    g.textsize = 1;
    g.maxx = 0;
    g.maxy = 0;
    // The back end sets maxx and maxy through references; a failed open that leaves them alone
    // leaves the zeros set above.
    g.result = screen.open(g.maxx, g.maxy);
}

int graphresult(const Graphics& g) { return g.result; }
int getmaxx(const Graphics& g) { return g.maxx; }
int getmaxy(const Graphics& g) { return g.maxy; }

bool readkey(const Graphics& g, Screen& screen) { return screen.waitkey(g); }

StepKey readstep(const Graphics& g, Screen& screen, int timeoutms) { return screen.waitstep(g, timeoutms); }

void closegraph(Screen& screen) { screen.close(); }

void setfillstyle(Graphics& g, int /*pattern*/, int colour) { g.fillcolour = static_cast<std::uint8_t>(colour & 15); }

void setcolor(Graphics& g, int colour) { g.drawcolour = static_cast<std::uint8_t>(colour & 15); }

void settextstyle(Graphics& g, int /*font*/, int /*direction*/, int size) { g.textsize = std::clamp(size, 1, 10); }

namespace {

bool onscreen(int x, int y) { return x >= 0 && x < screenwidth && y >= 0 && y < screenheight; }

void plot(Graphics& g, int x, int y, std::uint8_t colour)
{
    // The test has to come before the index: x = 640 on row 0 would otherwise land on the first
    // pixel of row 1.
    if (onscreen(x, y)) g.pixels[static_cast<std::size_t>(y * screenwidth + x)] = colour;
}

// Fills the rectangle, cut to the screen first so that huge corners cost
// nothing.
void fill(Graphics& g, long long x1, long long y1, long long x2, long long y2, std::uint8_t colour)
{
    // The corners may come in either order. A rectangle wholly outside leaves an empty range, for
    // example x 700 to 800 gives left 700 and right 639, so the loops draw nothing.
    const long long left = std::max(std::min(x1, x2), 0LL);
    const long long right = std::min(std::max(x1, x2), static_cast<long long>(screenwidth - 1));
    const long long top = std::max(std::min(y1, y2), 0LL);
    const long long bottom = std::min(std::max(y1, y2), static_cast<long long>(screenheight - 1));
    for (long long y = top; y <= bottom; ++y)
        for (long long x = left; x <= right; ++x) g.pixels[static_cast<std::size_t>(y * screenwidth + x)] = colour;
}

}  // namespace

void bar(Graphics& g, int x1, int y1, int x2, int y2) { fill(g, x1, y1, x2, y2, g.fillcolour); }

void rectangle(Graphics& g, int x1, int y1, int x2, int y2)
{
    // Four lines through the corners; corners sharing a row or a column
    // give one line, equal corners one pixel.
    fill(g, x1, y1, x2, y1, g.drawcolour);
    fill(g, x1, y2, x2, y2, g.drawcolour);
    fill(g, x1, y1, x1, y2, g.drawcolour);
    fill(g, x2, y1, x2, y2, g.drawcolour);
}

void putpixel(Graphics& g, int x, int y, int colour) { plot(g, x, y, static_cast<std::uint8_t>(colour & 15)); }

void outtextxy(Graphics& g, int x, int y, std::string_view text)
{
    // The arithmetic is done in long long so that a start near the int limits cannot overflow.
    const long long size = g.textsize;
    const long long step = 8 * size;
    long long left = x;
    for (char c : text) {
        // left only grows, so no later character can be visible either.
        if (left >= screenwidth) break;
        // A character partly past the left edge is still drawn: at x = -7 and size 1 its last
        // column falls on pixel 0.
        if (left + step > 0) {
            const auto& rows = glyph(static_cast<unsigned char>(c));
            for (int r = 0; r < 8; ++r)
                for (int col = 0; col < 8; ++col)
                    if (rows[static_cast<std::size_t>(r)] & (0x80 >> col)) {
                        // Each set bit becomes a size x size block: with left 10, size 3 and col 2
                        // it covers x 16 to 18.
                        const long long px = left + col * size;
                        const long long py = y + r * size;
                        fill(g, px, py, px + size - 1, py + size - 1, g.drawcolour);
                    }
        }
        left += step;
    }
}

std::uint16_t textwidth(const Graphics& g, std::string_view text)
{
    // The cast wraps modulo 65536: 820 characters at size 10 are 65600 pixels and give 64.
    return static_cast<std::uint16_t>(8u * static_cast<unsigned>(g.textsize) * text.size());
}

std::uint8_t getpixel(const Graphics& g, int x, int y)
{
    return onscreen(x, y) ? g.pixels[static_cast<std::size_t>(y * screenwidth + x)] : black;
}

PixelRect clip(const PixelRect& area)
{
    const int left = std::clamp(area.left, 0, screenwidth);
    const int top = std::clamp(area.top, 0, screenheight);
    const int right = std::clamp(area.left + area.width, left, screenwidth);
    const int bottom = std::clamp(area.top + area.height, top, screenheight);
    return {left, top, right - left, bottom - top};
}

Image cutout(const Graphics& g, const PixelRect& area, int scale)
{
    const PixelRect a = clip(area);
    const int left = a.left;
    const int top = a.top;
    const int right = a.left + a.width;
    const int bottom = a.top + a.height;
    const int k = std::max(scale, 1);
    Image im;
    im.width = (right - left) * k;
    im.height = (bottom - top) * k;
    im.pixels.reserve(static_cast<std::size_t>(im.width) * static_cast<std::size_t>(im.height));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(im.width));
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x)
            std::fill_n(row.begin() + static_cast<std::ptrdiff_t>((x - left) * k), k,
                        g.pixels[static_cast<std::size_t>(y * screenwidth + x)]);
        for (int r = 0; r < k; ++r) im.pixels.insert(im.pixels.end(), row.begin(), row.end());
    }
    return im;
}

}  // namespace tess::viewer
