// Any good spread of boards over the buckets serves; nothing depends on the
// values, which are never stored.
#include "rules/cellhash.hpp"

#include <cstring>

namespace tess {

std::uint64_t hashbytes(const std::uint8_t* p, std::size_t length)
{
    // Eight bytes a step with a multiply and a shift to mix them; over long
    // runs four independent lanes keep the multiplier busy.
    std::uint64_t h = 0x9E3779B97F4A7C15u ^ length;
    std::size_t i = 0;
    if (length >= 32) {
        std::uint64_t lane[4] = {h, h ^ 0x632BE59BD9B4E019u, h ^ 0x8CB92BA72F3D8DD7u, h ^ 0xD6E8FEB86659FD93u};
        for (; i + 32 <= length; i += 32)
            for (int k = 0; k < 4; ++k) {
                std::uint64_t w;
                std::memcpy(&w, p + i + 8 * static_cast<std::size_t>(k), 8);
                lane[k] = (lane[k] ^ w) * 0xFF51AFD7ED558CCDu;
                lane[k] ^= lane[k] >> 32;
            }
        h = lane[0] ^ (lane[1] * 0xC4CEB9FE1A85EC53u) ^ (lane[2] * 0x9E3779B97F4A7C15u) ^
            (lane[3] * 0xD6E8FEB86659FD93u);
    }
    for (; i + 8 <= length; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDu;
        h ^= h >> 32;
    }
    for (; i < length; ++i) {
        h = (h ^ p[i]) * 0xC4CEB9FE1A85EC53u;
        h ^= h >> 29;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    return h;
}

}  // namespace tess
