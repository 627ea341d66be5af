// The bytes of the search on disk, with one varint codec for all of them.
//
// - A board on disk is the cells that differ from the cells' usual values,
//   each as the gap from the previous one and its value, both varints,
//   which no widening of the seen table's layout changes.
// - The numbered file: for each position in the order of its number, its
//   parent's number + 1 (0 for the start) and its board, each a varint
//   (the board's byte count before its bytes).
// - A sorted file: boards with their numbers, in the order of the board's
//   tag (the top 32 bits of its hash), then its bytes; each record the tag
//   in four bytes, the board's byte count, its bytes and its number.
// - A record of the run in memory: a flag byte (set once the board is found
//   seen before), the board's byte count and bytes, and numberbytes bytes
//   that hold its parent's number and later its own.
// - A move that a slice of a batch hands over: a won flag, its board's hash
//   in eight bytes, the board's byte count and its bytes.
#ifndef TESS_SOLVER_RUNFORMAT_HPP
#define TESS_SOLVER_RUNFORMAT_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "files/runfile.hpp"
#include "rules/board.hpp"

namespace tess {

// Appends v, seven bits a byte, low bits first, the top bit set on every
// byte but the last; to a std::vector or a PageVector of bytes.
template <class Bytes>
void putvarint(Bytes& out, std::uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

// Reads a varint from p on; false where it runs past `end`.
inline bool getvarint(const std::uint8_t*& p, const std::uint8_t* end, std::uint64_t& v)
{
    v = 0;
    for (int shift = 0; p < end && shift < 64; shift += 7) {
        const std::uint8_t b = *p++;
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) return true;
    }
    return false;
}

constexpr std::size_t numberbytes = 5;  // a position's number in a record of the run
constexpr std::uint64_t nonumber = 0;   // the start's parent, as the numbered file writes it

inline void putnumber(std::uint8_t* p, std::uint64_t v)
{
    for (std::size_t k = 0; k < numberbytes; ++k) p[k] = static_cast<std::uint8_t>(v >> (8 * k));
}

inline std::uint64_t getnumber(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (std::size_t k = 0; k < numberbytes; ++k) v |= static_cast<std::uint64_t>(p[k]) << (8 * k);
    return v;
}

// The tag that orders the sorted files: the hash's top 32 bits.
inline std::uint32_t sortedtag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

// The order of the sorted files: by tag, then by bytes, a shorter board
// before a longer one that it begins.
inline int compareboards(std::uint32_t taga, const std::uint8_t* a, std::size_t lena, std::uint32_t tagb,
                         const std::uint8_t* b, std::size_t lenb)
{
    if (taga != tagb) return taga < tagb ? -1 : 1;
    const int c = std::memcmp(a, b, std::min(lena, lenb));
    if (c != 0) return c;
    return lena < lenb ? -1 : (lena > lenb ? 1 : 0);
}

// Which cells a board on disk holds and the value each holds most often.
struct DiskCells {
    std::vector<Place> cells;
    std::vector<cellword> usual;
};

// The cells of b away from their usual values, into out. False where one
// holds a value beyond what the seen table takes, as the search in memory
// leaves such a board out.
bool writediskboard(const DiskCells& c, const Board& b, std::vector<std::uint8_t>& out);

// The kept cells of b from a board on disk; false where it is damaged.
bool readdiskboard(const DiskCells& c, const std::uint8_t* p, std::size_t length, Board& b);

// One record of the numbered file or of a sorted file, as read.
struct FileRecord {
    std::uint64_t number = 0;  // the parent + 1 (numbered file) or the board's own number (sorted file)
    std::uint32_t tag = 0;     // (sorted file)
    const std::uint8_t* board = nullptr;
    std::size_t length = 0;
    std::size_t bytes = 0;  // the whole record
};

// Reads the next record of a sorted file, of at most maxrecord bytes;
// false at its end or a failure.
bool readsorted(RunReader& r, std::size_t maxrecord, FileRecord& out);

// Reads the next record of the numbered file.
bool readnumbered(RunReader& r, std::size_t maxrecord, FileRecord& out);

// A record of a sorted file, into out.
void putsorted(std::vector<std::uint8_t>& out, std::uint32_t tag, const std::uint8_t* board, std::size_t length,
               std::uint64_t number);

// A record of the numbered file, into out: the parent's number + 1, or
// nonumber for the start.
void putnumbered(std::vector<std::uint8_t>& out, std::uint64_t parent, const std::uint8_t* board, std::size_t length);

// The bytes of the run's record at r, and where its board lies in it.
inline std::size_t recordlength(const std::uint8_t* r, std::size_t& boardat, std::size_t& length)
{
    const std::uint8_t* p = r + 1;
    std::uint64_t n = 0;
    getvarint(p, p + 10, n);
    boardat = static_cast<std::size_t>(p - r);
    length = static_cast<std::size_t>(n);
    return boardat + length + numberbytes;
}

// A move handed over by a slice, into out.
template <class Bytes>
void puthandedmove(Bytes& out, bool won, std::uint64_t hash, const std::vector<std::uint8_t>& board)
{
    out.push_back(won ? 1 : 0);
    for (int k = 0; k < 8; ++k) out.push_back(static_cast<std::uint8_t>(hash >> (8 * k)));
    putvarint(out, board.size());
    out.insert(out.end(), board.begin(), board.end());
}

struct HandedMove {
    bool won = false;
    std::uint64_t hash = 0;
    const std::uint8_t* board = nullptr;
    std::size_t length = 0;
};

// The move handed over at p, which its slice wrote; the bytes of the next.
inline const std::uint8_t* readhandedmove(const std::uint8_t* p, HandedMove& m)
{
    m.won = p[0] != 0;
    m.hash = 0;
    for (int k = 0; k < 8; ++k) m.hash |= static_cast<std::uint64_t>(p[1 + k]) << (8 * k);
    const std::uint8_t* q = p + 9;
    std::uint64_t length = 0;
    getvarint(q, q + 10, length);
    m.board = q;
    m.length = static_cast<std::size_t>(length);
    return q + length;
}

}  // namespace tess

#endif
