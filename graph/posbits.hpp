// Sets of posnums, one bit per posnum: posnum n is the bit 0x80 >> (n % 8)
// of byte n / 8. This is the layout of the slotmap at the start of the
// answer image, and the walks' visited set and the explorer's chain walk
// keep their sets the same way. One type over its bytes serves all three:
// the slotmap is a view of bytes inside the store's area, the others own
// theirs.
#ifndef TESS_GRAPH_POSBITS_HPP
#define TESS_GRAPH_POSBITS_HPP

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tess {

constexpr int slotcount = 65536;  // posnums 0 to 65535
constexpr std::size_t slotmapbytes = slotcount / 8;

// Bytes is the storage of the bits: std::array to own them, std::span to
// read (and, not const, write) bits that lie elsewhere.
template <class Bytes>
struct PosBitsOf {
    Bytes bytes;

    // False for a number that names no slot.
    bool contains(int n) const { return valid(n) && (bytes[index(n)] & bit(n)) != 0; }

    void insert(int n)
    {
        if (valid(n)) bytes[index(n)] |= bit(n);
    }

    void erase(int n)
    {
        if (valid(n)) bytes[index(n)] &= static_cast<std::uint8_t>(~bit(n));
    }

    void clear() { std::fill(bytes.begin(), bytes.end(), std::uint8_t{0}); }

    // The lowest posnum not in the set, or -1 when every one is.
    int lowestmissing() const
    {
        for (std::size_t i = 0; i < slotmapbytes; ++i) {
            std::uint8_t m = bytes[i];
            if (m == 0xFF) continue;
            int b = 0;
            while (m & place(b)) ++b;
            return static_cast<int>(i) * 8 + b;
        }
        return -1;
    }

    // The highest posnum in the set, or -1 when it is empty.
    int highest() const
    {
        for (std::size_t i = slotmapbytes; i-- > 0;) {
            std::uint8_t m = bytes[i];
            if (m == 0) continue;
            int b = 7;
            while (!(m & place(b))) --b;
            return static_cast<int>(i) * 8 + b;
        }
        return -1;
    }

private:
    static bool valid(int n) { return n >= 0 && n < slotcount; }
    static std::size_t index(int n) { return static_cast<std::size_t>(n) / 8; }
    static std::uint8_t place(int b) { return static_cast<std::uint8_t>(0x80 >> b); }  // bit b of a byte, from the top
    static std::uint8_t bit(int n) { return place(n % 8); }
};

// A set that owns its bits; a value-initialised one is empty.
using PosSet = PosBitsOf<std::array<std::uint8_t, slotmapbytes>>;
// The bits of a set kept elsewhere, as the slotmap is.
using PosBits = PosBitsOf<std::span<std::uint8_t, slotmapbytes>>;
using ConstPosBits = PosBitsOf<std::span<const std::uint8_t, slotmapbytes>>;

}  // namespace tess

#endif
