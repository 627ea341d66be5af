// The move generation and the breadth-first search over positions.
//
// The pieces of a position are tried in the order a row-by-row scan meets
// them, each at the first cell where the command loop's Enter picks it up:
// a letter piece at its first inner cell, a "$" or "+" at its own cell, a
// blob at its first cell of either kind (below). Enter leaves the cursor on
// the piece's anchor, the move's from-cell.
//
// Within a move the cursor follows the piece: every push leaves it on the
// anchor's new place. For a letter piece it therefore never decides what a
// push does (every cell of the code moves, and the effects look at the code
// alone), so intermediate boards of a letter piece are told apart by their
// cells; for "$", "+" and blobs the cursor says which piece is held and is
// part of the intermediate state.
//
// Every intermediate board can be dropped with Enter, and a push that
// changes the board by itself drops at once; the canonical board the drop
// gives is a successor. The one drop left out is the drop right after the
// pick-up in a position other than the start: every such position already
// is a drop's canonical board, so it would give the position back.
#include "tessolve/search.hpp"

#include <algorithm>
#include <cstring>

#include "graph/record.hpp"
#include "rules/relabel.hpp"

namespace tess {

namespace {

enum class Flow { go, stop };

struct Candidate {
    std::int32_t state;  // the intermediate board the drop came from
    int direction;       // pickorder index of the push that dropped by itself, -1 for Enter
    std::uint8_t pickx, picky, fromx, fromy, tox, toy;
    bool won;
};

constexpr std::uint16_t lettercursor = 0xFFFF;  // the cursor key of every letter-piece state

std::uint16_t packcursor(int x, int y) { return static_cast<std::uint16_t>(x | (y << 8)); }

// The pieces of one position, each with the cell it is picked up at.
struct Pick {
    std::uint8_t x, y;
    MoveKind kind;
    std::int32_t blob;  // the blob group, -1 for the other kinds
};

// ---- the intermediate boards of one move ----

// The measured area as 16-bit cells, column by column: every cellword the
// rules make fits 16 bits, as the position store keeps them.
void copyout(const Board& b, int w, int h, std::uint16_t* out)
{
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) *out++ = static_cast<std::uint16_t>(b.board[x][y]);
}

void copyin(Board& b, int w, int h, const std::uint16_t* in)
{
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) b.board[x][y] = *in++;
}

void setupstates(MoveStates& m, std::size_t cells)
{
    m.stride = cells + 1;
    m.cells.clear();
    m.parent.clear();
    m.direction.clear();
    m.cursor.clear();
    m.count = 0;
    m.slotstate.assign(1024, 0);
    m.slotstamp.assign(1024, 0);
    m.stamp = 1;
}

void resetstates(MoveStates& m)
{
    m.count = 0;
    // A new stamp empties every slot at once; on wrap-around the stamps are
    // cleared for real.
    if (++m.stamp == 0) {
        std::fill(m.slotstamp.begin(), m.slotstamp.end(), 0u);
        m.stamp = 1;
    }
}

const std::uint16_t* statecells(const MoveStates& m, std::int32_t i)
{
    return m.cells.data() + static_cast<std::size_t>(i) * m.stride;
}

std::uint64_t statehash(const MoveStates& m, std::int32_t i)
{
    return hashbytes(reinterpret_cast<const std::uint8_t*>(statecells(m, i)), m.stride * sizeof(std::uint16_t));
}

void growslots(MoveStates& m)
{
    std::size_t size = m.slotstate.size() * 2;
    m.slotstate.assign(size, 0);
    m.slotstamp.assign(size, 0);
    m.stamp = 1;
    for (std::int32_t i = 0; i < m.count; ++i) {
        std::size_t j = static_cast<std::size_t>(statehash(m, i)) & (size - 1);
        while (m.slotstamp[j] == m.stamp) j = (j + 1) & (size - 1);
        m.slotstamp[j] = m.stamp;
        m.slotstate[j] = static_cast<std::uint32_t>(i);
    }
}

enum class Added { added, known, full };

