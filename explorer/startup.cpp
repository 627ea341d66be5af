// Start-up of the explorer: the title, the name line (or the name from the
// command line) and the level it finds, the level text and its lock, the
// answer file, then the first screen; and the save at the end.
#include "explorer/startup.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "explorer/commandloop.hpp"
#include "explorer/primitives.hpp"
#include "files/answerfile.hpp"
#include "files/levelfile.hpp"
#include "files/levelname.hpp"
#include "files/rescue.hpp"
#include "rules/level.hpp"

namespace tess {

namespace {

// A level named on the command line that cannot be opened or read ends the
// run at once: no screen has been drawn that the user would need to read.
Outcome cannotread(Console& con, const std::string& verb, const std::string& path, int error)
{
    con.term.noteatexit("tessex: cannot " + verb + " " + path + ": " + std::strerror(error));
    return endwith(1);
}

// The level a name finds, opened, locked and read as a run that writes the
// answer file takes it, or why not. Named on the command line, a level that
// cannot be had ends the run at once; typed at the prompt, it stops the run
// with its message.
Outcome openplayed(Session& s, std::string_view name, bool named)
{
    Console& con = s.con;
    LevelRun& run = s.level;
    const LevelOpen opened = openlevel(run, name, RunWrites::answers, *s.board);
    if (!run.original.empty())
        con.term.noteatexit("tessex: playing a copy of " + run.original + " in " + run.path.level);
    switch (opened) {
        case LevelOpen::opened: break;
        case LevelOpen::nocopy:
            // The session could never be saved: it is refused before it starts.
            con.term.noteatexit("tessex: " + run.copyerror);
            return named ? endwith(1) : stopwith(cantsavemessage);
        case LevelOpen::cantopen:
            return named ? cannotread(con, "open", run.path.level, run.error) : stopwith(nolevelmessage);
        case LevelOpen::busy: return stopwith(levelbusymessage);
        case LevelOpen::cantread:
            return named ? cannotread(con, "read", run.path.level, run.error) : stopwith(nolevelmessage);
    }
    return nextkey;
}

}  // namespace

Session::Session(Terminal& term) : con{term}, explorer{con, *board, *store, *walks, *windepths, {}} {}

Outcome startexplorer(Session& s, const std::optional<std::string>& name)
{
    Console& con = s.con;
    setattr(con, plainattr);
    writetext(con, titletext);
    writetext(con, "\n\n");
    Outcome opened = nextkey;
    if (name) {
        opened = openplayed(s, *name, true);
    } else {
        writetext(con, namepromptext);
        std::array<char, 10> typed{};
        inputline(con, typed);
        opened = openplayed(s, typed.data(), false);
    }
    if (opened.next != Next::key) return opened;
    const LevelPath& names = s.level.path;
    measurelevel(*s.board);
    if (!levelfits(*s.board)) return stopwith(toolargemessage);
    // A graph that a failed or killed save kept comes back before the load.
    for (const std::string& line : recoveranswers(*s.board, names.answerstem)) con.term.noteatexit("tessex: " + line);
    AnswerLoad load = loadanswers(*s.store, *s.board, names.answerstem);
    if (load == AnswerLoad::unreadable) {
        // A fresh graph saved over it would hide the graph it holds.
        const int error = errno;
        if (name) return cannotread(con, "read", answername(names.answerstem), error);
        con.term.noteatexit("tessex: cannot read " + answername(names.answerstem) + ": " + std::strerror(error));
        return stopwith(unreadablemessage);
    }
    if (load == AnswerLoad::damaged) return stopwith(damagedmessage);

    Explorer& e = s.explorer;
    e.levelname = names.answerstem;
    e.board.cursorx = 0;
    e.board.cursory = 0;
    e.curpos = 0;
    e.colourscheme = 4;
    firstscreen(e);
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
