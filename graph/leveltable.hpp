// The level's table, NAME.TAB: every position the start reaches, each with
// its moves from the start and its moves to the nearest win, or none. Here
// are its bytes, as they lie in the file: how a board is written into a
// record, the header that names the level and checks the rest, and the
// lookup of a board, which reads a few blocks of a mapped file rather than
// the whole file. Nothing here touches a file.
//
// A record is the board's bits, then the moves from the start, then the
// moves to a win (all ones for none), each in as few bits as the level
// needs, written from the top bit of the first byte down; the records are
// sorted by their bytes, which is the order of their boards, and come in
// blocks with a checksum each. The format is in docs/files.md.
#ifndef TESS_GRAPH_LEVELTABLE_HPP
#define TESS_GRAPH_LEVELTABLE_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "graph/tablefigures.hpp"
#include "rules/board.hpp"

namespace tess {

// The moves to a win of a position from which none can be reached.
constexpr std::uint32_t nowinmoves = 0xFFFFFFFF;

// The most positions a table holds: while it is built they are numbered in
// 31 bits, the 32nd marking a winning move.
constexpr std::int64_t tablecapacity = 0x7FFFFFFE;

// Records of one block, which one checksum covers.
constexpr std::uint32_t tableblockrecords = 4096;

// How a record writes a board. Only the cells that are not walls at the
// start are kept (no rule turns a wall into anything else), each as its
// index into that cell's palette, the values it holds in any position:
// either every kept cell in as many bits as its palette needs (the cell
// form), or a list of the cells away from their usual value, each its
// number and its index, ended by the number of kept cells (the list form,
// for a roomy level of few small pieces). The smaller of the two is taken.
struct TableCodec {
    std::int32_t width = 0;  // the measured area
    std::int32_t height = 0;
    std::vector<std::uint16_t> start;                  // the start's cells, x * height + y
    std::vector<Place> cells;                          // the kept cells, column by column
    std::vector<std::vector<std::uint16_t>> palettes;  // each kept cell's values, ascending
    bool listform = false;
    std::vector<std::uint8_t> cellbits;  // the cell form: the bits of each cell's index
    std::vector<std::uint16_t> usual;    // the list form: each cell's usual palette index
    std::uint32_t listentries = 0;       // the list form: entries, the most cells away from usual
    int numberbits = 0;                  // the list form: bits of a cell's number, the end mark included
    int indexbits = 0;                   // the list form: bits of an index
    std::uint32_t boardbits = 0;
    // For the lookup: each cellword met anywhere numbered, and each kept
    // cell's palette index of it.
    std::vector<std::uint16_t> valueid;    // cellword -> its number + 1, 0 for none (65536 entries)
    std::uint32_t values = 0;              // cellwords met
    std::vector<std::uint16_t> cellindex;  // cell * values + number -> palette index + 1, 0 for none
};

// The cells of the start that a table keeps, column by column.
std::vector<Place> keptcells(const Board& start);

// The codec for boards whose kept cells hold the values of `palettes`
// (ascending, each holding the start's value), `usual` the commonest value
// of each cell, no board having more than `mostaway` cells away from it.
void maketablecodec(TableCodec& c, const Board& start, std::vector<std::vector<std::uint16_t>> palettes,
                    const std::vector<std::uint16_t>& usual, std::uint32_t mostaway);

// Bytes of a board's bits, the last one filled with zero bits.
inline std::size_t keybytes(const TableCodec& c) { return (c.boardbits + 7) / 8; }

// Writes the board's bits into key (keybytes bytes); false for a board no
// position of the table can hold (a value a cell never holds, or more
// cells away from their usual values than the list takes).
bool encodeboard(const TableCodec& c, const Board& b, std::uint8_t* key);

// A board given by the few cells where it differs from a base board, as a
// table is made from a search's boards: each change a kept cell's number
// and its value, ascending by number.
struct CellValue {
    std::uint32_t cell;
    std::uint16_t value;
};

// The base board of such boards: each kept cell's value where a board has
// no change, and what the codec makes of it.
struct TableBase {
    std::vector<std::uint16_t> values;
    std::vector<std::int32_t> index;      // each cell's palette index of its base value, -1 for none
    std::vector<std::uint32_t> notusual;  // the list form: the cells whose base value is not the usual one
};

TableBase tablebase(const TableCodec& c, std::vector<std::uint16_t> values);

// encodeboard for the board that differs from the base by `changes`.
bool encodechanges(const TableCodec& c, const TableBase& base, const std::vector<CellValue>& changes,
                   std::uint8_t* key);

// The layout of a record.
struct TableLayout {
    int depthbits = 0;
    int distancebits = 0;  // all ones: no win
    std::uint32_t recordbytes = 0;
};

// The layout for moves from the start up to maxdepth and, from the
// positions that reach a win, moves to it up to maxdistance (-1: none
// reaches one).
TableLayout tablelayout(const TableCodec& c, std::int64_t maxdepth, std::int64_t maxdistance);

// Writes a record: the board's key, then the moves from the start and to
// a win (nowinmoves for none).
void putrecord(const TableCodec& c, const TableLayout& l, const std::uint8_t* key, std::uint32_t depth,
               std::uint32_t distance, std::uint8_t* record);

// The header of a table of these sorted records, which names its level by
// its start and holds the codec, the figures and a checksum of each block.
std::vector<std::uint8_t> tableheader(const TableCodec& c, const TableLayout& l, const TableFigures& f,
                                      std::span<const std::uint8_t> records);

// A table as its file's bytes, checked: the bytes are the caller's (a
// mapped file, or those just built) and must outlive it.
struct LevelTable {
    std::span<const std::uint8_t> bytes;
    TableCodec codec;
    TableLayout layout;
    TableFigures figures;
    std::int64_t positions = 0;
    std::size_t recordsat = 0;          // where the records begin
    std::size_t indexat = 0;            // where the blocks' checksums begin, then their first records
    std::vector<std::uint8_t> checked;  // each block: 0 not yet read, 1 sound, 2 damaged
};

enum class TableRead {
    good,
    damaged,     // `why` says what: cut short, not a table, a checksum that does not match ...
    otherlevel,  // its start is not the level's: another level, or an older text of this one
};

// Takes the bytes of a table file for the level whose start (position 0,
// as freshstore builds it: decoded and lettered) is `start`. The header is
// checked whole, the blocks as lookups read them.
TableRead readtable(LevelTable& t, std::span<const std::uint8_t> bytes, const Board& start, std::string& why);

// What the table says of one board.
struct TableEntry {
    bool found = false;
    bool damaged = false;  // the block it would lie in does not match its checksum
    std::uint32_t depth = 0;
    std::uint32_t distance = nowinmoves;
};

TableEntry findposition(LevelTable& t, const Board& b);

// The same with the caller's room for the board's key (keybytes bytes, at
// least one), so that nothing is allocated: for one lookup after another.
// Where the board is found, key holds its key afterwards.
TableEntry findposition(LevelTable& t, const Board& b, std::span<std::uint8_t> key);

}  // namespace tess

#endif
