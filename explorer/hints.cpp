// The hint line. The held piece's marks come from the rules' own moves: the
// push as the arrow key makes it, and from the board it leaves every drop
// that piece can still reach (eachdrop), each looked up in the table until
// one is a move nearer the win. A move that wins counts as a win, as the
// table's own hints count it.
#include "explorer/hints.hpp"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "rules/move.hpp"

namespace tess {

namespace {

// The rows a board may have with line 25 still free below it.
constexpr int rowsabove = screenrows - 2;
constexpr int shortcolumn = 57;
constexpr int shortwidth = 23;

constexpr std::array<char, HintLine::widest> blanks = [] {
    std::array<char, HintLine::widest> a{};
    a.fill(' ');
    return a;
}();

// A line being put together, cut where its room ends.
struct LineWriter {
    HintLine& line;
    int width;

    void put(std::string_view s, std::uint8_t attr)
    {
        for (char c : s) {
            if (line.length >= width) return;
            line.text[static_cast<std::size_t>(line.length)] = c;
            line.attrs[static_cast<std::size_t>(line.length)] = attr;
            ++line.length;
        }
    }
    void number(std::uint32_t n, std::uint8_t attr)
    {
        char digits[16];
        const int k = std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(n));
        put({digits, static_cast<std::size_t>(std::max(k, 0))}, attr);
    }
    // The text, and " NAME" after it where the whole fits; a name with a
    // byte that the screen would not show as a character is left out.
    void withname(std::string_view s, std::string_view name, std::uint8_t attr)
    {
        put(s, attr);
        const bool plain =
            !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c <= '~'; });
        if (plain && line.length + 1 + static_cast<int>(name.size()) <= width) {
            put(" ", attr);
            put(name, attr);
        }
    }
};

// Whether the drop that gave b (won: by a push that won) is a move to a
// position one nearer the win than the one shown, d moves from it.
bool nearer(Hints& h, const Board& b, bool won, std::uint32_t d)
{
    if (won) return d == 1;
    const TableEntry e = findposition(*h.table, b, h.key);
    if (e.damaged) h.damaged = true;
    if (!e.found) return false;
    return e.distance == 0 ? d == 1 : e.distance + 1 == d;
}

// The held piece's marks for the board b, as the command loop has it.
void findmarks(Hints& h, const Board& b)
{
    h.marks = 0;
    h.unsure = false;
    h.marksknown = true;
    const std::uint32_t d = h.here.distance;
    if (!h.here.found || d == 0 || d == nowinmoves) return;
    Board& w = *h.work;
    w = b;
    dropboard(w);
    if (nearer(h, w, false, d)) h.marks |= heldenter;
    for (std::size_t k = 0; k < pickorder.size(); ++k) {
        const Direction dir = pickorder[k];
        w = b;
        const MoveResult r = push(w, dir.dx, dir.dy);
        if (!piecemoved(r)) continue;
        bool keeps = false;
        if (dropsitself(r)) {
            dropboard(w);
            keeps = nearer(h, w, r == MoveResult::won, d);
        } else {
            const MovesEnd end = eachdrop(h.moves, w, [&](const FoundMove& f, const Board& after) {
                keeps = nearer(h, after, f.won, d);
                return keeps ? Flow::stop : Flow::go;
            });
            if (end == MovesEnd::toomany) h.unsure = true;
        }
        if (keeps) h.marks |= static_cast<std::uint8_t>(1u << k);
    }
}

constexpr std::array<std::string_view, 4> arrows{"^", ">", "v", "<"};

void writemarks(LineWriter& w, const Hints& h, bool wide)
{
    w.put("On the way: ", plainattr);
    if (h.marks == 0) {
        w.put(h.unsure ? "?" : "none", quietattr);
        return;
    }
    bool first = true;
    for (std::size_t k = 0; k < arrows.size(); ++k) {
        if ((h.marks >> k & 1) == 0) continue;
        if (!first && wide) w.put(" ", plainattr);
        w.put(arrows[k], valueattr);
        first = false;
    }
    if (h.marks & heldenter) {
        if (!first) w.put(" ", plainattr);
        w.put("Enter", valueattr);
    }
    if (h.unsure) w.put(" ?", quietattr);
}

}  // namespace

void sethints(Hints& h, LevelTable* table, HintsOff off, std::string name)
{
    h.table = table;
    h.off = table != nullptr ? HintsOff::on : off;
    h.name = std::move(name);
    h.key.assign(table != nullptr ? std::max<std::size_t>(keybytes(table->codec), 1) : 1, 0);
    h.here = {};
    h.marksknown = false;
    h.shown = {};
}

void hintposition(Hints& h, const Board& b, bool won)
{
    h.here = h.table != nullptr ? findposition(*h.table, b, h.key) : TableEntry{};
    if (h.here.damaged) h.damaged = true;
    if (h.here.found && won) h.here.distance = 0;
    h.marksknown = false;
}

void hintheld(Hints& h) { h.marksknown = false; }

void hintcleared(Hints& h) { h.shown = {}; }

HintLine hintline(Hints& h, const Board& b, bool picked)
{
    const bool wide = b.areaheight <= rowsabove;
    HintLine line;
    line.row = screenrows;
    line.column = wide ? 1 : shortcolumn;
    LineWriter w{line, wide ? HintLine::widest : shortwidth};
    if (h.table == nullptr) {
        if (h.off == HintsOff::refused)
            w.withname(wide ? "Table refused: run tessolve --table" : "Hints: table refused", wide ? h.name : "",
                       plainattr);
        else
            w.withname(wide ? "No table: run tessolve --table" : "Hints: no table", wide ? h.name : "", plainattr);
        return line;
    }
    if (h.here.damaged) {
        w.put(wide ? "No hint: a block of the table is damaged" : "No hint: table damaged", plainattr);
        return line;
    }
    if (!h.here.found) {
        w.put(wide ? "No hint: the table does not hold the position" : "No hint: not in table", plainattr);
        return line;
    }
    const std::uint32_t d = h.here.distance;
    const bool held = picked && d != 0 && d != nowinmoves;
    if (held && !h.marksknown) findmarks(h, b);
    if (held && !wide) {
        writemarks(w, h, false);
        return line;
    }
    w.put("To a win: ", plainattr);
    if (d == nowinmoves) {
        w.put("none", quietattr);
        return line;
    }
    w.number(d, highlightattr);
    w.put(d == 1 ? " move" : " moves", plainattr);
    if (held) {
        w.put(". ", plainattr);
        writemarks(w, h, true);
    }
    return line;
}

void showhints(Console& con, Hints& h, const Board& b, bool picked)
{
    const HintLine line = hintline(h, b, picked);
    if (line == h.shown) return;
    const int attr = con.lastattr;
    // The board's height, and so the line's place, is the same all session.
    cursorto(con, line.column, line.row);
    for (int k = 0; k < line.length; ++k) {
        setattr(con, line.attrs[static_cast<std::size_t>(k)]);
        writetext(con, {&line.text[static_cast<std::size_t>(k)], 1});
    }
    // What the screen shows beyond the new end is blanked.
    if (h.shown.length > line.length) {
        setattr(con, plainattr);
        writetext(con, std::string_view(blanks.data(), static_cast<std::size_t>(h.shown.length - line.length)));
    }
    setattr(con, attr);
    h.shown = line;
}

}  // namespace tess
