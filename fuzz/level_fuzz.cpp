// The level reader of tessex, tessolve and tessgraph: any bytes as a level
// file, taken as level text, measured and decoded. Beyond the sanitizers (with checked std::array
// indexing, since a stray index inside the Board is invisible to them), the
// decoding must write nothing outside the measured area and must number
// every gate cell, and only gate cells, into a gate group.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "fuzz/expect.hpp"
#include "fuzz/leveltext.hpp"
#include "rules/level.hpp"

using tess::fuzz::expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static auto b = std::make_unique<tess::Board>();
    *b = tess::Board{};
    tess::fuzz::LevelText text;
    std::size_t n = tess::fuzz::leveltextoffile({data, size}, text);
    tess::setleveltext(*b, {text.data(), n});
    tess::measurelevel(*b);
    expect(b->boardwidth >= 0 && b->boardheight >= 0, "the measured size is not negative");
    expect(tess::levelfits(*b) == (b->boardwidth <= tess::maxside && b->boardheight <= tess::maxside),
           "levelfits says whether the grid fits the board");

    // The programs stop on a grid that does not fit; the decoder is safe
    // for one all the same.
    tess::parselevel(*b);
    int w = b->boardwidth < tess::maxside ? b->boardwidth : tess::maxside;
    int h = b->boardheight < tess::maxside ? b->boardheight : tess::maxside;
    for (int x = 0; x < tess::maxside; ++x) {
        for (int y = 0; y < tess::maxside; ++y) {
            tess::cellword c = b->board[x][y];
            bool inside = x < w && y < h;
            expect(inside || c == 0, "no cell outside the measured area is written");
            expect((c & 0xFFFF0000u) == 0, "bits 16-31 of a cell stay clear");
            expect((b->gategroup[x][y] != 0) == (inside && tess::tilecode(c) == tess::gatetile),
                   "every gate cell, and nothing else, has a gate group");
        }
    }
    return 0;
}
