// The entry of tessex: the title, the level name, the level text, the
// answer file, and the hand-over to the command loop.
#ifndef TESS_CONSOLE_STARTUP_HPP
#define TESS_CONSOLE_STARTUP_HPP

#include "explorer/console/terminal.hpp"

namespace tess {

constexpr const char* titletext = "Tessik Vantorel v1.0";
constexpr const char* namepromptext = "Enter name of file to analyze: ";
constexpr const char* nolevelmessage = "Can't find file, din loof";
constexpr const char* toolargemessage = "Level may not be larger than 50x50.";

// Runs a whole session on the terminal; ends the process through it.
[[noreturn]] void runexplorer(Terminal& term);

}  // namespace tess

#endif
