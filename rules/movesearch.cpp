// The enumeration of the moves of one position.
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
// gives is a move's result. The one drop left out is the drop right after
// the pick-up in a position other than the start: every such position
// already is a drop's canonical board, so it would give the position back.
//
// The pushes are tried on the caller's board itself. An intermediate board
// is kept as the cells in which it differs from the position, with the
// piece held on it, so that no push gathers the piece from the whole board
// again; a push that went is taken back by the few cells it can have
// changed, and the board goes from one intermediate board to the next by
// their changed cells alone. A drop in a canonical position mostly changes
// nothing or a few labels, which are given back after the visit; any other
// drop is made whole, and the board is put back from the position.
#include "rules/movesearch.hpp"

#include <algorithm>
#include <array>

#include "rules/cellhash.hpp"
#include "rules/effects.hpp"
#include "rules/relabel.hpp"

namespace tess {

// The intermediate boards of one move. Each is kept as the cells in which
// it differs from the position, with the piece held on it; the board the
// pushes are tried on is brought from one to the next by those cells alone,
// and a push is taken back by the few cells it can have changed.
struct MoveStates {
    std::size_t stride = 0;  // words a whole board and its cursor key would take, for the bound
    // The changed cells of every state, one state after the other: the
    // cell's number (column by column) << 16 | its value, by number.
    std::vector<std::uint32_t> changes;
    std::vector<std::uint32_t> changefirst;  // state i's are changefirst[i] to changefirst[i + 1]
    std::vector<Place> piece;                // the cells of the piece held, one state after the other
    std::vector<std::uint32_t> piecefirst;
    std::vector<std::uint64_t> hash;
    std::vector<std::int32_t> parent;
    std::vector<std::int8_t> direction;  // index into pickorder
    std::vector<std::uint16_t> cursor;   // x | y << 8
    std::vector<std::uint16_t> key;      // the cursor key
    std::int32_t count = 0;
    std::vector<std::uint32_t> slotstate;  // open addressing: state index, valid when
    std::vector<std::uint32_t> slotstamp;  // the stamp equals `stamp`
    std::uint32_t stamp = 0;
};

struct MoveScratch {
    Area area;  // the area the tables below are laid out for
    MoveStates states;
    std::vector<cellword> position;        // the cells of the position being enumerated, column by column
    std::vector<std::uint32_t> codestamp;  // letter codes picked in this position
    std::array<std::array<std::uint32_t, maxside>, maxside> blobstamp{};     // blob cells grouped
    std::array<std::array<std::uint16_t, maxside>, maxside> blobgroup{};     // the group of each blob cell
    std::array<std::array<std::int32_t, 2>, maxside * maxside> blobfirst{};  // first "%" and "/" cell of a group
    std::array<std::uint8_t, maxside * maxside> blobdone{};                  // the group was picked up in this position
    std::uint32_t pickstamp = 0;
    // The cells a push may have changed, each once.
    std::array<std::array<std::uint32_t, maxside>, maxside> touchstamp{};
    std::uint32_t touchround = 0;
    std::array<std::uint16_t, maxside * maxside> touched{};
    // The position is in canonical form with no letter cell on the
    // outermost ring; then firstcell[k] is where a row-by-row scan first
    // meets the piece with the k-th label (y * w + x).
    bool canonical = false;
    std::int32_t labels = 0;
    std::array<std::int32_t, maxside * maxside> firstcell{};
    // The cells of each label's piece, one label after the other, each
    // piece's column by column: label k's are labelcells[labelfirst[k]] to
    // labelcells[labelfirst[k + 1]].
    std::array<Place, maxside * maxside> labelcells{};
    std::array<std::int32_t, maxside * maxside + 1> labelfirst{};
};

MoveSearch::MoveSearch() : scratch(std::make_unique<MoveScratch>())
{
    scratch->codestamp.assign(std::size_t{tilemask} + 1, 0);
}

MoveSearch::~MoveSearch() = default;

std::size_t scratchbytes(const MoveSearch& m)
{
    const MoveScratch& s = *m.scratch;
    const MoveStates& t = s.states;
    return sizeof s +
           (t.changes.capacity() + t.changefirst.capacity() + t.piecefirst.capacity()) * sizeof(std::uint32_t) +
           t.piece.capacity() * sizeof(Place) + t.hash.capacity() * sizeof(std::uint64_t) +
           t.parent.capacity() * sizeof(std::int32_t) + t.direction.capacity() +
           (t.cursor.capacity() + t.key.capacity()) * sizeof(std::uint16_t) +
           (t.slotstate.capacity() + t.slotstamp.capacity()) * sizeof(std::uint32_t) +
           s.position.capacity() * sizeof(cellword) + s.codestamp.capacity() * sizeof(std::uint32_t);
}

namespace {

constexpr std::uint16_t lettercursor = 0xFFFF;  // the cursor key of every letter-piece state

std::uint16_t packcursor(int x, int y) { return static_cast<std::uint16_t>(x | (y << 8)); }

// The pieces of one position, each with the cell it is picked up at.
struct Pick {
    std::uint8_t x, y;
    MoveKind kind;
    std::int32_t blob;  // the blob group, -1 for the other kinds
};

// ---- the intermediate boards of one move ----

// Lays the tables out for boards of the area a.
void fitscratch(MoveScratch& s, Area a)
{
    s.area = a;
    MoveStates& m = s.states;
    m.stride = static_cast<std::size_t>(a.w) * static_cast<std::size_t>(a.h) + 1;
    m.count = 0;
    m.changes.clear();
    m.piece.clear();
    m.changefirst.assign(1, 0);
    m.piecefirst.assign(1, 0);
    m.slotstate.assign(1024, 0);
    m.slotstamp.assign(1024, 0);
    m.stamp = 1;
    s.position.resize(m.stride - 1);
}

void resetstates(MoveStates& m)
{
    m.count = 0;
    m.changes.clear();
    m.piece.clear();
    // A new stamp empties every slot at once; on wrap-around the stamps are
    // cleared for real.
    if (++m.stamp == 0) {
        std::fill(m.slotstamp.begin(), m.slotstamp.end(), 0u);
        m.stamp = 1;
    }
}

std::size_t cellnumber(Area a, int x, int y) { return static_cast<std::size_t>(x * a.h + y); }

// The changed cells a state's hash and equality cover: they and the cursor
// key tell the state's cells and key apart, as the position is the same
// for every state of the move.
std::uint64_t changeshash(const std::uint32_t* c, std::size_t n, std::uint16_t key)
{
    std::uint64_t h = hashbytes(reinterpret_cast<const std::uint8_t*>(c), n * sizeof(std::uint32_t));
    return h ^ ((std::uint64_t{key} + 1) * 0x9E3779B97F4A7C15u);
}

void growslots(MoveStates& m)
{
    std::size_t size = m.slotstate.size() * 2;
    m.slotstate.assign(size, 0);
    m.slotstamp.assign(size, 0);
    m.stamp = 1;
    for (std::int32_t i = 0; i < m.count; ++i) {
        std::size_t j = static_cast<std::size_t>(m.hash[static_cast<std::size_t>(i)]) & (size - 1);
        while (m.slotstamp[j] == m.stamp) j = (j + 1) & (size - 1);
        m.slotstamp[j] = m.stamp;
        m.slotstate[j] = static_cast<std::uint32_t>(i);
    }
}

enum class Added { added, known, full };

// Makes the changed cells and piece cells laid after the last state's the
// next state, unless a state with the same cells and cursor key is there
// already; they are let go of then. The bound counts the states as whole
// boards with their cursor keys, as many as maxmovebytes holds.
Added addstate(MoveStates& m, std::uint16_t key, std::uint16_t cursor, std::int32_t parent, int direction)
{
    const std::size_t i = static_cast<std::size_t>(m.count);
    const std::uint32_t first = m.changefirst[i];
    const std::size_t n = m.changes.size() - first;
    auto drop = [&] {
        m.changes.resize(first);
        m.piece.resize(m.piecefirst[i]);
    };
    if ((i + 1) * m.stride * sizeof(std::uint16_t) > maxmovebytes) {
        drop();
        return Added::full;
    }
    const std::uint32_t* cells = m.changes.data() + first;
    const std::uint64_t h = changeshash(cells, n, key);
    std::size_t size = m.slotstate.size();
    std::size_t j = static_cast<std::size_t>(h) & (size - 1);
    for (; m.slotstamp[j] == m.stamp; j = (j + 1) & (size - 1)) {
        const std::size_t o = m.slotstate[j];
        if (m.hash[o] != h || m.key[o] != key || m.changefirst[o + 1] - m.changefirst[o] != n) continue;
        if (std::equal(cells, cells + n, m.changes.data() + m.changefirst[o])) {
            drop();
            return Added::known;
        }
    }
    m.slotstamp[j] = m.stamp;
    m.slotstate[j] = static_cast<std::uint32_t>(i);
    if (m.parent.size() <= i) {
        const std::size_t room = 2 * i + 16;
        m.hash.resize(room);
        m.parent.resize(room);
        m.direction.resize(room);
        m.cursor.resize(room);
        m.key.resize(room);
        m.changefirst.resize(room + 1);
        m.piecefirst.resize(room + 1);
    }
    m.hash[i] = h;
    m.parent[i] = parent;
    m.direction[i] = static_cast<std::int8_t>(direction);
    m.cursor[i] = cursor;
    m.key[i] = key;
    ++m.count;
    m.changefirst[i + 1] = static_cast<std::uint32_t>(m.changes.size());
    m.piecefirst[i + 1] = static_cast<std::uint32_t>(m.piece.size());
    if (static_cast<std::size_t>(m.count) * 2 > size) growslots(m);
    return Added::added;
}

// Lays the piece that b holds after the last state's.
void keeppiece(MoveStates& m, const Board& b)
{
    const std::size_t at = m.piece.size();
    m.piece.resize(at + static_cast<std::size_t>(b.piececount));
    std::copy(b.piececells.begin(), b.piececells.begin() + b.piececount,
              m.piece.begin() + static_cast<std::ptrdiff_t>(at));
}

// Makes the cells listed the piece that b holds.
void holdpiece(Board& b, const Place* cells, std::size_t n)
{
    for (std::int32_t k = 0; k < b.piececount; ++k) {
        const Place c = b.piececells[static_cast<std::size_t>(k)];
        b.piecemask[c.x][c.y] = 0;
    }
    for (std::size_t k = 0; k < n; ++k) {
        b.piecemask[cells[k].x][cells[k].y] = 1;
        b.piececells[k] = cells[k];
    }
    b.piececount = static_cast<std::int32_t>(n);
}

void holdstate(const MoveStates& m, Board& b, std::int32_t i)
{
    const auto k = static_cast<std::size_t>(i);
    holdpiece(b, m.piece.data() + m.piecefirst[k], m.piecefirst[k + 1] - m.piecefirst[k]);
    b.cursorx = static_cast<std::uint8_t>(m.cursor[k] & 0xFF);
    b.cursory = static_cast<std::uint8_t>(m.cursor[k] >> 8);
}

// Sets or takes back the changed cells of state i on b.
void putchanges(const MoveScratch& s, Board& b, std::int32_t i, bool back)
{
    const MoveStates& m = s.states;
    const int h = s.area.h;
    const auto k = static_cast<std::size_t>(i);
    for (std::uint32_t q = m.changefirst[k]; q < m.changefirst[k + 1]; ++q) {
        const std::uint32_t c = m.changes[q];
        const std::uint32_t n = c >> 16;
        b.board[n / static_cast<std::uint32_t>(h)][n % static_cast<std::uint32_t>(h)] =
            back ? s.position[n] : (c & 0xFFFF);
    }
}

// The position's cells on b, over whatever b holds.
void putposition(const MoveScratch& s, Board& b)
{
    const cellword* p = s.position.data();
    for (int x = 0; x < s.area.w; ++x, p += s.area.h) std::copy(p, p + s.area.h, b.board[x].begin());
}

// Brings b from the state it holds (`inboard`, -1 for a board of no state)
// to state i, piece and cursor included.
void loadstate(const MoveScratch& s, Board& b, std::int32_t& inboard, std::int32_t i)
{
    if (inboard != i) {
        if (inboard >= 0)
            putchanges(s, b, inboard, true);
        else
            putposition(s, b);
        putchanges(s, b, i, false);
        inboard = i;
    }
    holdstate(s.states, b, i);
}

// After a push that went and did not drop, from state i held on b: lays
// the changed cells of the board it made after the last state's, and takes
// b back to state i. The push can have changed only the cells of the piece
// it moved, those the piece came to, and, for the "@" piece, the gates
// beside its new place.
void takeback(MoveScratch& s, Board& b, std::int32_t i, int dx, int dy, bool player)
{
    MoveStates& m = s.states;
    const Area a = s.area;
    const std::uint32_t round = ++s.touchround;
    if (round == 0) {
        for (auto& column : s.touchstamp) column.fill(0);
        s.touchround = 1;
    }
    std::size_t n = 0;
    auto touch = [&](int x, int y) {
        if (!a.inside(x, y) || s.touchstamp[x][y] == s.touchround) return;
        s.touchstamp[x][y] = s.touchround;
        s.touched[n++] = static_cast<std::uint16_t>(cellnumber(a, x, y));
    };
    const auto k = static_cast<std::size_t>(i);
    for (std::uint32_t q = m.piecefirst[k]; q < m.piecefirst[k + 1]; ++q) {
        const Place c = m.piece[q];
        touch(c.x, c.y);
        touch(c.x + dx, c.y + dy);
    }
    if (player)
        for (std::int32_t q = 0; q < b.piececount; ++q) {
            const Place c = b.piececells[static_cast<std::size_t>(q)];
            touch(c.x, c.y - 1);
            touch(c.x, c.y + 1);
            touch(c.x - 1, c.y);
            touch(c.x + 1, c.y);
        }
    std::sort(s.touched.begin(), s.touched.begin() + static_cast<std::ptrdiff_t>(n));

    // Merged by cell number: state i's changes where the push touched
    // nothing, the board's value where it differs from the position.
    const std::uint32_t begin = m.changefirst[k];
    const std::uint32_t end = m.changefirst[k + 1];
    std::uint32_t q = begin;
    const auto h = static_cast<std::uint32_t>(a.h);
    for (std::size_t t = 0; t < n; ++t) {
        const std::uint32_t cell = s.touched[t];
        for (; q < end && (m.changes[q] >> 16) < cell; ++q) m.changes.push_back(m.changes[q]);
        cellword& v = b.board[cell / h][cell % h];
        cellword before = s.position[cell];
        if (q < end && (m.changes[q] >> 16) == cell) before = m.changes[q++] & 0xFFFF;
        if (v != s.position[cell]) m.changes.push_back(cell << 16 | (v & 0xFFFF));
        v = before;
    }
    for (; q < end; ++q) m.changes.push_back(m.changes[q]);
}

// ---- the drops that change nothing ----

// The place of a label in the sequence A-Z, a-z, 0x7B onward; -1 for a code
// that is no label.
std::int32_t labelindex(cellword t)
{
    if (t >= 0x41 && t <= 0x5A) return static_cast<std::int32_t>(t - 0x41);
    if (t >= 0x61 && t < sliderflag) return static_cast<std::int32_t>(t - 0x61 + 26);
    return -1;
}

// Whether the position on b is in canonical form, and where each label is
// first met. Relabelling gives the k-th code that a row-by-row scan meets
// the k-th label, so the board is canonical when every code it meets anew
// is the next label and every other code is one of the labels before.
void findlabels(MoveScratch& s, const Board& b)
{
    const int w = s.area.w;
    const int h = s.area.h;
    s.canonical = true;
    s.labels = 0;
    auto& first = s.labelfirst;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const cellword t = tilecode(b.board[x][y]);
            if (keptcode(t)) continue;
            const std::int32_t k = labelindex(t);
            const bool ring = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            if (k < 0 || k > s.labels || ring) {
                s.canonical = false;
                return;
            }
            if (k == s.labels) {
                s.firstcell[static_cast<std::size_t>(s.labels++)] = y * w + x;
                first[static_cast<std::size_t>(s.labels)] = 0;
            }
            ++first[static_cast<std::size_t>(k) + 1];
        }
    // Counted, then laid out: each label's cells end where the next's begin.
    first[0] = 0;
    for (std::int32_t k = 0; k < s.labels; ++k)
        first[static_cast<std::size_t>(k) + 1] += first[static_cast<std::size_t>(k)];
    // Column by column, as gatherletter lists a piece's cells.
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const cellword t = tilecode(b.board[x][y]);
            if (keptcode(t)) continue;
            std::int32_t& at = first[static_cast<std::size_t>(labelindex(t))];
            s.labelcells[static_cast<std::size_t>(at++)] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
        }
    for (std::int32_t k = s.labels; k > 0; --k)
        first[static_cast<std::size_t>(k)] = first[static_cast<std::size_t>(k) - 1];
    first[0] = 0;
}

