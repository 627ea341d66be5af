// The hint's table for tessex: searched for on every core where it is
// made, within the solver's own bounds and the hint's.
#include "tessex/hintsetup.hpp"

#include <algorithm>
#include <memory>

#include "files/messages.hpp"
#include "files/tablefile.hpp"
#include "solver/crew.hpp"

namespace tess {

void sethintsup(Session& s, SessionHints& h)
{
    auto start = std::make_unique<Board>(*s.board);
    loadboard(*s.store, *start, 0);
    HintTableRequest r;
    r.answerstem = s.level.path.answerstem;
    r.name = s.named;
    r.search.threads = std::min(corecount(), maxthreads);
    r.sources.memory = "the most tessex lets a search take";
    r.readwhole = true;
    r.making = [&s] {
        // Only a terminal is told: a scripted run's output stays the screen's.
        if (!s.con.term.outputisterminal()) return;
        writetext(s.con, "Making the table for the hints...");
        s.con.term.flush();
    };
    const HintTableReport report = openhinttable(h.table, r, *start);
    if (!report.made.empty()) s.con.term.noteatexit("tessex: " + report.made);
    if (report.state == HintTableState::ready) {
        sethints(h.hints, &h.table.table, HintsOff::on, s.named);
    } else {
        s.con.term.noteatexit("tessex: " + report.problem);
        sethints(h.hints, nullptr, report.state == HintTableState::refused ? HintsOff::refused : HintsOff::notable,
                 s.named);
    }
    s.explorer.hints = &h.hints;
}

void notehintdamage(Session& s, const SessionHints& h)
{
    if (!h.hints.damaged) return;
    s.con.term.noteatexit("tessex: " + problemat(tablename(s.level.path.answerstem),
                                                 "the table is damaged: a block of its records does not match its "
                                                 "checksum; make it again with tessolve --table " +
                                                     s.named));
}

}  // namespace tess
