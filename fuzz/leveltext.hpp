// The bytes of a level file turned into level text as the level reader of
// files/ does it for every program: at most 4000 bytes, with a CR put before
// every LF when the file holds no CR at all. A text so widened must have a
// CR before each of its LFs.
#ifndef TESS_FUZZ_LEVELTEXT_HPP
#define TESS_FUZZ_LEVELTEXT_HPP

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "fuzz/expect.hpp"
#include "rules/board.hpp"
#include "rules/level.hpp"

namespace tess::fuzz {

using LevelText = std::array<unsigned char, levelsize>;

inline std::size_t leveltextoffile(std::span<const unsigned char> file, LevelText& text)
{
    std::span<const unsigned char> first = file.first(std::min(file.size(), text.size()));
    if (std::find(file.begin(), file.end(), textcr) != file.end()) {
        std::copy(first.begin(), first.end(), text.begin());
        return first.size();
    }
    std::size_t n = widenlinefeeds(first, text);
    expect(n <= text.size(), "the widened text fits the level text");
    for (std::size_t i = 0; i < n; ++i)
        expect(text[i] != textlf || (i > 0 && text[i - 1] == textcr), "every LF of a widened text follows a CR");
    return n;
}

}  // namespace tess::fuzz

#endif
