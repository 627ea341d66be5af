// The positions that a whole search (SearchOptions::whole) reached by a
// winning move, a bit each by number. Such a position is won as the
// explorer would store it, from the move that first reached it, and is not
// expanded: a won position has no moves. The bits come in the order the
// positions are numbered, so the set grows at its end.
#ifndef TESS_SOLVER_WONBITS_HPP
#define TESS_SOLVER_WONBITS_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tess {

struct WonBits {
    std::vector<std::uint64_t> words;
    std::int64_t count = 0;  // the positions marked

    bool has(std::int64_t i) const
    {
        const auto w = static_cast<std::size_t>(i >> 6);
        return w < words.size() && ((words[w] >> (i & 63)) & 1) != 0;
    }

    void mark(std::int64_t i)
    {
        const auto w = static_cast<std::size_t>(i >> 6);
        if (w >= words.size()) words.resize(w + 1 + words.size() / 2, 0);
        const std::uint64_t bit = std::uint64_t{1} << (i & 63);
        if ((words[w] & bit) == 0) ++count;
        words[w] |= bit;
    }

    void clear()
    {
        words.clear();
        count = 0;
    }
};

}  // namespace tess

#endif
