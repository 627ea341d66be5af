// The cells of a stored board against the start of its level. Each cell of
// the start has a role that says what the rules can make of it:
//
//   wall       a wall stays a wall: nothing moves it, enters it or uses it up;
//   ankh       a fixed ankh stays, or becomes a wall when a loose ankh meets
//              it, which wakes the sleepers at the same time;
//   gate       a gate stays, is marked, or opens with its whole group at a
//              drop, after which it is plain floor like any other;
//   sleeper    a sleeper sleeps until all of them wake at once;
//   crumbling  crumbling floor keeps its class until a piece leaves it,
//              when it becomes a wall;
//   barrier    no piece enters barrier floor, so it holds what it held
//              until a plus clears it to plain floor;
//   other      every other cell keeps its floor class whatever stands on it.
//
// Walls, fixed ankhs, gates and sleepers are never made where the start had
// none, and the pieces' cells are never more than the start's: pieces move
// whole, and are only ever used up or leave the board (a woken sleeper
// becomes a letter piece). Every stored board other than the start is the
// board of a drop, so its pieces are lettered in canonical order and no
// gate group has all its gates marked, since the drop would have opened it.
#include "graph/startcells.hpp"

#include "rules/relabel.hpp"

namespace tess {

namespace {

enum Role : std::uint8_t { otherrole, wallrole, ankhrole, gaterole, sleeperrole, crumblingrole, barrierrole };

// A gate group's cells as one board holds them.
constexpr std::uint8_t unmarkedgates = 1;
constexpr std::uint8_t markedgates = 2;
constexpr std::uint8_t openedgates = 4;

Role roleof(cellword v)
{
    if (v == walltile) return wallrole;
    if (v == fixedankhtile) return ankhrole;
    if (v == gatetile) return gaterole;
    if (v == sleepertile) return sleeperrole;
    if (floorclass(v) == crumblingfloor) return crumblingrole;
    if (floorclass(v) == barrierfloor) return barrierrole;
    return otherrole;
}

// Counts the tile t of a cell; false for a fixed tile, which only the
// roles above may hold.
bool counttile(PieceCells& p, cellword t)
{
    switch (t) {
        case emptytile: return true;
        case walltile:
        case fixedankhtile:
        case gatetile:
        case markedgatetile:
        case sleepertile: return false;
        case looseankhtile: ++p.looseankhs; return true;
        case plustile: ++p.pluses; return true;
        case blobtile:
        case blobtile2: ++p.blobcells; return true;
        case playertile: ++p.playercells; return true;
        default:
            if (t & sliderflag)
                ++p.slidercells;
            else
                ++p.lettercells;
            return true;
    }
}

// A letter code met in the scan: the first cell of a piece must carry the
// next label of the sequence, as relabelling hands them out.
bool canonicalletter(StartCells& c, cellword t, cellword& next)
{
    if (keptcode(t) || c.labelstamp[t] == c.stamp) return true;
    if (t != next) return false;
    c.labelstamp[t] = c.stamp;
    next = nextlabel(next);
    return true;
}

}  // namespace

void readstart(StartCells& c, const Board& b)
{
    c.w = b.areawidth;
    c.h = b.areaheight;
    const auto cells = static_cast<std::size_t>(c.w) * static_cast<std::size_t>(c.h);
    c.start.assign(cells, 0);
    c.role.assign(cells, otherrole);
    c.group.assign(cells, 0);
    c.groups.clear();
    std::array<bool, 256> known{};
    c.pieces = {};
    c.sleepers = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const auto i = static_cast<std::size_t>(y * c.w + x);
            const cellword v = b.board[x][y] & 0xFFFF;
            c.start[i] = static_cast<std::uint16_t>(v);
            c.role[i] = roleof(v);
            if (v == gatetile) {
                const std::uint8_t g = b.gategroup[x][y];
                c.group[i] = g;
                if (!known[g]) c.groups.push_back(g);
                known[g] = true;
            }
            if (v == sleepertile)
                ++c.sleepers;
            else
                counttile(c.pieces, tilecode(v));
        }
}

bool fitsstart(StartCells& c, const std::uint8_t* cells)
{
    if (++c.stamp == 0) {
        c.labelstamp.fill(0);
        c.stamp = 1;
    }
    for (std::uint8_t g : c.groups) c.groupstate[g] = 0;
    PieceCells p;
    int sleeping = 0;
    bool ankhwall = false;
    cellword next = 0x41;
    const int n = c.w * c.h;
    for (int i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const cellword v = static_cast<cellword>(cells[2 * at] | cells[2 * at + 1] << 8);
        const cellword f = floorclass(v);
        switch (c.role[at]) {
            case wallrole:
                if (v != walltile) return false;
                continue;
            case ankhrole:
                if (v == fixedankhtile) continue;
                if (v != walltile) return false;
                ankhwall = true;
                continue;
            case gaterole:
                if (v == gatetile || v == markedgatetile) {
                    c.groupstate[c.group[at]] |= v == gatetile ? unmarkedgates : markedgates;
                    continue;
                }
                c.groupstate[c.group[at]] |= openedgates;
                if (f != plainfloor) return false;
                break;
            case sleeperrole:
                if (v == sleepertile) {
                    ++sleeping;
                    continue;
                }
                if (f != plainfloor) return false;
                break;
            case crumblingrole:
                if (v == walltile) continue;
                if (f != crumblingfloor) return false;
                break;
            case barrierrole:
                if (f == barrierfloor) {
                    if (tilecode(v) != tilecode(c.start[at]) && tilecode(v) != emptytile) return false;
                } else if (f != plainfloor) {
                    return false;
                }
                break;
            default:
                if (f != floorclass(c.start[at])) return false;
                break;
        }
        const cellword t = tilecode(v);
        if (!counttile(p, t) || !canonicalletter(c, t, next)) return false;
    }
    for (std::uint8_t g : c.groups) {
        const std::uint8_t state = c.groupstate[g];
        if ((state & openedgates) != 0 && state != openedgates) return false;
        if ((state & markedgates) != 0 && (state & unmarkedgates) == 0) return false;
    }
    if (c.sleepers > 0) {
        if (sleeping != 0 && sleeping != c.sleepers) return false;
        if ((sleeping == 0) != ankhwall) return false;
    }
    const PieceCells& most = c.pieces;
    return p.looseankhs <= most.looseankhs && p.pluses <= most.pluses && p.blobcells <= most.blobcells &&
           p.playercells <= most.playercells && p.slidercells <= most.slidercells &&
           p.lettercells <= most.lettercells + c.sleepers;
}

}  // namespace tess