cellword labelat(std::int32_t k) { return static_cast<cellword>(k < 26 ? 0x41 + k : 0x61 + k - 26); }

// What the drop of a state needs: the whole drop, or at most the moved
// letter piece's label taken from one place in the sequence to another
// and the pieces between moved up or down by one.
struct DropPlan {
    bool whole = true;
    std::int32_t from = 0;
    std::int32_t to = 0;
};

// The drop of state i, away from the start, in a canonical position. When
// the move changed only its own piece's cells and, for the "@" piece,
// marked gates, opening the gates changes nothing unless it marked a gate
// (the position's gates were opened at its own drop), and relabelling
// changes nothing unless the moved piece is a letter piece whose first cell
// passed other pieces' first cells, which keep their places: then its
// label moves past theirs.
DropPlan dropplan(const MoveScratch& s, const Board& b, std::int32_t i, cellword piece)
{
    const MoveStates& m = s.states;
    const Area a = s.area;
    const auto k = static_cast<std::size_t>(i);
    DropPlan plan;
    for (std::uint32_t q = m.changefirst[k]; q < m.changefirst[k + 1]; ++q) {
        const std::uint32_t c = m.changes[q];
        const cellword v = c & 0xFFFF;
        if (v == markedgatetile) return plan;
        const int x = static_cast<int>((c >> 16) / static_cast<std::uint32_t>(a.h));
        const int y = static_cast<int>((c >> 16) % static_cast<std::uint32_t>(a.h));
        // A letter cell that came to the outermost ring is not in the held
        // piece's list.
        if ((x == 0 || y == 0 || x == a.w - 1 || y == a.h - 1) && !keptcode(tilecode(v))) return plan;
    }
    plan.whole = false;
    if (keptcode(piece)) return plan;
    std::int32_t first = a.w * a.h;
    for (std::int32_t q = 0; q < b.piececount; ++q) {
        const Place c = b.piececells[static_cast<std::size_t>(q)];
        first = std::min(first, c.y * a.w + c.x);
    }
    const std::int32_t from = labelindex(piece);
    const auto* cells = s.firstcell.data();
    std::int32_t to = static_cast<std::int32_t>(std::lower_bound(cells, cells + s.labels, first) - cells);
    if (cells[from] < first) --to;
    plan.from = from;
    plan.to = to;
    return plan;
}

