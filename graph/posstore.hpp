// The position store: every position reached in one level, kept in a single
// 5,000,000-byte area that is, byte for byte, the answer file. The area holds
// the slotmap (one bit per posnum) and one fixed-size record per slot: the
// shortest known move count, the parent on that path, the won flag, 20 move
// links and the cells. Beside the area, and never saved, lies a hash index
// of the cells that lets findboard find a board without reading every
// record.
#ifndef TESS_GRAPH_POSSTORE_HPP
#define TESS_GRAPH_POSSTORE_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "graph/posbits.hpp"
#include "rules/board.hpp"

namespace tess {

constexpr std::size_t areasize = 5'000'000;
constexpr int linkslots = 20;  // move links per record

// Byte offsets inside one record.
constexpr int movesoffset = 0;
constexpr int parentoffset = 2;
constexpr int wonoffset = 4;
constexpr int cellsoffset = 126;  // 63 header words, then one word per cell
constexpr int targetoffset(int k) { return 6 + 6 * k; }
constexpr int fromxoffset(int k) { return 8 + 6 * k; }
constexpr int fromyoffset(int k) { return 9 + 6 * k; }
constexpr int toxoffset(int k) { return 10 + 6 * k; }
constexpr int toyoffset(int k) { return 11 + 6 * k; }

// One move as a link records it: the cursor cell after the pick-up (the
// anchor of the piece) and the cursor cell at the drop.
struct Move {
    Cell from;
    Cell to;
};

// What newposition reports, through the caller's bailout, when no slot is left.
constexpr std::string_view gameupmessage = "the game is up!!";

// Size of one record for a board of w columns and h rows.
constexpr int recordsize(int w, int h) { return 2 * (w * h + 63); }

// How many records of recbytes bytes fit behind the slotmap.
constexpr int maxpositions(int recbytes)
{
    return recbytes > 0 ? static_cast<int>((areasize - slotmapbytes) / static_cast<std::size_t>(recbytes)) : 0;
}

// Buckets of the cell index; a power of two, so a hash picks one by masking.
constexpr int indexbuckets = 65536;

// The findboard index: chains of posnums by the hash of their cells, each
// chain in ascending posnum order so that the first match is the lowest.
// Entries hold posnum + 1, so that a zeroed index is an empty one.
struct BoardIndex {
    std::array<std::int32_t, indexbuckets> head{};
    std::array<std::int32_t, slotcount> next{};
    std::array<std::uint32_t, slotcount> hash{};
    std::array<std::uint8_t, slotcount> listed{};
};

// About 6 MB: allocate it once (std::make_unique<PosStore>()), never on the
// stack. A value-initialised store is the empty store of the program's start.
struct PosStore {
    std::array<std::uint8_t, areasize> area{};
    std::int32_t boardwidth = 0;  // the geometry the records are laid out for
    std::int32_t boardheight = 0;
    std::int32_t recbytes = 0;
    std::uint8_t storefull = 0;
    BoardIndex index{};
    // Bumped by every write to the area through the functions below (and by
    // a load), so that what is derived from the records can tell it is stale.
    std::uint64_t edits = 0;
};

// The slotmap: the first slotmapbytes bytes of the area, one bit per slot in use.
inline PosBits slotmap(PosStore& s) { return {std::span(s.area).first<slotmapbytes>()}; }
inline ConstPosBits slotmap(const PosStore& s) { return {std::span(s.area).first<slotmapbytes>()}; }

// Fixes the record layout for a board of w x h cells (clamped to 0..50).
void setgeometry(PosStore& s, int w, int h);

// Byte offset of record n in the area.
inline std::size_t recstart(const PosStore& s, int n)
{
    return slotmapbytes + static_cast<std::size_t>(n) * static_cast<std::size_t>(s.recbytes);
}

// True when record n lies wholly inside the area.
inline bool recordfits(const PosStore& s, int n)
{
    return n >= 0 && n < slotcount && s.recbytes > 0 &&
           recstart(s, n) + static_cast<std::size_t>(s.recbytes) <= areasize;
}

// True when bytes o to o + width - 1 of record n lie inside it and the area.
inline bool inrecord(const PosStore& s, int n, int o, int width)
{
    return o >= 0 && o + width <= s.recbytes && recordfits(s, n);
}

// Record fields by byte offset, numbers little-endian. An access that would
// leave record n, or a record that does not fit the area, reads 0 and writes
// nothing, so no posnum or offset taken from a file reaches outside the area.
// The writers take only the header (offsets 0 to 125); the cells are
// written by storeboard alone, which keeps the findboard index current.
// The readers are inline: the walks and the panel call them for every link.
inline std::uint16_t recword(const PosStore& s, int n, int o)
{
    if (!inrecord(s, n, o, 2)) return 0;
    std::size_t p = recstart(s, n) + static_cast<std::size_t>(o);
    return static_cast<std::uint16_t>(s.area[p] | (s.area[p + 1] << 8));
}

inline std::uint8_t recbyte(const PosStore& s, int n, int o)
{
    if (!inrecord(s, n, o, 1)) return 0;
    return s.area[recstart(s, n) + static_cast<std::size_t>(o)];
}

void setrecword(PosStore& s, int n, int o, int v);
void setrecbyte(PosStore& s, int n, int o, int v);

// The fields of record n by name; everything outside the store reads and
// writes a record through these, so that only this file knows the offsets.
inline int movesof(const PosStore& s, int n) { return recword(s, n, movesoffset); }
inline int parentof(const PosStore& s, int n) { return recword(s, n, parentoffset); }
// The won flag as stored: 1 for won, 0 for not; a damaged file may hold more.
inline int wonflag(const PosStore& s, int n) { return recbyte(s, n, wonoffset); }
inline bool iswon(const PosStore& s, int n) { return wonflag(s, n) == 1; }
// The byte after the won flag, always 0 as the programs write it.
inline int sparebyte(const PosStore& s, int n) { return recbyte(s, n, wonoffset + 1); }
// Target of link k (0 to 19) of n; 0 ends the links.
inline int linktarget(const PosStore& s, int n, int k) { return recword(s, n, targetoffset(k)); }
inline Move linkmove(const PosStore& s, int n, int k)
{
    return {{recbyte(s, n, fromxoffset(k)), recbyte(s, n, fromyoffset(k))},
            {recbyte(s, n, toxoffset(k)), recbyte(s, n, toyoffset(k))}};
}
// True when every byte of link k of n is 0, as storeboard leaves it.
inline bool linkclear(const PosStore& s, int n, int k)
{
    for (int o = targetoffset(k); o < targetoffset(k + 1); ++o)
        if (recbyte(s, n, o) != 0) return false;
    return true;
}
// Cell (x, y) of the board stored in record n.
inline std::uint16_t storedcell(const PosStore& s, int n, int x, int y)
{
    return recword(s, n, cellsoffset + 2 * (y * s.boardwidth + x));
}

inline void setmoves(PosStore& s, int n, int v) { setrecword(s, n, movesoffset, v); }
inline void setparent(PosStore& s, int n, int v) { setrecword(s, n, parentoffset, v); }
inline void setwon(PosStore& s, int n, bool won) { setrecbyte(s, n, wonoffset, won ? 1 : 0); }

inline bool slotused(const PosStore& s, int n) { return slotmap(s).contains(n); }

// Writes the cells of b into record n, clears its header (moves, parent,
// won, all links) and marks slot n used. Cells change only through here, so
// the index stays current. Does nothing when record n does not fit.
void storeboard(PosStore& s, const Board& b, int n);

// Fills the measured area of b from record n; bits 16-31 read back as 0.
void loadboard(const PosStore& s, Board& b, int n);

// Lowest slot not in use, or -1.
int freeslot(const PosStore& s);

// storefull = 1 when the lowest free slot's record would not fit the area.
void checkfull(PosStore& s);

// Lowest used slot whose cells equal b's, or -1. A cellword with any of the
// bits 16-31 set equals no stored cell.
int findboard(const PosStore& s, const Board& b);

// Empties the index and lists every used slot that fits the area again;
// needed whenever the area is filled from outside (a loaded file).
void rebuildindex(PosStore& s);

int linkcount(const PosStore& s, int n);

// First link index of n whose target is t, or -1.
int findlink(const PosStore& s, int n, int t);

// Writes link k (0 to 19) of n; any other k writes nothing.
void addlink(PosStore& s, int n, int k, int target, const Move& m);

// Stores b as a new position reached from c over the move m, won when won
// is true, and links it from c. The caller has checked
// storefull and that c has fewer than 20 links. Returns the new posnum, or
// -1 when no slot is free or its record would not fit: the caller then
// bails out with gameupmessage.
int newposition(PosStore& s, const Board& b, int c, const Move& m, bool won);

}  // namespace tess

#endif
