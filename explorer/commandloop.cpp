// The explorer's keys. A key press travels: getkey in the front end,
// handlekey and the key table below, the push of the rules (movepiece and
// its tile effects), which answers what it did, updateboard for the cells
// it changed, and at the drop the canonical board, findboard, the link and
// the new position, and redrawall.
#include "explorer/commandloop.hpp"

#include "explorer/display.hpp"
#include "explorer/hints.hpp"
#include "files/answerfile.hpp"
#include "files/messages.hpp"
#include "graph/record.hpp"
#include "graph/walks.hpp"
#include "rules/move.hpp"
#include "rules/relabel.hpp"

namespace tess {

namespace {

std::int32_t linktargetof(const Explorer& e, std::int32_t n, int k) { return linktarget(e.store, n, k); }

std::int32_t randomslot(Explorer& e) { return static_cast<std::int32_t>(e.random() >> 16); }
int randomlink(Explorer& e) { return static_cast<int>(e.random() % linkslots); }

void jumpto(Explorer& e, std::int32_t n)
{
    e.curpos = n;
    redrawall(e);
}

bool wonslot(const Explorer& e, std::int32_t n) { return slotused(e.store, n) && iswon(e.store, n); }

// A stop in the middle of a session: its own text on the screen, and after
// the run one line on standard error on what became of the session.
Outcome stopsession(Explorer& e, std::string_view message, std::string_view reason)
{
    e.con.term.noteatexit(
        "tessex: " + problemat(answername(e.levelname), std::string(reason) + "; the session's moves were not saved"));
    return stopwith(message);
}

bool anywon(const Explorer& e)
{
    for (std::int32_t n = 0; n < slotcount; ++n)
        if (wonslot(e, n)) return true;
    return false;
}

void followlink(Explorer& e, int key)
{
    if (key >= 'a') key -= 32;
    std::int32_t t = linktargetof(e, e.curpos, key - 'A');
    if (t == 0) {
        bell(e.con);
        return;
    }
    improvepath(e.store, e.walks, e.curpos, t);
    jumpto(e, t);
}

void pickuppiece(Explorer& e)
{
    if (!pickup(e.board) || iswon(e.store, e.curpos)) {
        bell(e.con);
        return;
    }
    e.pickx = e.board.cursorx;
    e.picky = e.board.cursory;
    e.picked = 1;
    if (e.hints) hintheld(*e.hints);
}

// An arrow key: the cursor step, or the push of the held piece, with the
// cells it changed drawn and, when the tiles set something off, the drop.
Outcome cursorkey(Explorer& e, int dx, int dy)
{
    if (!e.picked) {
        stepcursor(e.board, dx, dy);
        return nextkey;
    }
    const Grid before = e.board.board;
    MoveResult r = push(e.board, dx, dy);
    if (r == MoveResult::blocked) {
        bell(e.con);
        return nextkey;
    }
    if (!piecemoved(r))
        return stopsession(e, faultmessage(r), "the move engine found the board in a state it cannot leave");
    updateboard(e.con, before, e.board, e.colourscheme);
    e.markshown = 0;  // the cells that changed are drawn plain
    if (dropsitself(r)) return drop(e, r == MoveResult::won);
    if (e.hints) hintheld(*e.hints);
    return nextkey;
}

// The links of n whose target is not 0, over all 20 entries, and the
// index of the last of them.
int usedlinks(const Explorer& e, std::int32_t n, int& last)
{
    int count = 0;
    for (int k = 0; k < linkslots; ++k)
        if (linktargetof(e, n, k) != 0) {
            ++count;
            last = k;
        }
    return count;
}

void randomposition(Explorer& e)
{
    std::int32_t n;
    do n = randomslot(e);
    while (!slotused(e.store, n));
    jumpto(e, n);
}

// Follows a link of curpos drawn at random among those that `take` takes;
// the bell when it takes none.
template <class Take>
void randomlinkwhere(Explorer& e, Take take)
{
    bool any = false;
    for (int k = 0; k < linkslots; ++k) any = any || take(k);
    if (!any) {
        bell(e.con);
        return;
    }
    int k;
    do k = randomlink(e);
    while (!take(k));
    jumpto(e, linktargetof(e, e.curpos, k));
}

void randomexploredmove(Explorer& e)
{
    randomlinkwhere(e, [&](int k) { return linktargetof(e, e.curpos, k) != 0; });
}

void randomwinningmove(Explorer& e)
{
    randomlinkwhere(e, [&](int k) { return linktargetof(e, e.curpos, k) != 0 && e.linkwins[k] != nowin; });
}

void randomwonposition(Explorer& e)
{
    if (!anywon(e)) {
        bell(e.con);
        return;
    }
    std::int32_t n;
    do n = randomslot(e);
    while (!wonslot(e, n));
    jumpto(e, n);
}

void nextwonposition(Explorer& e)
{
    if (!anywon(e)) {
        bell(e.con);
        return;
    }
    std::int32_t n = e.curpos;
    do n = (n + 1) % slotcount;
    while (!wonslot(e, n));
    jumpto(e, n);
}

// Follows single moves until a position with none or several; a chain that
// closes into a loop stops on the first position reached a second time.
void followchain(Explorer& e)
{
    int j = 0;
    if (usedlinks(e, e.curpos, j) != 1) {
        bell(e.con);
        return;
    }
    PosSet reached{};
    auto mark = [&](std::int32_t n) {
        bool seen = reached.contains(n);
        reached.insert(n);
        return seen;
    };
    mark(e.curpos);
    for (;;) {
        e.curpos = linktargetof(e, e.curpos, j);
        if (mark(e.curpos) || usedlinks(e, e.curpos, j) != 1) break;
    }
    redrawall(e);
}

void gotostart(Explorer& e)
{
    if (e.curpos == 0) {
        bell(e.con);
        return;
    }
    jumpto(e, 0);
}

// The whole board has been drawn: no mark is left on it.
void boarddrawn(Explorer& e)
{
    e.marked = {};
    e.markshown = 0;
}

}  // namespace

void drawscreen(Explorer& e)
{
    // In a small window the draw still runs, unseen, and keeps what the
    // loop believes is shown true of the hidden screen.
    fitwindow(e.con);
    setattr(e.con, plainattr);
    clearscreen(e.con);
    drawboard(e.con, e.board, e.colourscheme);
    showpanel(e.con, e.store, e.curpos, e.linkwins);
    if (e.hints) {
        hintcleared(*e.hints);
        showhints(e.con, *e.hints, e.board, e.picked);
    }
    e.shownx = static_cast<std::uint8_t>(e.board.cursorx + 1);
    e.showny = static_cast<std::uint8_t>(e.board.cursory + 1);
    boarddrawn(e);
}

namespace {

// On a terminal, the held piece is marked until it is put down.
void showheld(Explorer& e)
{
    if (!e.con.term.outputisterminal()) return;
    if (e.picked && !e.markshown) {
        markpiece(e.con, e.board, e.board.cursorx, e.board.cursory, e.colourscheme, e.marked);
        e.markshown = 1;
    } else if (!e.picked && e.markshown) {
        unmarkpiece(e.con, e.board, e.colourscheme, e.marked);
        e.markshown = 0;
    }
}

// Ctrl-Z on a terminal: the program stops with the terminal given back, and
// comes back with the whole screen. From a pipe it is an ignored key.
void suspendkey(Explorer& e)
{
    if (!e.con.term.suspend()) return;
    if (e.con.term.outputisterminal()) {
        // The terminal was left in its own colours, with nothing of ours on
        // it, not even a notice.
        revealscreen(e.con);
        e.con.lastattr = plainattr;
        drawscreen(e);
    }
}

// One key of the key table: what it leads to.
Outcome actonkey(Explorer& e, int key)
{
    if ((key >= 'A' && key <= 'T') || (key >= 'a' && key <= 't')) {
        followlink(e, key);
        return nextkey;
    }
    if (key >= keyf1 && key <= keyf5) {
        e.colourscheme = key - keyf1;
        drawboard(e.con, e.board, e.colourscheme);
        boarddrawn(e);
        return nextkey;
    }
    switch (key) {
        case keybackspace:
            if (e.picked)
                redrawall(e);
            else if (e.curpos != 0)
                jumpto(e, parentof(e.store, e.curpos));
            return nextkey;
        case keyenter:
            if (e.picked) return drop(e, false);
            pickuppiece(e);
            return nextkey;
        case keyescape:
            if (!e.picked) return {Next::save};
            redrawall(e);
            return nextkey;
        case keyf6: randomposition(e); return nextkey;
        case keyf7: randomexploredmove(e); return nextkey;
        case keyf8: randomwinningmove(e); return nextkey;
        case keyf9: randomwonposition(e); return nextkey;
        case keyf10: followchain(e); return nextkey;
        case keyhome: gotostart(e); return nextkey;
        case keyshiftf9: nextwonposition(e); return nextkey;
        case keywindow:
            if (e.con.term.outputisterminal()) drawscreen(e);
            return nextkey;
        case keysuspend: suspendkey(e); return nextkey;
        case keyup: return cursorkey(e, 0, -1);
        case keyleft: return cursorkey(e, -1, 0);
        case keyright: return cursorkey(e, 1, 0);
        case keydown: return cursorkey(e, 0, 1);
        default: return nextkey;  // an ignored key
    }
}

// Ready for the next key: the held piece's mark, the cursor's square in the
// panel when it moved, and the terminal's cursor on the board cell.
void awaitkey(Explorer& e)
{
    showheld(e);
    if (e.hints) showhints(e.con, *e.hints, e.board, e.picked);
    if (e.board.cursorx != e.shownx || e.board.cursory != e.showny) {
        cursorto(e.con, panelcolumn, squarerow);
        setattr(e.con, valueattr);
        writetext(e.con, "(" + squarename(e.board.cursorx, e.board.cursory) + ") ");
        e.shownx = e.board.cursorx;
        e.showny = e.board.cursory;
    }
    cursortocell(e.con, e.board.cursorx, e.board.cursory);
}

}  // namespace

void loadposition(Explorer& e)
{
    checkfull(e.store);
    e.picked = 0;
    loadboard(e.store, e.board, e.curpos);
    if (e.hints) hintposition(*e.hints, e.board, iswon(e.store, e.curpos));
    findlinkwins(e.store, e.windepths, e.curpos, e.linkwins);
}

void redrawall(Explorer& e)
{
    loadposition(e);
    drawscreen(e);
}

Outcome drop(Explorer& e, bool won)
{
    dropboard(e.board);
    DropResult r =
        recordmove(e.store, e.walks, e.board, e.curpos, {{e.pickx, e.picky}, {e.board.cursorx, e.board.cursory}}, won);
    switch (r.outcome) {
        case DropOutcome::samepos: e.picked = 0; return nextkey;
        case DropOutcome::known:
        case DropOutcome::stored: jumpto(e, r.pos); return nextkey;
        case DropOutcome::givenup: redrawall(e); return nextkey;
        case DropOutcome::gameup: break;
    }
    return stopsession(e, gameupmessage, "no free slot for the new position in the position store");
}

void firstscreen(Explorer& e)
{
    redrawall(e);
    awaitkey(e);
}

Outcome handlekey(Explorer& e, int key)
{
    const Outcome o = actonkey(e, key);
    if (o.next == Next::key) awaitkey(e);
    return o;
}

}  // namespace tess
