// Start-up of the explorer: the title, the name line (or the name from the
// command line) and the level it finds, the level text and its lock, the
// answer file, then the command loop.
#include "explorer/startup.hpp"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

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
[[noreturn]] void cannotread(Console& con, const std::string& verb, const std::string& path, int error)
{
    con.term.noteatexit("tessex: cannot " + verb + " " + path + ": " + std::strerror(error));
    con.term.quit(1);
    std::abort();  // not reached: quit never comes back
}

// The level a name stands for; one that this run could not write beside
// is replaced by its copy in the user's levels. Where no copy can be had,
// the session could never be saved: it is refused before it starts, as a
// level that cannot be opened is (a name typed at the prompt through
// bailout).
LevelPath playedlevel(Console& con, std::string_view name, bool named)
{
    LevelPath path = findlevel(name);
    if (!path.found || writablelevel(path)) return path;
    LevelCopy copy = copylevel(path);
    // An unreadable level is reported by the open that follows.
    if (copy.unreadable) return path;
    if (!copy.error.empty()) {
        con.term.noteatexit("tessex: " + copy.error);
        if (!named) bailout(con, cantsavemessage);
        con.term.quit(1);
        std::abort();  // not reached: quit never comes back
    }
    con.term.noteatexit("tessex: playing a copy of " + path.level + " in " + copy.path.level);
    return copy.path;
}

}  // namespace

void runexplorer(Terminal& term, const std::optional<std::string>& name, KeyWait keywait)
{
    Console con{term};
    auto board = std::make_unique<Board>();
    auto store = std::make_unique<PosStore>();
    auto walks = std::make_unique<Walks>();
    auto windepths = std::make_unique<WinDepths>();

    setattr(con, plainattr);
    writetext(con, titletext);
    writetext(con, "\n\n");
    LevelPath names;
    if (name) {
        names = playedlevel(con, *name, true);
    } else {
        writetext(con, namepromptext);
        std::array<char, 10> typed{};
        inputline(con, typed);
        names = playedlevel(con, typed.data(), false);
    }

    // The file stays open, and the answer file locked, until the program ends.
    LevelFile file;
    AnswerLock lock;
    if (!file.open(names.level)) {
        if (name) cannotread(con, "open", names.level, file.error());
        bailout(con, nolevelmessage);
    }
    if (lock.take(names.level, answername(names.answerstem)) == LevelLock::busy)
        bailout(con, levelbusymessage);
    if (!file.read(*board)) {
        if (name) cannotread(con, "read", names.level, errno);
        bailout(con, nolevelmessage);
    }
    measurelevel(*board);
    if (!levelfits(*board)) bailout(con, toolargemessage);
    // A graph that a failed or killed save kept comes back before the load.
    for (const std::string& line : recoveranswers(*board, names.answerstem)) con.term.noteatexit("tessex: " + line);
    AnswerLoad load = loadanswers(*store, *board, names.answerstem);
    if (load == AnswerLoad::unreadable) {
        // A fresh graph saved over it would hide the graph it holds.
        const int error = errno;
        if (name) cannotread(con, "read", answername(names.answerstem), error);
        con.term.noteatexit("tessex: cannot read " + answername(names.answerstem) + ": " + std::strerror(error));
        bailout(con, unreadablemessage);
    }
    if (load == AnswerLoad::damaged) bailout(con, damagedmessage);

    Explorer e{con, *board, *store, *walks, *windepths, names.answerstem};
    e.board.cursorx = 0;
    e.board.cursory = 0;
    e.curpos = 0;
    e.colourscheme = 4;
    e.keywait = std::move(keywait);
    commandloop(e);
}

}  // namespace tess
