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

// The level a name stands for; one that this run could not write beside
// is replaced by its copy in the user's levels. Where no copy can be had,
// the session could never be saved: it is refused before it starts (false,
// with the reason noted), as a level that cannot be opened is.
bool playedlevel(Console& con, std::string_view name, LevelPath& played)
{
    played = findlevel(name);
    if (!played.found || writablelevel(played)) return true;
    LevelCopy copy = copylevel(played);
    // An unreadable level is reported by the open that follows.
    if (copy.unreadable) return true;
    if (!copy.error.empty()) {
        con.term.noteatexit("tessex: " + copy.error);
        return false;
    }
    con.term.noteatexit("tessex: playing a copy of " + played.level + " in " + copy.path.level);
    played = copy.path;
    return true;
}

}  // namespace

Session::Session(Terminal& term)
    : con{term}, explorer{con, *board, *store, *walks, *windepths, {}}
{
}

Outcome startexplorer(Session& s, const std::optional<std::string>& name)
{
    Console& con = s.con;
    setattr(con, plainattr);
    writetext(con, titletext);
    writetext(con, "\n\n");
    LevelPath names;
    if (name) {
        if (!playedlevel(con, *name, names)) return endwith(1);
    } else {
        writetext(con, namepromptext);
        std::array<char, 10> typed{};
        inputline(con, typed);
        // A name typed at the prompt is refused through the fatal stop.
        if (!playedlevel(con, typed.data(), names)) return stopwith(cantsavemessage);
    }

    if (!s.file.open(names.level)) {
        if (name) return cannotread(con, "open", names.level, s.file.error());
        return stopwith(nolevelmessage);
    }
    if (s.lock.take(names.level, answername(names.answerstem)) == LevelLock::busy)
        return stopwith(levelbusymessage);
    if (!s.file.read(*s.board)) {
        if (name) return cannotread(con, "read", names.level, errno);
        return stopwith(nolevelmessage);
    }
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