// Adds the board as it stands in s.work as the next state, unless the same
// cells and cursor key are there already.
Added addstate(Solver& s, std::uint16_t cursorkey, std::int32_t parent, int direction)
{
    MoveStates& m = s.states;
    std::size_t need = (static_cast<std::size_t>(m.count) + 1) * m.stride;
    if (need > m.cells.size()) {
        if (need * sizeof(std::uint16_t) > maxmovebytes) return Added::full;
        m.cells.resize(std::max(need, std::min(m.cells.size() * 2, maxmovebytes / sizeof(std::uint16_t))));
    }
    std::uint16_t* cells = m.cells.data() + static_cast<std::size_t>(m.count) * m.stride;
    const Board& b = s.work;
    copyout(b, s.codec.boardwidth, s.codec.boardheight, cells);
    cells[m.stride - 1] = cursorkey;

    std::size_t size = m.slotstate.size();
    std::size_t j = static_cast<std::size_t>(statehash(m, m.count)) & (size - 1);
    for (; m.slotstamp[j] == m.stamp; j = (j + 1) & (size - 1))
        if (std::memcmp(statecells(m, static_cast<std::int32_t>(m.slotstate[j])), cells,
                        m.stride * sizeof(std::uint16_t)) == 0)
            return Added::known;
    m.slotstamp[j] = m.stamp;
    m.slotstate[j] = static_cast<std::uint32_t>(m.count);
    std::size_t i = static_cast<std::size_t>(m.count);
    if (m.parent.size() <= i) {
        m.parent.resize(2 * i + 16);
        m.direction.resize(2 * i + 16);
        m.cursor.resize(2 * i + 16);
    }
    m.parent[i] = parent;
    m.direction[i] = static_cast<std::int8_t>(direction);
    m.cursor[i] = packcursor(b.cursorx, b.cursory);
    ++m.count;
    if (static_cast<std::size_t>(m.count) * 2 > size) growslots(m);
    return Added::added;
}

void loadstate(Solver& s, std::int32_t i)
{
    Board& b = s.work;
    copyin(b, s.codec.boardwidth, s.codec.boardheight, statecells(s.states, i));
    b.cursorx = static_cast<std::uint8_t>(s.states.cursor[static_cast<std::size_t>(i)] & 0xFF);
    b.cursory = static_cast<std::uint8_t>(s.states.cursor[static_cast<std::size_t>(i)] >> 8);
}

// The pushes from the pick-up to state i, in order.
std::vector<Direction> pushpath(const MoveStates& m, std::int32_t i)
{
    std::vector<Direction> path;
    for (; m.parent[static_cast<std::size_t>(i)] >= 0; i = m.parent[static_cast<std::size_t>(i)])
        path.push_back(pickorder[static_cast<std::size_t>(m.direction[static_cast<std::size_t>(i)])]);
    std::reverse(path.begin(), path.end());
    return path;
}

// ---- one move: every board that one picked piece can be dropped on ----

// The drop of a move. Gates change only when the "@" piece moves (it marks
// them) and every position but the start is the canonical board of a drop,
// whose gates were opened then; so for any other piece, away from the
// start, opengates would find nothing to open and is left out.
void dropmove(Board& b, bool gatesmayopen)
{
    if (gatesmayopen) {
        dropboard(b);
        return;
    }
    relabelpieces(b);
}

