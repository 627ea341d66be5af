// Drawing the status panel. It always writes onto a freshly cleared screen,
// so it never erases anything itself.
#include "explorer/panel.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "rules/notation.hpp"

namespace tess {

namespace {

void writeformatted(Console& con, const char* format, auto... values)
{
    char text[64];
    // snprintf returns the length the whole text would have had, which can exceed the buffer. The
    // count is therefore held to 63, leaving out the NUL, and a negative result writes nothing.
    int n = std::snprintf(text, sizeof text, format, values...);
    if (n > 0) writetext(con, {text, static_cast<std::size_t>(std::min<int>(n, sizeof text - 1))});
}

// Link k of n as its pick-up square and its final cursor square: (B3)-(D3).
void writemove(Console& con, const PosStore& store, std::int32_t n, int k)
{
    const Move m = linkmove(store, n, k);
    writetext(con, movenotation(m.from.x, m.from.y, m.to.x, m.to.y));
}

// One line of the panel that says something about the position or the store.
void notice(Console& con, int& line, int attr, std::string_view text)
{
    cursorto(con, panelcolumn, line);
    setattr(con, attr);
    writetext(con, text);
    // line is the caller's own counter, so the next notice lands one row lower.
    ++line;
}

}  // namespace

void showmoveinfo(Console& con, const PosStore& store, std::int32_t p)
{
    setattr(con, plainattr);
    cursorto(con, panelcolumn, 1);
    writetext(con, "Moves: ");
    setattr(con, highlightattr);
    writeformatted(con, "%d", movesof(store, p));
    setattr(con, plainattr);
    cursorto(con, panelcolumn, 2);
    writetext(con, "Previous move: ");
    if (p == 0) {
        setattr(con, quietattr);
        writetext(con, "None");
        return;
    }
    setattr(con, valueattr);
    std::int32_t q = parentof(store, p);
    int found = -1;
    for (int k = 0; k < linkslots; ++k)
        if (linktarget(store, q, k) == p) found = k;  // the last match counts
    if (found < 0)
        writetext(con, "Broken link...");
    else
        writemove(con, store, q, found);
}

void showpanel(Console& con, const PosStore& store, std::int32_t p, const LinkWins& linkwins)
{
    showmoveinfo(con, store, p);
    int line = 3;
    bool seen = false;
    for (int i = 0; i < linkslots; ++i) {
        if (linktarget(store, p, i) == 0) continue;
        seen = true;
        setattr(con, highlightattr);
        cursorto(con, panelcolumn, line);
        writeformatted(con, "%c.", 'A' + i);
        setattr(con, valueattr);
        writemove(con, store, p, i);
        writetext(con, " ");
        std::uint16_t depth = linkwins[static_cast<std::size_t>(i)];
        if (depth < nowin) writeformatted(con, "%d", static_cast<int>(depth));
        ++line;
    }
    if (!seen) notice(con, line, valueattr, "No explored positions.");
    if (iswon(store, p)) notice(con, line, highlightattr, "YOU HAVE WON!");
    if (store.storefull == 1) notice(con, line, highlightattr, "Position space used up.");
    cursorto(con, panelcolumn, line);
    setattr(con, plainattr);
    writetext(con, "Position in mem: ");
    setattr(con, valueattr);
    writeformatted(con, "#%d", static_cast<int>(p));
}

}  // namespace tess
