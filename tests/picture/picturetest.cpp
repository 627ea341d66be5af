// The helpers of picturetest.hpp.
#include "tests/picture/picturetest.hpp"

#include <string>

namespace tess::viewer::testing {

// Runs the loader's three steps in order, since decoding works on text already set and measured. A
// loader error is recorded as a non-fatal failure, so the caller still gets a level and its own
// checks run on.
std::unique_ptr<Level> loadlevel(std::string_view text)
{
    auto lv = std::make_unique<Level>();
    setleveltext(*lv, text);
    determinexy(*lv);
    const std::string_view failure = copyleveltoboard(*lv);
    EXPECT_TRUE(failure.empty()) << failure;
    return lv;
}

std::unique_ptr<Graphics> blankscreen()
{
    auto g = std::make_unique<Graphics>();
    g->pixels.fill(black);
    return g;
}

void expectpixels(const Graphics& g, const std::vector<Pixel>& expected)
{
    for (const Pixel& p : expected)
        EXPECT_EQ(static_cast<int>(getpixel(g, p.x, p.y)), p.colour) << "pixel (" << p.x << ", " << p.y << ")";
}

namespace {

// The letter of each colour number, as the pictures write them.
constexpr std::string_view colourletters = "kngcrmbwdLGCRMYW";

// The position in the table is the colour number: 'k' gives 0, 'd' 8 and 'Y' 14. Negative results
// are no colours: -1 accepts any pixel, -2 marks an unknown letter.
int colourof(char letter)
{
    if (letter == '.') return darkgray;
    if (letter == '?') return -1;
    const auto at = colourletters.find(letter);
    return at == std::string_view::npos ? -2 : static_cast<int>(at);
}

}  // namespace

void expectpicture(const Graphics& g, int x0, int y0, const std::vector<std::string_view>& rows)
{
    int wrong = 0;
    std::string report;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string actual;
        bool rowwrong = false;
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const int want = colourof(rows[r][c]);
            // A mistyped picture ends this function at once, but the calling test goes on.
            ASSERT_NE(want, -2) << "unknown letter " << rows[r][c];
            const int got = getpixel(g, x0 + static_cast<int>(c), y0 + static_cast<int>(r));
            // Dark grey is echoed as '.' only where the row wrote it so, otherwise as 'd', which
            // keeps both rows comparable by eye.
            actual += got == darkgray && rows[r][c] == '.' ? '.' : colourletters[static_cast<std::size_t>(got)];
            if (want >= 0 && got != want) {
                ++wrong;
                rowwrong = true;
            }
        }
        report += "  \"" + actual + "\"" + (rowwrong ? "   <- \"" + std::string(rows[r]) + "\"" : "") + "\n";
    }
    EXPECT_EQ(wrong, 0) << "picture at (" << x0 << ", " << y0 << "), as drawn:\n" << report;
}

int pixelsnotof(const Graphics& g, int x1, int y1, int x2, int y2, int colour)
{
    int n = 0;
    // Both corners are included, so 505 to 634 covers 130 columns; reversed corners count nothing.
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (getpixel(g, x, y) != colour) ++n;
    return n;
}

}  // namespace tess::viewer::testing
