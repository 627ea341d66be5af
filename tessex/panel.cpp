// Drawing the status panel. It always writes onto a freshly cleared screen,
// so it never erases anything itself.
#include "tessex/panel.hpp"

#include <algorithm>
#include <cstdio>

namespace tess {

namespace {

// Formats into a fixed 64-byte buffer. snprintf returns the length the full text would have had,
// so the count is capped at 63: a 70-character result is cut to its first 63. An error or an empty
// result writes nothing.
void writeformatted(Console& con, const char* format, auto... values)
{
    char text[64];
    int n = std::snprintf(text, sizeof text, format, values...);
    if (n > 0) writetext(con, {text, static_cast<std::size_t>(std::min<int>(n, sizeof text - 1))});
}

// A move as its pick-up square and its final cursor square: (B3)-(D3).
void writesquares(Console& con, const PosStore& store, std::int32_t n, int k, const char* format)
{
    // Stored coordinates count from 0, so a stored row of 2 is shown as 3. The format has to take
    // letter, number, letter, number in this order.
    writeformatted(con, format, columnletter(recbyte(store, n, fromxoffset(k))), recbyte(store, n, fromyoffset(k)) + 1,
                   columnletter(recbyte(store, n, toxoffset(k))), recbyte(store, n, toyoffset(k)) + 1);
}

}  // namespace

void showmoveinfo(Console& con, const PosStore& store, std::int32_t p)
{
    setattr(con, 7);
    cursorto(con, panelcolumn, 1);
    writetext(con, "Moves: ");
    setattr(con, 11);
    writeformatted(con, "%d", static_cast<int>(recword(store, p, movesoffset)));
    setattr(con, 7);
    cursorto(con, panelcolumn, 2);
    writetext(con, "Previous move: ");
    // Position 0 has no move leading to it, so this returns before its parent field is read.
    if (p == 0) {
        setattr(con, 6);
        writetext(con, "None");
        return;
    }
    setattr(con, 15);
    // The position records only its parent; the squares of the move are in the parent's link slot
    // that targets p, hence the search.
    std::int32_t q = recword(store, p, parentoffset);
    int found = -1;
    for (int k = 0; k < linkslots; ++k)
        if (recword(store, q, targetoffset(k)) == p) found = k;  // the last match counts
    if (found < 0)
        writetext(con, "Broken link...");
    else
        writesquares(con, store, q, found, "(%c%d)-(%c%d)");
}

void showpanel(Console& con, const PosStore& store, std::int32_t p, const LinkWins& linkwins)
{
    showmoveinfo(con, store, p);
    int line = 3;
    bool seen = false;
    for (int i = 0; i < linkslots; ++i) {
        std::int32_t target = recword(store, p, targetoffset(i));
        if (target == 0) continue;
        seen = true;
        setattr(con, 11);
        cursorto(con, panelcolumn, line);
        writeformatted(con, "%c.", 'A' + i);
        setattr(con, 15);
        writesquares(con, store, p, i, "(%c%d)-(%c%d) ");
        std::uint16_t depth = linkwins[static_cast<std::size_t>(i)];
        // Values from nowin upwards are not depths, so the move then stands without a number.
        if (depth < nowin) writeformatted(con, "%d", static_cast<int>(depth));
        ++line;
    }
    if (!seen) {
        cursorto(con, panelcolumn, line);
        setattr(con, 15);
        writetext(con, "No explored positions.");
        ++line;
    }
    if (recbyte(store, p, wonoffset) == 1) {
        cursorto(con, panelcolumn, line);
        setattr(con, 11);
        writetext(con, "YOU HAVE WON!");
        ++line;
    }
    if (store.storefull == 1) {
        cursorto(con, panelcolumn, line);
        setattr(con, 11);
        writetext(con, "Position space used up.");
        ++line;
    }
    cursorto(con, panelcolumn, line);
    setattr(con, 7);
    writetext(con, "Position in mem: ");
    setattr(con, 15);
    writeformatted(con, "#%d", static_cast<int>(p));
}

}  // namespace tess
