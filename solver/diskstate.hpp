// What the search on disk works with, shared by its parts: the positions
// handed over from memory and read back at the end (disksearch.cpp), the
// depths expanded by the crew (diskdepths.cpp), the run of new boards in
// memory (diskrun.cpp) and the sorted files (sortedfiles.cpp). Only the
// solver's own files include it.
#ifndef TESS_SOLVER_DISKSTATE_HPP
#define TESS_SOLVER_DISKSTATE_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/runfile.hpp"
#include "rules/board.hpp"
#include "rules/movesearch.hpp"
#include "solver/crew.hpp"
#include "solver/disksearch.hpp"
#include "solver/pages.hpp"
#include "solver/runformat.hpp"
#include "solver/search.hpp"

namespace tess {

// A sorted file and the boards it holds.
struct SortedFile {
    std::unique_ptr<RunFile> file;
    std::int64_t boards = 0;
};

// Where a depth begins in the numbered file.
struct DepthStart {
    std::int64_t first = 0;
    std::uint64_t offset = 0;
};

enum class DiskStop { none, won, positions, movestates, failed };

struct DiskSearch::State {
    RunDirectory& dir;
    Board start;
    DiskCells cells;
    std::int64_t maxpositions = 0;
    std::size_t runbudget = 0;  // bytes of the run
    std::size_t iobytes = 0;    // bytes of each file's buffer
    std::size_t workbytes = 0;  // bytes of a batch's moves and the threads' scratch
    std::size_t maxrecord = 0;  // the longest record a board makes
    std::function<void(const SearchProgress&)> progress;

    std::unique_ptr<RunFile> numbered;
    std::vector<DepthStart> depths;
    std::vector<SortedFile> sorted;
    std::int64_t count = 0;       // positions numbered
    std::int64_t resume = 0;      // the first position to expand
    std::uint64_t resumeat = 0;   // its offset in the numbered file
    std::uint64_t mostbytes = 0;  // the most the files held at once

    // The run.
    PageVector<std::uint8_t> arena;
    PageVector<std::uint64_t> slots;  // tag << 32 | (the record's offset + 1), 0 empty
    std::size_t entries = 0;
    std::size_t maxentries = 0;
    std::optional<std::size_t> wonrecord;  // the record that the winning move made
    // A whole search: the records that winning moves made, in the run's
    // order, and the won positions numbered; a win does not end it.
    bool whole = false;
    std::vector<std::size_t> wonrecords;
    WonBits wins;

    // How the search stands.
    DiskStop stop = DiskStop::none;
    std::int64_t expanded = 0;
    std::int64_t wonparent = -1;
    int depth = 0;

    std::vector<std::uint8_t> encoded;  // one board, on the calling thread
    std::string damage;                 // a file that read back otherwise than written

    State(RunDirectory& d) : dir(d) {}

    void notebytes() { mostbytes = std::max(mostbytes, dir.bytes()); }
};

using DiskState = DiskSearch::State;

// Whether the disk failed or a file was found damaged; the search then
// stops there.
bool failed(DiskState& s);

// A file that did not read back as it was written (another program wrote
// in the directory): the search cannot go on. False.
bool damaged(DiskState& s);

// The sorted files of the positions that takeseen wrote: the numbered
// file read through the run, a run at a time.
bool sortseen(DiskState& s);

// The depth that holds position i.
std::size_t depthof(const DiskState& s, std::int64_t i);

// The moves of the solution, from the winning position's parent on, found
// again with `moves`; false where the numbered file cannot be read.
bool findsolution(DiskState& s, MoveSearch& moves, std::vector<SolutionMove>& out);

// The run (diskrun.cpp): the new boards of the depth being expanded, each
// once, as they come, in an arena of records in the order they were met
// and a table of hash slots that finds a board again.

// The run made for boards of about `recordbytes` bytes each.
void makerun(DiskState& s, std::size_t recordbytes);

// The run's first slot to probe for a board's hash.
inline std::size_t runslot(std::uint64_t hash, std::size_t size)
{
    return static_cast<std::size_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(hash)) * size) >> 32);
}

enum class RunAdd { added, known, full };

// The board joins the run with its parent (or, where the run holds known
// positions, its own number), unless the run holds it already.
RunAdd addtorun(DiskState& s, const std::uint8_t* board, std::size_t length, std::uint64_t hash, std::uint64_t number,
                bool won);

// The run's records in the order of the sorted files, in the front of its
// slots: the offsets + 1 below, the tags above. Their count.
std::size_t sortrun(DiskState& s);

void clearrun(DiskState& s);

// The board of the run's record at `offset`.
inline const std::uint8_t* runboard(const DiskState& s, std::size_t offset, std::size_t& length)
{
    std::size_t at = 0;
    recordlength(s.arena.data() + offset, at, length);
    return s.arena.data() + offset + at;
}

// The run's boards found again in the sorted files are struck out, the
// others numbered and written as a sorted file; the run is empty again.
bool flushrun(DiskState& s, Crew& crew);

// The bytes the memory bound counts of the search on disk besides the
// threads' work: the run and the files' buffers.
std::size_t heldbytes(const DiskState& s, std::size_t members);

// The sorted files (sortedfiles.cpp).

// Writes the first n of the sorted run's records that are not struck out
// as a sorted file; each record's five bytes hold its number.
bool writesorted(DiskState& s, std::size_t n);

// Strikes out the first n of the sorted run's boards that the file holds.
void strikeout(DiskState& s, const SortedFile& f, std::size_t n);

// Boards on disk and their numbers, -1 where none is known yet.
using BoardNumbers = std::unordered_map<std::string, std::int64_t>;

// Finds each board of `numbers` in the sorted files: its number, or -1.
bool findnumbers(DiskState& s, BoardNumbers& numbers);

}  // namespace tess

#endif