template <class F>
Flow runmove(Solver& s, const Pick& pick, bool start, F& oncandidate)
{
    const MoveKind kind = pick.kind;
    Board& b = s.work;
    resetstates(s.states);
    const bool gatesmayopen = start || tilecode(b.board[b.cursorx][b.cursory]) == playertile;
    const std::uint8_t fromx = b.cursorx;
    const std::uint8_t fromy = b.cursory;
    auto cursorkey = [&] { return kind == MoveKind::letter ? lettercursor : packcursor(b.cursorx, b.cursory); };
    if (addstate(s, cursorkey(), -1, -1) == Added::full) {
        s.limit = LimitKind::movestates;
        return Flow::stop;
    }
    std::int32_t inboard = 0;  // the state s.work holds, -1 after a drop
    for (std::int32_t i = 0; i < s.states.count; ++i) {
        if (inboard != i) loadstate(s, i);
        inboard = i;
        const std::uint8_t cx = b.cursorx;
        const std::uint8_t cy = b.cursory;
        for (int d = 0; d < 4; ++d) {
            ++s.pushes;
            // A refused push leaves the board as it was, but the slider rule
            // may have put the cursor on the anchor; the held piece's cursor
            // is on the anchor already, so that changes nothing, but it is
            // put back all the same.
            MoveResult r =
                push(b, pickorder[static_cast<std::size_t>(d)].dx, pickorder[static_cast<std::size_t>(d)].dy);
            if (!piecemoved(r)) {
                b.cursorx = cx;
                b.cursory = cy;
                continue;
            }
            if (dropsitself(r)) {
                Candidate c{i, d, pick.x, pick.y, fromx, fromy, b.cursorx, b.cursory, r == MoveResult::won};
                dropmove(b, gatesmayopen);
                if (oncandidate(c) == Flow::stop) return Flow::stop;
                loadstate(s, i);
                continue;
            }
            if (addstate(s, cursorkey(), i, d) == Added::full) {
                s.limit = LimitKind::movestates;
                return Flow::stop;
            }
            // Back to state i for the next push: its cells as just stored.
            copyin(b, s.codec.boardwidth, s.codec.boardheight, statecells(s.states, i));
            b.cursorx = cx;
            b.cursory = cy;
        }
        // Enter drops the piece where state i has it.
        if (i > 0 || start) {
            Candidate c{i, -1, pick.x, pick.y, fromx, fromy, b.cursorx, b.cursory, false};
            dropmove(b, gatesmayopen);
            inboard = -1;
            if (oncandidate(c) == Flow::stop) return Flow::stop;
        }
    }
    return Flow::go;
}

void savepositioncells(Solver& s)
{
    s.posraw.resize(static_cast<std::size_t>(s.codec.boardwidth) * static_cast<std::size_t>(s.codec.boardheight));
    copyout(s.work, s.codec.boardwidth, s.codec.boardheight, s.posraw.data());
}

void restorepositioncells(Solver& s) { copyin(s.work, s.codec.boardwidth, s.codec.boardheight, s.posraw.data()); }

// The next stamp of a table that is emptied by a new stamp; on wrap-around
// the table is cleared for real.
template <class F>
std::uint32_t nextstamp(std::uint32_t& stamp, F&& clear)
{
    if (++stamp == 0) {
        clear();
        stamp = 1;
    }
    return stamp;
}

// The pieces of the position in s.work in the order of a row-by-row scan,
// each at its pick-up cell. The blob cells are grouped as floodblob groups
// them: "%" and "/" cells joined by orthogonal steps.
int findpicks(Solver& s, std::array<Pick, maxside * maxside>& picks)
{
    const Board& b = s.work;
    const int w = s.codec.boardwidth;
    const int h = s.codec.boardheight;
    std::uint32_t stamp = nextstamp(s.pickstamp, [&] {
        std::fill(s.codestamp.begin(), s.codestamp.end(), 0u);
        for (auto& column : s.blobstamp) column.fill(0);
    });
    int n = 0;
    int groups = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            cellword t = tilecode(b.board[x][y]);
            MoveKind kind = movekind(t);
            std::int32_t blob = -1;
            switch (kind) {
            case MoveKind::none: continue;
            case MoveKind::onecell: break;
            case MoveKind::letter:
                // A letter piece is gathered from the inner area only; a cell
                // on the outermost ring picks up nothing.
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1 || s.codestamp[t] == stamp) continue;
                s.codestamp[t] = stamp;
                break;
            case MoveKind::blob: {
                if (s.blobstamp[x][y] != stamp) {
                    // A new group: the first "%" and the first "/" cell in
                    // row-by-row order are its pick-up cells.
                    std::int32_t g = groups++;
                    s.blobfirst[static_cast<std::size_t>(g)] = {-1, -1};
                    floodfill(b, x, y, [&](int vx, int vy) {
                        cellword v = tilecode(b.board[vx][vy]);
                        if ((v != blobtile && v != blobtile2) || s.blobstamp[vx][vy] == stamp) return false;
                        s.blobstamp[vx][vy] = stamp;
                        s.blobgroup[vx][vy] = static_cast<std::uint16_t>(g);
                        std::int32_t& first = s.blobfirst[static_cast<std::size_t>(g)][v == blobtile ? 0 : 1];
                        std::int32_t place = vy * w + vx;
                        if (first < 0 || place < first) first = place;
                        return true;
                    });
                }
                blob = s.blobgroup[x][y];
                if (s.blobfirst[static_cast<std::size_t>(blob)][t == blobtile ? 0 : 1] != y * w + x) continue;
                s.blobdone[static_cast<std::size_t>(blob)] = 0;
                break;
            }
            }
            picks[static_cast<std::size_t>(n++)] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), kind,
                                                    blob};
        }
    return n;
}

