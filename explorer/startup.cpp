// Start-up of the explorer: the title, the name line (or the name from the
// command line) and the level it finds, the level text and its lock, the
// answer file, then the first screen; and the save at the end.
#include "explorer/startup.hpp"

#include <array>
#include <cerrno>
#include <string>
#include <string_view>

#include "explorer/commandloop.hpp"
#include "explorer/primitives.hpp"
#include "files/answerfile.hpp"
#include "files/levelfile.hpp"
#include "files/levelname.hpp"
#include "files/messages.hpp"
#include "files/rescue.hpp"
#include "rules/level.hpp"

namespace tess {

namespace {

// One line on standard error at the end of the run, after the terminal is
// given back: "tessex: PATH: REASON".
void note(Console& con, std::string_view problem) { con.term.noteatexit("tessex: " + std::string(problem)); }

// The level a name finds, opened, locked and read as a run that writes the
// answer file takes it, or why not, said on standard error. Named on the
// command line, a level that cannot be had ends the run at once: no screen
// has been drawn that the user would need to read. Typed at the prompt, it
// stops the run with its message.
Outcome openplayed(Session& s, std::string_view name, bool named)
{
    Console& con = s.con;
    LevelRun& run = s.level;
    const LevelOpen opened = openlevel(run, name, RunWrites::answers, *s.board);
    if (!run.original.empty()) note(con, problemat(run.original, "working on its copy " + run.path.level));
    if (opened == LevelOpen::opened) {
        if (const int line = run.file.mixedline(); line != 0)
            note(con, problemat(run.path.level, mixedlinereason(line)));
        return nextkey;
    }
    note(con, openproblem(run, opened, name, "tessex"));
    switch (opened) {
        case LevelOpen::opened: break;
        // The session could never be saved: it is refused before it starts.
        case LevelOpen::nocopy: return named ? endwith(1) : stopwith(cantsavemessage);
        case LevelOpen::busy: return stopwith(levelbusymessage);
        case LevelOpen::cantopen:
        case LevelOpen::cantread: return named ? endwith(1) : stopwith(nolevelmessage);
    }
    return nextkey;
}

}  // namespace

Session::Session(Terminal& term) : con{term}, explorer{con, *board, *store, *walks, *windepths, {}} {}

Outcome startexplorer(Session& s, const std::optional<std::string>& name)
{
    const Outcome o = openexplorer(s, name);
    if (o.next == Next::key) firstscreen(s.explorer);
    return o;
}

Outcome openexplorer(Session& s, const std::optional<std::string>& name)
{
    Console& con = s.con;
    setattr(con, plainattr);
    writetext(con, titletext);
    writetext(con, "\n\n");
    Outcome opened = nextkey;
    if (name) {
        s.named = *name;
        opened = openplayed(s, *name, true);
    } else {
        writetext(con, namepromptext);
        std::array<char, 10> typed{};
        inputline(con, typed);
        s.named = typed.data();
        opened = openplayed(s, typed.data(), false);
    }
    if (opened.next != Next::key) return opened;
    const LevelPath& names = s.level.path;
    measurelevel(*s.board);
    if (!levelfits(*s.board)) {
        note(con, problemat(names.level, toolargereason(s.board->boardwidth, s.board->boardheight, maxside)));
        return stopwith(toolargemessage);
    }
    // A graph that a failed or killed save kept comes back before the load.
    for (const std::string& line : recoveranswers(*s.board, names.answerstem)) note(con, line);
    AnswerLoad load = loadanswers(*s.store, *s.board, names.answerstem);
    if (load == AnswerLoad::unreadable) {
        // A fresh graph saved over it would hide the graph it holds.
        note(con, systemproblem("read", answername(names.answerstem), errno));
        return name ? endwith(1) : stopwith(unreadablemessage);
    }
    if (load == AnswerLoad::damaged) {
        note(con, problemat(answername(names.answerstem), damagedreason));
        return stopwith(damagedmessage);
    }

    Explorer& e = s.explorer;
    e.levelname = names.answerstem;
    e.board.cursorx = 0;
    e.board.cursory = 0;
    e.curpos = 0;
    e.colourscheme = 4;
    return nextkey;
}

Outcome saveandend(Explorer& e)
{
    if (SaveFailure failure; !saveanswers(e.store, e.levelname, failure)) {
        // Whatever stopped the save, the session's graph is not lost.
        e.con.term.noteatexit(keepgraph(e.store, e.levelname, failure, "tessex"));
        return stopwith(cantsavemessage);
    }
    return endwith(0);
}

}  // namespace tess
