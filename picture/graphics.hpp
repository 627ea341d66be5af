// The graphics operations the viewer draws with: a 640 x 480 frame buffer
// of colour numbers 0-15 with a fill colour, a drawing colour and a text
// size, and the handful of operations of the classic 16-colour graphics
// interface (bar, rectangle, putpixel, outtextxy, textwidth, ...). Opening,
// showing and closing the screen go through a Screen back end: a window or
// a PNG file. Every pixel outside the screen is dropped, so no call can
// write outside the frame buffer.
#ifndef TESS_PICTURE_GRAPHICS_HPP
#define TESS_PICTURE_GRAPHICS_HPP

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tess::viewer {

constexpr int screenwidth = 640;
constexpr int screenheight = 480;

// Colour numbers with the interface's names.
constexpr std::uint8_t black = 0;
constexpr std::uint8_t blue = 1;
constexpr std::uint8_t green = 2;
constexpr std::uint8_t cyan = 3;
constexpr std::uint8_t red = 4;
constexpr std::uint8_t magenta = 5;
constexpr std::uint8_t brown = 6;
constexpr std::uint8_t lightgray = 7;
constexpr std::uint8_t darkgray = 8;
constexpr std::uint8_t lightblue = 9;
constexpr std::uint8_t lightgreen = 10;
constexpr std::uint8_t lightcyan = 11;
constexpr std::uint8_t lightred = 12;
constexpr std::uint8_t lightmagenta = 13;
constexpr std::uint8_t yellow = 14;
constexpr std::uint8_t white = 15;

struct Rgb {
    std::uint8_t r, g, b;
};

// The standard EGA/VGA default palette; the viewer never changes it.
constexpr std::array<Rgb, 16> palette{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

constexpr int graphicsok = 0;   // graphresult after a successful initgraph
constexpr int nographics = -2;  // no screen could be opened

constexpr int solidfill = 1;
constexpr int defaultfont = 0;
constexpr int horizdir = 0;

struct Graphics {
    std::array<std::uint8_t, screenwidth * screenheight> pixels{};  // row by row
    std::uint8_t fillcolour = white;
    std::uint8_t drawcolour = white;
    int textsize = 1;
    int result = nographics;  // what graphresult reports
    int maxx = 0;             // what getmaxx and getmaxy report
    int maxy = 0;
};

// The keys that step through a series of pictures: Right or Space the next,
// Left the previous, Home the first, End the last, P plays them at a steady
// pace, and Escape, Q or closing the window ends. timeout: no key came in
// the time given.
enum class StepKey { next, previous, first, last, play, quit, timeout };

// A rectangle of the frame buffer in pixels.
struct PixelRect {
    int left = 0;
    int top = 0;
    int width = screenwidth;
    int height = screenheight;
};

// The place a finished picture goes. The window and the PNG file are the
// two implementations; tests add their own.
class Screen {
public:
    virtual ~Screen() = default;
    // Opens the surface. Returns graphicsok and sets maxx, maxy, or returns a
    // failure code.
    virtual int open(int& maxx, int& maxy) = 0;
    // Shows the frame buffer and waits for one key. False when the picture
    // could not be put where it belongs.
    virtual bool waitkey(const Graphics& g) = 0;
    // Shows the frame buffer and waits for one of the stepping keys, other
    // keys passed over; with timeoutms 0 or more, for at most that long. A
    // surface that cannot step ends at once.
    virtual StepKey waitstep(const Graphics& /*g*/, int /*timeoutms*/) { return StepKey::quit; }
    virtual void close() = 0;
    // Keeps only the area of the frame buffer in what is shown next, each
    // pixel blown up to a scale x scale block. A surface that cannot shows
    // the whole frame.
    virtual void keep(const PixelRect& /*area*/, int /*scale*/) {}
};

// A picture cut out of the frame buffer, row by row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// The part of area within the screen.
PixelRect clip(const PixelRect& area);

// The pixels of area (clipped to the screen), each made a scale x scale
// block of the same colour: no smoothing.
Image cutout(const Graphics& g, const PixelRect& area, int scale);

// Opens the screen through the back end: black screen, white drawing and
// fill colour, text size 1; the outcome is left for graphresult.
void initgraph(Graphics& g, Screen& screen);
int graphresult(const Graphics& g);
int getmaxx(const Graphics& g);
int getmaxy(const Graphics& g);
// Shows the picture and waits for a key; false when it could not be shown.
bool readkey(const Graphics& g, Screen& screen);
// Shows the picture and waits for a stepping key, at most timeoutms when
// that is 0 or more.
StepKey readstep(const Graphics& g, Screen& screen, int timeoutms);
void closegraph(Screen& screen);

void setfillstyle(Graphics& g, int pattern, int colour);
void setcolor(Graphics& g, int colour);
void settextstyle(Graphics& g, int font, int direction, int size);

// Every pixel with x1 <= x <= x2 and y1 <= y <= y2 in the fill colour.
void bar(Graphics& g, int x1, int y1, int x2, int y2);
// The one-pixel border through both corners in the drawing colour.
void rectangle(Graphics& g, int x1, int y1, int x2, int y2);
void putpixel(Graphics& g, int x, int y, int colour);
// Text with its top-left corner at (x, y), in the drawing colour, no
// background.
void outtextxy(Graphics& g, int x, int y, std::string_view text);
// 8 x size pixels per character, as an unsigned 16-bit value.
std::uint16_t textwidth(const Graphics& g, std::string_view text);

// The colour number at (x, y); black outside the screen.
std::uint8_t getpixel(const Graphics& g, int x, int y);

// The 8 x 8 glyph of a byte: row 0 at the top, bit 7 the leftmost pixel.
// Bytes outside 32-126 give an empty box.
const std::array<std::uint8_t, 8>& glyph(unsigned char c);

}  // namespace tess::viewer

#endif