// Every move from the position in s.work, in a fixed order; the board is
// handed to oncandidate in its canonical form and restored afterwards.
//
// A blob of both kinds is tried at its first cell of either kind: Enter
// asks the blocking rules with the kind of the cell under the cursor, so one
// kind may be refused where the other is not. Either way the cursor is then
// on the blob's anchor, and the pushes are the same, so the blob is moved
// from the first of the two whose pick-up succeeds.
template <class F>
Flow generatemoves(Solver& s, bool start, F&& oncandidate)
{
    Board& b = s.work;
    savepositioncells(s);
    std::array<Pick, maxside * maxside> picks;
    int n = findpicks(s, picks);
    bool dirty = false;
    for (int k = 0; k < n; ++k) {
        const Pick& p = picks[static_cast<std::size_t>(k)];
        if (p.blob >= 0 && s.blobdone[static_cast<std::size_t>(p.blob)]) continue;
        if (dirty) restorepositioncells(s);
        dirty = false;
        b.cursorx = p.x;
        b.cursory = p.y;
        if (!pickup(b)) continue;
        if (p.blob >= 0) s.blobdone[static_cast<std::size_t>(p.blob)] = 1;
        dirty = true;
        if (runmove(s, p, start, oncandidate) == Flow::stop) return Flow::stop;
    }
    if (dirty) restorepositioncells(s);
    return Flow::go;
}

SolutionMove solutionmove(const Solver& s, const Candidate& c)
{
    SolutionMove m;
    m.pickx = c.pickx;
    m.picky = c.picky;
    m.fromx = c.fromx;
    m.fromy = c.fromy;
    m.tox = c.tox;
    m.toy = c.toy;
    m.pushes = pushpath(s.states, c.state);
    if (c.direction >= 0) m.pushes.push_back(pickorder[static_cast<std::size_t>(c.direction)]);
    m.autodrop = c.direction >= 0;
    m.won = c.won;
    return m;
}

// Packs s.work into s.packed, learning new cellwords and widening the table
// as needed. False for a board no seen board can equal.
bool packlearning(Solver& s)
{
    for (;;) {
        s.packed.resize(s.codec.packedbytes);
        PackResult r = packboard(s.codec, s.work, s.packed.data(), true);
        if (r == PackResult::packed) return true;
        if (r == PackResult::unknown) return false;
        widenseen(s.seen, s.codec);
    }
}

bool packlookup(Solver& s)
{
    s.packed.resize(s.codec.packedbytes);
    return packboard(s.codec, s.work, s.packed.data(), false) == PackResult::packed;
}

// The moves from position 0 to the position with index `last`, and then the
// first winning move from there, found again by the same generation.
std::vector<SolutionMove> solutionpath(Solver& s, std::int64_t last)
{
    std::vector<std::int64_t> path;
    for (std::int64_t i = last;;) {
        path.push_back(i);
        std::uint32_t p = seenparent(s.seen, i);
        if (p == nopos) break;
        i = p;
    }
    std::reverse(path.begin(), path.end());

    std::vector<SolutionMove> moves;
    for (std::size_t k = 0; k < path.size(); ++k) {
        bool final = k + 1 == path.size();
        unpackboard(s.codec, seenboard(s.seen, path[k]), s.work);
        generatemoves(s, path[k] == 0, [&](const Candidate& c) {
            if (final) {
                if (!c.won) return Flow::go;
            } else {
                if (c.won || !packlookup(s) ||
                    std::memcmp(s.packed.data(), seenboard(s.seen, path[k + 1]), s.codec.packedbytes) != 0)
                    return Flow::go;
            }
            moves.push_back(solutionmove(s, c));
            return Flow::stop;
        });
    }
    return moves;
}

}  // namespace

