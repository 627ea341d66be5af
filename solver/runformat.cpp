// Boards on disk written and read back, and the records of the numbered
// file and of the sorted files.
#include "solver/runformat.hpp"

namespace tess {

bool writediskboard(const DiskCells& c, const Board& b, std::vector<std::uint8_t>& out)
{
    out.clear();
    std::size_t next = 0;
    for (std::size_t k = 0; k < c.cells.size(); ++k) {
        const cellword v = b.board[c.cells[k].x][c.cells[k].y];
        if (v == c.usual[k]) continue;
        if (v > 0xFFFF) return false;
        putvarint(out, k - next);
        putvarint(out, v);
        next = k + 1;
    }
    return true;
}

bool readdiskboard(const DiskCells& c, const std::uint8_t* p, std::size_t length, Board& b)
{
    for (std::size_t k = 0; k < c.cells.size(); ++k) b.board[c.cells[k].x][c.cells[k].y] = c.usual[k];
    const std::uint8_t* end = p + length;
    std::size_t next = 0;
    while (p < end) {
        std::uint64_t gap = 0;
        std::uint64_t v = 0;
        if (!getvarint(p, end, gap) || !getvarint(p, end, v)) return false;
        if (gap >= c.cells.size() - next) return false;
        next += static_cast<std::size_t>(gap);
        b.board[c.cells[next].x][c.cells[next].y] = static_cast<cellword>(v);
        ++next;
    }
    return true;
}

bool readsorted(RunReader& r, std::size_t maxrecord, FileRecord& out)
{
    if (!r.ensure(maxrecord)) return false;
    if (r.have() == 0) return false;
    const std::uint8_t* p = r.at();
    const std::uint8_t* end = p + r.have();
    if (r.have() < 5) return false;
    out.tag = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
              static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    p += 4;
    std::uint64_t length = 0;
    if (!getvarint(p, end, length) || length > static_cast<std::uint64_t>(end - p)) return false;
    out.board = p;
    out.length = static_cast<std::size_t>(length);
    p += length;
    if (!getvarint(p, end, out.number)) return false;
    out.bytes = static_cast<std::size_t>(p - r.at());
    return true;
}

bool readnumbered(RunReader& r, std::size_t maxrecord, FileRecord& out)
{
    if (!r.ensure(maxrecord) || r.have() == 0) return false;
    const std::uint8_t* p = r.at();
    const std::uint8_t* end = p + r.have();
    std::uint64_t length = 0;
    if (!getvarint(p, end, out.number) || !getvarint(p, end, length) || length > static_cast<std::uint64_t>(end - p))
        return false;
    out.board = p;
    out.length = static_cast<std::size_t>(length);
    out.bytes = static_cast<std::size_t>(p + length - r.at());
    return true;
}

void putsorted(std::vector<std::uint8_t>& out, std::uint32_t tag, const std::uint8_t* board, std::size_t length,
               std::uint64_t number)
{
    out.clear();
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(tag >> (8 * k)));
    putvarint(out, length);
    out.insert(out.end(), board, board + length);
    putvarint(out, number);
}

void putnumbered(std::vector<std::uint8_t>& out, std::uint64_t parent, const std::uint8_t* board, std::size_t length)
{
    out.clear();
    putvarint(out, parent);
    putvarint(out, length);
    out.insert(out.end(), board, board + length);
}

}  // namespace tess