// Gives the pieces the labels of the plan (`back` false) or their own again
// (`back` true): the moved piece, held on b, and those between.
void relabelplan(const MoveScratch& s, Board& b, const DropPlan& plan, cellword piece, bool back)
{
    const std::int32_t step = plan.to > plan.from ? 1 : -1;
    for (std::int32_t k = plan.from + step; k != plan.to + step; k += step) {
        const cellword label = labelat(back ? k : k - step);
        for (std::int32_t q = s.labelfirst[static_cast<std::size_t>(k)];
             q < s.labelfirst[static_cast<std::size_t>(k) + 1]; ++q) {
            const Place c = s.labelcells[static_cast<std::size_t>(q)];
            b.board[c.x][c.y] = floorclass(b.board[c.x][c.y]) | label;
        }
    }
    const cellword label = back ? piece : labelat(plan.to);
    for (std::int32_t q = 0; q < b.piececount; ++q) {
        const Place c = b.piececells[static_cast<std::size_t>(q)];
        b.board[c.x][c.y] = floorclass(b.board[c.x][c.y]) | label;
    }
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

// One enumeration: the scratch, the board it runs on and where the moves go.
struct Run {
    MoveSearch& search;
    MoveScratch& s;
    Board& b;
    bool start;
    MoveVisitor visit;
    std::int32_t inboard = -1;  // the state b holds, -1 when it holds none
};

// b holds the position with the picked piece held and the cursor on its
// anchor; from there no push goes outside the directions of startopen.
MovesEnd runmove(Run& run, const Pick& pick, unsigned startopen)
{
    MoveScratch& s = run.s;
    MoveStates& m = s.states;
    Board& b = run.b;
    const MoveKind kind = pick.kind;
    resetstates(m);
    const cellword piece = tilecode(b.board[b.cursorx][b.cursory]);
    const bool gatesmayopen = run.start || piece == playertile;
    const std::uint8_t fromx = b.cursorx;
    const std::uint8_t fromy = b.cursory;
    auto cursorkey = [&] { return kind == MoveKind::letter ? lettercursor : packcursor(b.cursorx, b.cursory); };
    run.inboard = -1;
    keeppiece(m, b);
    if (addstate(m, cursorkey(), packcursor(b.cursorx, b.cursory), -1, -1) == Added::full) return MovesEnd::toomany;
    run.inboard = 0;
    for (std::int32_t i = 0; i < m.count; ++i) {
        loadstate(s, b, run.inboard, i);
        const std::uint8_t cx = b.cursorx;
        const std::uint8_t cy = b.cursory;
        const bool player = tilecode(b.board[cx][cy]) == playertile;
        for (int d = 0; d < 4; ++d) {
            ++run.search.pushes;
            if (i == 0 && (startopen >> d & 1) == 0) continue;
            // A refused push leaves the board as it was, but the slider rule
            // may have put the cursor on the anchor; the held piece's cursor
            // is on the anchor already, so that changes nothing, but it is
            // put back all the same.
            const Direction dir = pickorder[static_cast<std::size_t>(d)];
            MoveResult r = pushheld(b, dir.dx, dir.dy);
            if (!piecemoved(r)) {
                b.cursorx = cx;
                b.cursory = cy;
                continue;
            }
            if (dropsitself(r)) {
                FoundMove f{pick.x,    pick.y,
                            fromx,     fromy,
                            b.cursorx, b.cursory,
                            true,      r == MoveResult::won,
                            i,         static_cast<std::int8_t>(d)};
                dropmove(b, gatesmayopen);
                run.inboard = -1;
                if (run.visit(f, b) == Flow::stop) return MovesEnd::stopped;
                loadstate(s, b, run.inboard, i);
                continue;
            }
            const std::uint16_t key = cursorkey();
            const std::uint16_t cursor = packcursor(b.cursorx, b.cursory);
            keeppiece(m, b);
            takeback(s, b, i, dir.dx, dir.dy, player);
            if (addstate(m, key, cursor, i, d) == Added::full) return MovesEnd::toomany;
            // Back to state i for the next push: its piece and cursor.
            holdstate(m, b, i);
        }
        // Enter drops the piece where state i has it; where the drop
        // changes a few labels alone, they are given back, and b holds
        // state i again.
        if (i > 0 || run.start) {
            FoundMove f{pick.x, pick.y, fromx, fromy, b.cursorx, b.cursory, false, false, i, -1};
            const DropPlan plan = run.start || !s.canonical ? DropPlan{} : dropplan(s, b, i, piece);
            if (plan.whole) {
                dropmove(b, gatesmayopen);
                run.inboard = -1;
                if (run.visit(f, b) == Flow::stop) return MovesEnd::stopped;
                continue;
            }
            if (plan.from != plan.to) relabelplan(s, b, plan, piece, false);
            const Flow flow = run.visit(f, b);
            if (plan.from != plan.to) relabelplan(s, b, plan, piece, true);
            if (flow == Flow::stop) return MovesEnd::stopped;
        }
    }
    return MovesEnd::done;
}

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

// The pieces of the position on b in the order of a row-by-row scan, each
// at its pick-up cell. The blob cells are grouped as the move engine groups
// them: "%" and "/" cells joined by orthogonal steps.
int findpicks(MoveScratch& s, const Board& b, std::array<Pick, maxside * maxside>& picks)
{
    const int w = s.area.w;
    const int h = s.area.h;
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

// The anchor of a pick's piece, as a cell of a CellSet: a letter piece's
// pick-up cell is its first inner cell, and a blob's anchor is its first
// cell of either kind.
std::size_t anchorof(const MoveScratch& s, const Pick& p)
{
    int x = p.x;
    int y = p.y;
    if (p.blob >= 0) {
        std::int32_t first = y * s.area.w + x;
        for (std::int32_t f : s.blobfirst[static_cast<std::size_t>(p.blob)])
            if (f >= 0) first = std::min(first, f);
        x = first % s.area.w;
        y = first / s.area.w;
    }
    return static_cast<std::size_t>(x * maxside + y);
}

// The directions of pickorder (bit d for pickorder[d]) in which some cell
// of the held piece has an empty cell beside it. In no other can the piece
// go: in every direction some cell of it leads, and that cell's target,
// beside it and not the piece's, is not empty.
unsigned opendirections(const Board& b)
{
    unsigned open = 0;
    anypiececell(b, [&](int x, int y) {
        for (std::size_t d = 0; d < pickorder.size(); ++d)
            if (tileat(b, x + pickorder[d].dx, y + pickorder[d].dy) == emptytile) open |= 1u << d;
        return open == 0xF;
    });
    return open;
}

}  // namespace

// A blob of both kinds is tried at its first cell of either kind: Enter
// asks the blocking rules with the kind of the cell under the cursor, so one
// kind may be refused where the other is not. Either way the cursor is then
// on the blob's anchor, and the pushes are the same, so the blob is moved
// from the first of the two whose pick-up succeeds.
MovesEnd eachmove(MoveSearch& m, Board& b, bool start, MoveVisitor visit, const CellSet* anchors)
{
    MoveScratch& s = *m.scratch;
    const Area a = areaof(b);
    if (a.w != s.area.w || a.h != s.area.h || s.states.stride == 0) fitscratch(s, a);
    for (int x = 0; x < a.w; ++x) std::copy(b.board[x].begin(), b.board[x].begin() + a.h, s.position.begin() + x * a.h);
    std::array<Pick, maxside * maxside> picks;
    int n = findpicks(s, b, picks);
    findlabels(s, b);
    Run run{m, s, b, start, visit};
    // Back to the position: b holds state run.inboard of the last move, or
    // no state at all after a drop.
    auto putback = [&] {
        if (run.inboard >= 0)
            putchanges(s, b, run.inboard, true);
        else
            putposition(s, b);
        run.inboard = -1;
    };
    bool dirty = false;
    for (int k = 0; k < n; ++k) {
        const Pick& p = picks[static_cast<std::size_t>(k)];
        if (p.blob >= 0 && s.blobdone[static_cast<std::size_t>(p.blob)]) continue;
        if (anchors != nullptr && !anchors->test(static_cast<std::size_t>(anchorof(s, p)))) continue;
        if (dirty) putback();
        dirty = false;
        b.cursorx = p.x;
        b.cursory = p.y;
        // In a canonical position a relabelled letter piece is the cells
        // of its label.
        const cellword t = tilecode(b.board[p.x][p.y]);
        if (p.kind == MoveKind::letter && s.canonical && !keptcode(t)) {
            const auto k = static_cast<std::size_t>(labelindex(t));
            const std::int32_t first = s.labelfirst[k];
            holdpiece(b, s.labelcells.data() + first, static_cast<std::size_t>(s.labelfirst[k + 1] - first));
        } else {
            gatherpiece(b, p.x, p.y);
        }
        // Enter's pick-up: the test of each direction in turn, where it can
        // let the piece go, until one does.
        const unsigned open = opendirections(b);
        int first = -1;
        for (int d = 0; d < 4 && first < 0; ++d) {
            const Direction dir = pickorder[static_cast<std::size_t>(d)];
            if ((open >> d & 1) != 0 && testheld(b, dir.dx, dir.dy) == MoveResult::moved) first = d;
        }
        if (first < 0) continue;
        if (p.blob >= 0) s.blobdone[static_cast<std::size_t>(p.blob)] = 1;
        dirty = true;
        // From the pick-up's own board the directions its tests refused
        // are refused to the pushes as well.
        MovesEnd e = runmove(run, p, open & ~((1u << first) - 1));
        if (e != MovesEnd::done) {
            putback();
            return e;
        }
    }
    if (dirty) putback();
    return MovesEnd::done;
}

// The board under way stands for the position of the move: the pushes are
// laid out as the cells in which they differ from it. It is no drop's
// canonical board, so every drop is made whole, and as the start's drops
// are, the gates opened whichever piece moved and the drop right away
// counted.
MovesEnd eachdrop(MoveSearch& m, Board& b, MoveVisitor visit)
{
    MoveScratch& s = *m.scratch;
    const Area a = areaof(b);
    if (!a.inside(b.cursorx, b.cursory)) return MovesEnd::done;
    gatherpiece(b, b.cursorx, b.cursory);
    if (b.piececount == 0) return MovesEnd::done;
    if (a.w != s.area.w || a.h != s.area.h || s.states.stride == 0) fitscratch(s, a);
    for (int x = 0; x < a.w; ++x) std::copy(b.board[x].begin(), b.board[x].begin() + a.h, s.position.begin() + x * a.h);
    s.canonical = false;
    const Pick held{b.cursorx, b.cursory, movekind(tilecode(b.board[b.cursorx][b.cursory])), -1};
    Run run{m, s, b, true, visit};
    const MovesEnd e = runmove(run, held, 0xF);
    if (run.inboard >= 0)
        putchanges(s, b, run.inboard, true);
    else
        putposition(s, b);
    // State 0 is the board as it came, with its piece and cursor.
    if (s.states.count > 0) holdstate(s.states, b, 0);
    return e;
}

MoveRoute routeof(const MoveSearch& m, const FoundMove& f)
{
    const MoveStates& states = m.scratch->states;
    MoveRoute r;
    r.pickx = f.pickx;
    r.picky = f.picky;
    r.fromx = f.fromx;
    r.fromy = f.fromy;
    r.tox = f.tox;
    r.toy = f.toy;
    for (std::int32_t i = f.state; states.parent[static_cast<std::size_t>(i)] >= 0;
         i = states.parent[static_cast<std::size_t>(i)])
        r.pushes.push_back(pickorder[static_cast<std::uint8_t>(states.direction[static_cast<std::size_t>(i)])]);
    std::reverse(r.pushes.begin(), r.pushes.end());
    if (f.lastpush >= 0) r.pushes.push_back(pickorder[static_cast<std::uint8_t>(f.lastpush)]);
    r.autodrop = f.autodrop;
    r.won = f.won;
    return r;
}

std::optional<MoveRoute> findmove(MoveSearch& m, Board& b, bool start, const Board& to, bool won)
{
    const Area a = areaof(b);
    std::optional<MoveRoute> found;
    eachmove(m, b, start, [&](const FoundMove& f, const Board& after) {
        if (f.won != won) return Flow::go;
        for (int x = 0; x < a.w; ++x)
            if (!std::equal(after.board[x].begin(), after.board[x].begin() + a.h, to.board[x].begin())) return Flow::go;
        found = routeof(m, f);
        return Flow::stop;
    });
    return found;
}

}  // namespace tess
