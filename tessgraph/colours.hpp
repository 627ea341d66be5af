// The colours that the pictures and the page share: a position by its
// moves to a win (gold for a win, through green and blue to violet for the
// farthest), the dead positions apart in grey, and a heat map's cell by how
// many positions it holds. Every picture that shows a table colours alike.
#ifndef TESS_TESSGRAPH_COLOURS_HPP
#define TESS_TESSGRAPH_COLOURS_HPP

#include <cstdint>
#include <string>

namespace tess {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
};

// "#rrggbb".
std::string colourtext(Colour c);

// The colour of `towin` moves to a win among positions of at most `most`.
Colour towincolour(std::uint32_t towin, std::int64_t most);

// The same made light, a filling that black text reads on.
Colour towinfill(std::uint32_t towin, std::int64_t most);

// The filling of a dead position, and the text on it.
constexpr Colour deadfill{0x5f, 0x5f, 0x5f};
constexpr Colour deadtext{0xff, 0xff, 0xff};

// A heat map's cell of `count` positions where the fullest holds `most`,
// on a scale of their logarithms, so that a cell of one position shows
// beside one of a million; `dead` shades the band of dead positions in
// their own colour.
Colour heatcolour(std::int64_t count, std::int64_t most, bool dead);

}  // namespace tess

#endif
