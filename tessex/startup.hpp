// The entry of tessex: the title, the level name, the level text, the
// answer file, and the hand-over to the command loop.
#ifndef TESSEX_STARTUP_HPP
#define TESSEX_STARTUP_HPP

#include "tessex/terminal.hpp"

namespace tess {

constexpr const char* titletext = "Tessik Vantorel v1.0";
constexpr const char* namepromptext = "Enter name of file to analyze: ";

// Runs a whole session on the terminal; ends the process through it.
[[noreturn]] void runexplorer(Terminal& term);

}  // namespace tess

#endif
