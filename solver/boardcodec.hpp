// The board codec of the seen table: a board packed into a few bits per
// cell. The cells that are walls at the start never change (nothing turns
// a wall into anything else), so only the other cells are kept, each as its
// index in that cell's own palette of the cellwords met there so far. Most
// cells meet only a few values (a corner sees few pieces, a cell that
// nothing reaches one), so most need 0 to 4 bits.
//
// After the cells comes a short list for the cells whose index does not fit
// their own bits: each entry the cell's number among the kept cells and its
// palette index, ascending, the unused entries marked as ended. A value met
// late in a cell goes there until the table is packed again, wider; where
// the table is packed again too often, the list keeps more entries. Where
// few cells hold anything but their usual value (a roomy level of small
// pieces) every cell gets 0 bits and the list alone holds the board: it is
// made longer when a board has more such cells than it holds.
#ifndef TESS_SOLVER_BOARDCODEC_HPP
#define TESS_SOLVER_BOARDCODEC_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rules/board.hpp"

namespace tess {

// Which cells a packed board holds, the palette of every cell and the
// layout of a packed board.
struct BoardCodec {
    std::int32_t boardwidth = 0;
    std::int32_t boardheight = 0;
    std::vector<Place> cells;  // every cell that is not a wall at the start, column by column
    // Every cellword met, numbered, and each kept cell's palette: the
    // cellwords met there, its usual value first (the start value, or empty
    // floor where a piece stands at the start).
    std::vector<std::uint16_t> idof;                   // cellword -> its number + 1, 0 for none yet (65536 entries)
    std::vector<std::uint16_t> values;                 // number -> cellword
    std::vector<std::uint16_t> indexof;                // number * cells.size() + cell -> palette index + 1, 0 for none
    std::vector<std::vector<std::uint16_t>> palettes;  // cell -> palette index -> cellword
    std::vector<std::uint16_t> usual;                  // cell -> its palette's first cellword
    // The layout.
    std::vector<std::uint8_t> cellbits;  // bits of each cell's own index; 0: the usual value or the list
    int bits = 1;                        // bits of an index in the list: as many as the widest palette needs
    std::size_t changes = 0;             // entries of the list
    int numberbits = 1;                  // bits of a cell number in the list, the end mark included
    // No seen board has more cells away from their usual value than this.
    std::size_t mostchanges = 0;
    std::size_t spare = 0;        // entries of the list beside cells with bits of their own
    std::int64_t repacked = 0;    // entries packed again since `spare` last grew
    std::size_t packedbytes = 0;  // bytes of one packed board
};

// Takes the cells to keep and the first palette from the start board.
void setupcodec(BoardCodec& c, const Board& start);

enum class PackResult {
    packed,
    widen,    // a palette index does not fit the list, or the list the cells: pack wider and try again
    unknown,  // (lookup only) a cellword never seen in that cell, or more cells in the list or
              // away from their usual value than any seen board has: no seen board can be equal
};

// Packs the measured area of b into out (packedbytes bytes). With `learn`,
// new cellwords join the palettes; without it they give `unknown`, and the
// codec is only read, so that several threads may pack at once.
PackResult packboard(BoardCodec& c, const Board& b, std::uint8_t* out, bool learn);

// Writes the kept cells of a packed board into b; the walls are left as
// they stand, which is as the start board has them.
void unpackboard(const BoardCodec& c, const std::uint8_t* in, Board& b);

// The layout that boards are packed in while the codec stands: a board
// packed before the table is packed again, wider, is read with it.
struct PackedLayout {
    std::vector<std::uint8_t> cellbits;
    std::size_t changes = 0;
    int numberbits = 1;
    int bits = 1;
    std::size_t packedbytes = 0;
};

PackedLayout packedlayout(const BoardCodec& c);

// A board packed in the layout `from`, with the palettes as they stand or
// as they stood (they only grow), packed again in the codec's present
// layout: out takes c.packedbytes bytes.
void repackboard(const BoardCodec& c, const PackedLayout& from, const std::uint8_t* in, std::uint8_t* out);

// Lays the codec out again, wider, after packboard asked for it, before
// the `count` boards of a table are packed again (relayboard). Each cell's
// index takes as many bits as its palette needs, or the list alone holds
// the board where that is smaller.
void widencodec(BoardCodec& c, std::int64_t count);

// A kept cell away from its usual value: its number and its palette index.
struct CellChange {
    std::uint32_t cell;
    std::uint32_t index;
};

// How a whole table's boards are packed again in another layout. Where
// every cell keeps or widens its bits, the runs of cells whose width stays
// are copied as they are and a widened cell's index is written wider; a
// board with entries in its list takes the long way, since they may now
// fit their cells.
struct Relayout {
    struct Run {
        int bits;     // bits copied as they are, or the old width of one widened cell
        int widened;  // 0, or the new width of that cell
    };
    PackedLayout from;
    PackedLayout to;
    std::uint32_t endmark = 0;  // the number of kept cells
    bool same = false;          // the layouts are alike: the bytes are copied
    bool quick = false;         // the runs apply
    std::vector<Run> runs;
};

// The kept cells that have bits of their own as the codec stands (a
// cellbits entry above 0), ascending.
std::vector<std::uint32_t> ownbitcells(const BoardCodec& c);

// The kept cells of a board packed as the codec stands that are away from
// their usual values, ascending; c.palettes[cell][index] is the value.
// `own` is ownbitcells(c), so that a board of a roomy level is read by its
// few cells rather than all.
void packedchanges(const BoardCodec& c, const std::vector<std::uint32_t>& own, const std::uint8_t* in,
                   std::vector<CellChange>& out);

// From the layout `from` to the codec's present one.
Relayout planrelayout(const BoardCodec& c, const PackedLayout& from);

// Boards of `packedbytes` bytes that keep their layout.
Relayout keeplayout(std::size_t packedbytes);

// A board packed as r.from, packed as r.to into out; changes and listed
// are the caller's scratch.
void relayboard(const Relayout& r, const std::uint8_t* in, std::uint8_t* out, std::vector<CellChange>& changes,
                std::vector<CellChange>& listed);

}  // namespace tess

#endif
