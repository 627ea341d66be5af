// The sorted files of the search on disk: each a set of boards with their
// numbers, in the order of their tag and bytes; every seen board is in
// exactly one of them. There are few of them, the newest the smallest, as
// two of like size are merged into one. They are walked beside a sorted
// list of boards: the run, to strike out the boards seen before, and the
// boards whose numbers are asked for.
#include <algorithm>

#include "rules/cellhash.hpp"
#include "solver/diskstate.hpp"

namespace tess {

namespace {

// Merges the two sorted files into one.
bool mergesorted(DiskState& s, SortedFile& a, SortedFile& b, SortedFile& out)
{
    out.file = s.dir.create(s.iobytes);
    if (!out.file) return false;
    out.boards = a.boards + b.boards;
    RunReader ra(*a.file, 0, a.file->size(), s.iobytes);
    RunReader rb(*b.file, 0, b.file->size(), s.iobytes);
    FileRecord x;
    FileRecord y;
    bool hasx = readsorted(ra, s.maxrecord, x);
    bool hasy = readsorted(rb, s.maxrecord, y);
    while (hasx || hasy) {
        const bool takex = !hasy || (hasx && compareboards(x.tag, x.board, x.length, y.tag, y.board, y.length) <= 0);
        RunReader& r = takex ? ra : rb;
        if (!out.file->append(r.at(), takex ? x.bytes : y.bytes)) return false;
        r.skip(takex ? x.bytes : y.bytes);
        if (takex)
            hasx = readsorted(ra, s.maxrecord, x);
        else
            hasy = readsorted(rb, s.maxrecord, y);
    }
    if (!ra.done() || !rb.done()) return damaged(s);
    return out.file->flush();
}

// A new sorted file joins the others; the newest two are merged while the
// newer holds at least half as many boards as the one before, so that
// there are no more files than the doublings of a run, and each board is
// written again only that often.
bool addsorted(DiskState& s, SortedFile f)
{
    if (!f.file->flush()) return false;
    s.sorted.push_back(std::move(f));
    s.notebytes();
    while (s.sorted.size() >= 2 && 2 * s.sorted.back().boards >= s.sorted[s.sorted.size() - 2].boards) {
        SortedFile merged;
        if (!mergesorted(s, s.sorted[s.sorted.size() - 2], s.sorted.back(), merged)) return false;
        s.notebytes();
        s.sorted.pop_back();
        s.sorted.back() = std::move(merged);
    }
    return true;
}

}  // namespace

// Writes the run's records that are not struck out, in sorted order, as a
// sorted file; each record's five bytes hold its number.
bool writesorted(DiskState& s, std::size_t n)
{
    SortedFile f;
    f.file = s.dir.create(s.iobytes);
    if (!f.file) return false;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t offset = static_cast<std::size_t>(s.slots[k] & 0xFFFFFFFF) - 1;
        const std::uint8_t* r = s.arena.data() + offset;
        if (r[0] != 0) continue;
        std::size_t at = 0;
        std::size_t length = 0;
        const std::size_t bytes = recordlength(r, at, length);
        putsorted(s.encoded, static_cast<std::uint32_t>(s.slots[k] >> 32), r + at, length,
                  getnumber(r + bytes - numberbytes));
        if (!f.file->append(s.encoded.data(), s.encoded.size())) return false;
        ++f.boards;
    }
    if (f.boards == 0) return true;
    return addsorted(s, std::move(f));
}

// Strikes out the run's boards that a sorted file holds: the file and the
// sorted run are walked side by side.
void strikeout(DiskState& s, const SortedFile& f, std::size_t n)
{
    RunReader r(*f.file, 0, f.file->size(), s.iobytes);
    FileRecord x;
    bool has = readsorted(r, s.maxrecord, x);
    std::size_t k = 0;
    while (has && k < n) {
        const std::size_t offset = static_cast<std::size_t>(s.slots[k] & 0xFFFFFFFF) - 1;
        std::size_t length = 0;
        const std::uint8_t* b = runboard(s, offset, length);
        const int c = compareboards(x.tag, x.board, x.length, static_cast<std::uint32_t>(s.slots[k] >> 32), b, length);
        if (c < 0) {
            r.skip(x.bytes);
            has = readsorted(r, s.maxrecord, x);
            continue;
        }
        if (c == 0) s.arena[offset] = 1;
        ++k;
    }
}

// Finds each board of `numbers` in the sorted files: its number, or -1.
bool findnumbers(DiskState& s, BoardNumbers& numbers)
{
    struct Wanted {
        std::uint32_t tag;
        const std::string* board;
        std::int64_t* number;
    };
    std::vector<Wanted> wanted;
    wanted.reserve(numbers.size());
    for (auto& [board, number] : numbers) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(board.data());
        wanted.push_back({sortedtag(hashbytes(b, board.size())), &board, &number});
    }
    auto bytesof = [](const Wanted& w) { return reinterpret_cast<const std::uint8_t*>(w.board->data()); };
    std::sort(wanted.begin(), wanted.end(), [&](const Wanted& a, const Wanted& b) {
        return compareboards(a.tag, bytesof(a), a.board->size(), b.tag, bytesof(b), b.board->size()) < 0;
    });
    for (const SortedFile& f : s.sorted) {
        RunReader r(*f.file, 0, f.file->size(), s.iobytes);
        FileRecord x;
        bool has = readsorted(r, s.maxrecord, x);
        for (std::size_t k = 0; has && k < wanted.size();) {
            const Wanted& w = wanted[k];
            const int c = compareboards(x.tag, x.board, x.length, w.tag, bytesof(w), w.board->size());
            if (c < 0) {
                r.skip(x.bytes);
                has = readsorted(r, s.maxrecord, x);
                continue;
            }
            if (c == 0) *w.number = static_cast<std::int64_t>(x.number);
            ++k;
        }
    }
    return !failed(s);
}

}  // namespace tess
