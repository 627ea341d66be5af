// Start-up of the explorer: the title, the name line (or the name from the
// command line), the level text and its lock, the answer file, then the
// command loop.
#include "tessex/startup.hpp"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "files/answerfile.hpp"
#include "files/levelfile.hpp"
#include "rules/level.hpp"
#include "tessex/commandloop.hpp"
#include "tessex/primitives.hpp"

namespace tess {

namespace {

constexpr std::string_view levelextension = ".TXT";

bool endswithextension(std::string_view name)
{
    if (name.size() < levelextension.size()) return false;
    std::string_view tail = name.substr(name.size() - levelextension.size());
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(tail[i])) != levelextension[i]) return false;
    return true;
}

// A level named on the command line that cannot be opened or read ends the
// run at once: no screen has been drawn that the user would need to read.
[[noreturn]] void cannotread(Console& con, const std::string& verb, const std::string& path, int error)
{
    con.term.noteatexit("tessex: cannot " + verb + " " + path + ": " + std::strerror(error));
    con.term.quit(1);
    std::abort();  // not reached: quit never comes back
}

}  // namespace

CommandLine parsecommandline(std::span<const std::string_view> args)
{
    CommandLine c;
    bool options = true;
    for (std::string_view a : args) {
        if (options && a == "--") {
            options = false;
        } else if (options && a == "--help") {
            return {CommandLine::Action::help, std::nullopt, ""};
        } else if (options && a == "--version") {
            return {CommandLine::Action::version, std::nullopt, ""};
        } else if (options && a.size() > 1 && a[0] == '-') {
            return {CommandLine::Action::usage, std::nullopt, "unknown option " + std::string(a)};
        } else if (c.name) {
            return {CommandLine::Action::usage, std::nullopt, "only one level name"};
        } else {
            c.name = std::string(a);
        }
    }
    return c;
}

LevelNames levelnames(std::string_view name)
{
    if (endswithextension(name))
        return {std::string(name), std::string(name.substr(0, name.size() - levelextension.size()))};
    return {std::string(name) + std::string(levelextension), std::string(name)};
}

void runexplorer(Terminal& term, const std::optional<std::string>& name)
{
    Console con{term};
    auto board = std::make_unique<Board>();
    auto store = std::make_unique<PosStore>();
    auto walks = std::make_unique<Walks>();
    auto windepths = std::make_unique<WinDepths>();

    setattr(con, plainattr);
    writetext(con, titletext);
    writetext(con, "\n\n");
    LevelNames names;
    if (name) {
        names = levelnames(*name);
    } else {
        writetext(con, namepromptext);
        std::array<char, 10> typed{};
        inputline(con, typed);
        names = {std::string(typed.data()) + std::string(levelextension), typed.data()};
    }

    // The file stays open, and the answer file locked, until the program ends.
    LevelFile file;
    AnswerLock lock;
    if (!file.open(names.levelpath)) {
        if (name) cannotread(con, "open", names.levelpath, file.error());
        bailout(con, nolevelmessage);
    }
    if (lock.take(names.levelpath, answername(names.answerstem)) == LevelLock::busy)
        bailout(con, levelbusymessage);
    if (!file.read(*board)) {
        if (name) cannotread(con, "read", names.levelpath, errno);
        bailout(con, nolevelmessage);
    }
    measurelevel(*board);
    if (!levelfits(*board)) bailout(con, toolargemessage);
    if (loadanswers(*store, *board, names.answerstem) == AnswerLoad::damaged) bailout(con, damagedmessage);

    Explorer e{con, *board, *store, *walks, *windepths, names.answerstem};
    e.board.cursorx = 0;
    e.board.cursory = 0;
    e.curpos = 0;
    e.colourscheme = 4;
    commandloop(e);
}

}  // namespace tess
