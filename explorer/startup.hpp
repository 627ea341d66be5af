// The entry of tessex: the title, the level name, the
// level text, the answer file, and the hand-over to the command loop.
#ifndef EXPLORER_STARTUP_HPP
#define EXPLORER_STARTUP_HPP

#include <optional>
#include <string>

#include "explorer/commandloop.hpp"
#include "explorer/terminal.hpp"

namespace tess {

constexpr const char* titletext = "Tessik Vantorel v1.0";
constexpr const char* namepromptext = "Enter name of file to analyze: ";

// Runs a whole session on the terminal; ends the process through it. With a
// name the prompt is left out, and a level that cannot be opened ends the run
// at once with a line on standard error. A level found where it may not be
// written is played as a copy in the user's levels, said on standard error;
// one that cannot be copied is refused with the reason.
// keywait, when given, is called each time the command loop waits for a key.
[[noreturn]] void runexplorer(Terminal& term, const std::optional<std::string>& name = std::nullopt,
                              KeyWait keywait = {});

}  // namespace tess

#endif
