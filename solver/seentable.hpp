// The solver's own table of the positions it has seen, kept apart from the
// 5,000,000-byte position store so that a search can reach far more boards
// than an answer file holds. Each board is packed by the board codec
// (boardcodec.hpp) into a few bits per cell.
//
// Each seen position keeps the index of the position it was first reached
// from; positions are numbered in the order they were seen, which is the
// breadth-first order of the search, so a depth's positions lie together.
#ifndef TESS_SOLVER_SEENTABLE_HPP
#define TESS_SOLVER_SEENTABLE_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "rules/board.hpp"
#include "rules/cellhash.hpp"
#include "solver/boardcodec.hpp"
#include "solver/pages.hpp"

namespace tess {

// A hash slot holds an entry's index + 1 in its low bits and a tag of the
// hash in its top bits. The slots are four bytes while the table holds no
// more than seennarrowcapacity positions, the index in as few bits as the
// count of slots needs (at most seennarrowindexbits), and are made eight
// bytes wide when it grows past that; seencapacity is what the wide slots
// and the widest parents (five bytes) number.
constexpr int seennarrowindexbits = 28;
constexpr int seenwideindexbits = 40;
constexpr std::int64_t seennarrowcapacity = (std::int64_t{1} << (seennarrowindexbits - 1)) - 2;
constexpr std::int64_t seencapacity = (std::int64_t{1} << seenwideindexbits) - 2;

// Seen positions are kept in blocks of this many, so that the table grows
// without copying the older blocks. The last block grows in steps of an
// eighth or less, so that a small table holds little more than its
// positions.
constexpr std::int64_t seenblockpositions = 4096;

// The parent of the start, which is always position 0: in a table of more
// than 2^32 positions a position of that number may be a parent too, so the
// start is known by its index, not by its parent.
constexpr std::uint32_t nopos = 0xFFFFFFFF;

// An entry is the parent's index, in as few bytes as name every position of
// the table (1 to 5, made wider as the table grows), and then the packed
// board. The blocks and the slots are pages of their own, so that what a
// repacking or a wider set of slots lets go of leaves the process.
struct SeenTable {
    std::size_t parentbytes = 1;
    std::size_t stride = 0;  // bytes of one entry: the parent, then the packed board
    std::vector<PageBlock> blocks;
    std::int64_t count = 0;
    // Open addressing: tag << b | (index + 1), 0 empty, where b bits hold
    // the count of slots; while `wide`, wideslots hold them instead,
    // tag << seenwideindexbits | (index + 1).
    PageVector<std::uint32_t> slots;
    PageVector<std::uint64_t> wideslots;
    bool wide = false;
    // The most positions the four-byte slots take (no more than
    // seennarrowcapacity; less where a test would see them widen).
    std::int64_t narrowslots = seennarrowcapacity;
};

// The widths an empty table starts at. A table makes its parents and
// slots wider only as it grows to millions and billions of positions; a
// start at the widest, or with slots that widen early, shows the wide forms
// on a small search.
struct SeenWidths {
    std::size_t parentbytes = 1;  // 1 to 5
    std::int64_t narrowslots = seennarrowcapacity;
};

// Empties the table for boards of `packedbytes` bytes.
void clearseen(SeenTable& t, std::size_t packedbytes, const SeenWidths& widths = {});

inline std::uint8_t* seenentry(const SeenTable& t, std::int64_t i)
{
    return t.blocks[static_cast<std::size_t>(i / seenblockpositions)].get() +
           static_cast<std::size_t>(i % seenblockpositions) * t.stride;
}

inline const std::uint8_t* seenboard(const SeenTable& t, std::int64_t i) { return seenentry(t, i) + t.parentbytes; }

std::uint64_t seenparent(const SeenTable& t, std::int64_t i);

// The index of the packed board, or -1.
std::int64_t findseen(const SeenTable& t, const std::uint8_t* packed);

// The hash that the table files a packed board under; findseen with it
// spares hashing the board again. A lookup that can wait asks for the
// board's first slot ahead (prefetchseen), so that the lookups of several
// boards wait for the memory at once rather than one after the other.
std::uint64_t seenhash(const SeenTable& t, const std::uint8_t* packed);
std::int64_t findseen(const SeenTable& t, const std::uint8_t* packed, std::uint64_t hash);
void prefetchseen(const SeenTable& t, std::uint64_t hash);

struct SeenInsert {
    std::int64_t index;
    bool added;
};

// Finds the packed board or adds it with the given parent. The caller keeps
// count below seencapacity.
SeenInsert addseen(SeenTable& t, const std::uint8_t* packed, std::uint64_t parent);

// Shares out job(first, last) over the parts of [0, count), which may run
// at once on several threads, and returns when every part is done; empty,
// the caller's thread does it all.
using ShareOut = std::function<void(std::int64_t count, const std::function<void(std::int64_t, std::int64_t)>& job)>;

// Packs every seen board again in a wider layout (each cell's index as wide
// as its palette needs, or the list alone where that is smaller), after
// packboard asked for it; the indices and parents stay as they are.
void widenseen(SeenTable& t, BoardCodec& c, const ShareOut& share = {});

// Bytes held for the seen positions: the blocks, their unused entries
// included, and the hash slots.
std::size_t seenmemory(const SeenTable& t);

// The bytes the table would hold with `count` positions in its present
// layout: what as many calls of addseen grow it to. seenmemory(t) is
// seenmemoryat(t, t.count).
std::size_t seenmemoryat(const SeenTable& t, std::int64_t count);

// The most positions, from t.count on, that the table holds within `bytes`
// in its present layout (seenmemoryat grows with the count); t.count - 1
// where it already takes more. A search that checks its bound at every
// position compares the count with this instead of working the bytes out.
std::int64_t seencountwithin(const SeenTable& t, std::size_t bytes);

// Several threads adding positions at once: growseen makes room for `count`
// positions (at least t.count, below seencapacity), as that many calls of
// addseen would, and counts them; then each new entry is written by one
// putseen, at the same time as the others, and before any findseen. The
// boards written must be distinct and new to the table.
void growseen(SeenTable& t, std::int64_t count, const ShareOut& share = {});
void putseen(SeenTable& t, std::int64_t index, const std::uint8_t* packed, std::uint64_t parent);
void putseen(SeenTable& t, std::int64_t index, const std::uint8_t* packed, std::uint64_t parent, std::uint64_t hash);

}  // namespace tess

#endif
