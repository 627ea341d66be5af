// The entry of tessex: the command line, the title, the level name, the
// level text, the answer file, and the hand-over to the command loop.
#ifndef TESSEX_STARTUP_HPP
#define TESSEX_STARTUP_HPP

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tessex/terminal.hpp"

namespace tess {

constexpr const char* titletext = "Tessik Vantorel v1.0";
constexpr const char* namepromptext = "Enter name of file to analyze: ";

constexpr std::string_view usagetext =
    "Usage: tessex [NAME]\n"
    "Explores the level NAME.TXT on the terminal and keeps the graph of the\n"
    "positions reached in its answer file NAME.AWR, beside the level. NAME may\n"
    "hold a directory and may end in .TXT; without it, tessex asks for the name.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "  --         end of the options: a NAME that starts with - follows\n";

struct CommandLine {
    enum class Action { run, help, version, usage };
    Action action = Action::run;
    std::optional<std::string> name;  // the level named on the command line
    std::string problem;              // why the usage is shown, for Action::usage
};

// The arguments after the program's name.
CommandLine parsecommandline(std::span<const std::string_view> args);

// The level file and the name the answer file is built from, for a level
// named on the command line: NAME ending in ".TXT" in any case is the file
// itself, any other NAME stands for NAME.TXT.
struct LevelNames {
    std::string levelpath;
    std::string answerstem;
};
LevelNames levelnames(std::string_view name);

// Runs a whole session on the terminal; ends the process through it. With a
// name the prompt is left out, and a level that cannot be opened ends the run
// at once with a line on standard error.
[[noreturn]] void runexplorer(Terminal& term, const std::optional<std::string>& name = std::nullopt);

}  // namespace tess

#endif