void setupsolver(Solver& s, const Board& start)
{
    s.start = start;
    s.work = start;
    setupcodec(s.codec, start);
    clearseen(s.seen, s.codec.packedbytes);
    setupstates(s.states, static_cast<std::size_t>(s.codec.boardwidth) * static_cast<std::size_t>(s.codec.boardheight));
    s.codestamp.assign(std::size_t{tilemask} + 1, 0);
    for (auto& column : s.blobstamp) column.fill(0);
    s.pickstamp = 0;
    s.pushes = 0;
    s.expanded = 0;
    s.limit = LimitKind::none;
}

SearchResult solve(Solver& s, const SearchOptions& options)
{
    SearchResult result;
    s.work = s.start;
    clearseen(s.seen, s.codec.packedbytes);
    s.pushes = 0;
    s.expanded = 0;
    s.limit = LimitKind::none;
    s.maxpositions = std::clamp<std::int64_t>(options.maxpositions, 1, seencapacity);
    packlearning(s);
    addseen(s.seen, s.packed.data(), nopos);

    int depth = 0;
    std::int64_t depthend = 1;  // the first index one move deeper
    bool won = false;
    for (std::int64_t i = 0; i < s.seen.count; ++i) {
        if (i == depthend) {
            ++depth;
            depthend = s.seen.count;
        }
        unpackboard(s.codec, seenboard(s.seen, i), s.work);
        const std::uint32_t parent = static_cast<std::uint32_t>(i);
        generatemoves(s, i == 0, [&](const Candidate& c) {
            if (!packlearning(s)) return Flow::go;
            if (findseen(s.seen, s.packed.data()) < 0) {
                if (s.seen.count >= s.maxpositions) {
                    // A win is still found on the last step: it needs no room.
                    if (c.won) {
                        won = true;
                        return Flow::stop;
                    }
                    s.limit = LimitKind::positions;
                    return Flow::stop;
                }
                addseen(s.seen, s.packed.data(), parent);
                if (seenmemory(s.seen) > maxseenbytes) {
                    s.limit = LimitKind::memory;
                    return Flow::stop;
                }
            }
            // The won flag belongs to the move: a win ends the search even
            // where another move reached the same board without winning.
            if (c.won) {
                won = true;
                return Flow::stop;
            }
            return Flow::go;
        });
        s.expanded = i + 1;
        if ((i & 255) == 255 && options.progress) options.progress({s.seen.count, depth, s.pushes});
        if (won) {
            result.outcome = SearchOutcome::solved;
            result.moves = solutionpath(s, i);
            break;
        }
        if (s.limit != LimitKind::none) {
            result.outcome = SearchOutcome::limit;
            break;
        }
    }
    result.limit = s.limit;
    result.positions = s.seen.count;
    result.expanded = s.expanded;
    result.depth = depth;
    result.pushes = s.pushes;
    return result;
}

StoreReport storeexplored(Solver& s, PosStore& store, Walks& walks, std::int64_t expandedpositions)
{
    StoreReport report;
    std::vector<std::int32_t> queue{0};
    std::vector<std::uint8_t> queued(slotcount, 0);
    queued[0] = 1;
    for (std::size_t q = 0; q < queue.size(); ++q) {
        const std::int32_t n = queue[q];
        if (recbyte(store, n, wonoffset) == 1) continue;
        loadboard(store, s.work, n);
        if (!packlookup(s)) continue;
        std::int64_t index = findseen(s.seen, s.packed.data());
        if (index < 0 || index >= expandedpositions) continue;
        generatemoves(s, index == 0, [&](const Candidate& c) {
            if (!packlookup(s) || findseen(s.seen, s.packed.data()) < 0) return Flow::go;
            checkfull(store);
            DropResult r = recordmove(store, walks, s.work, n, {{c.fromx, c.fromy}, {c.tox, c.toy}}, c.won ? 1 : 0);
            switch (r.outcome) {
            case DropOutcome::stored: ++report.stored; [[fallthrough]];
            case DropOutcome::known:
                if (!queued[static_cast<std::size_t>(r.pos)]) {
                    queued[static_cast<std::size_t>(r.pos)] = 1;
                    queue.push_back(r.pos);
                }
                break;
            case DropOutcome::givenup:
                ++(linkcount(store, n) == linkslots ? report.linksfull : report.storefull);
                break;
            case DropOutcome::gameup: ++report.storefull; break;
            case DropOutcome::samepos: break;
            }
            return Flow::go;
        });
    }
    return report;
}

}  // namespace tess
