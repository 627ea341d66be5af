// The start and the end of an explorer session: the title, the level name,
// the level text and its lock, the answer file; and at the end the save,
// with the graph kept in a rescue file when the save fails. Each answers
// what the front end does next; none ends the run itself.
#ifndef TESS_EXPLORER_STARTUP_HPP
#define TESS_EXPLORER_STARTUP_HPP

#include <memory>
#include <optional>
#include <string>

#include "explorer/commandloop.hpp"
#include "explorer/primitives.hpp"
#include "explorer/terminal.hpp"
#include "files/levelfile.hpp"
#include "files/levelrun.hpp"

namespace tess {

constexpr const char* titletext = "Tessik Vantorel v1.0";
constexpr const char* namepromptext = "Enter name of file to analyze: ";

// Everything one session holds, on the front end's terminal: the console,
// the tables (on the heap: the position store alone is 5 MB), and the level
// file, kept open with the answer file locked until the session is gone.
struct Session {
    explicit Session(Terminal& term);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Console con;
    std::unique_ptr<Board> board = std::make_unique<Board>();
    std::unique_ptr<PosStore> store = std::make_unique<PosStore>();
    std::unique_ptr<Walks> walks = std::make_unique<Walks>();
    std::unique_ptr<WinDepths> windepths = std::make_unique<WinDepths>();
    LevelRun level;     // the level file, open and locked to the end
    std::string named;  // the level as the user named it, on the command line or at the prompt
    Explorer explorer;
};

// Starts the session up to its first screen (Next::key). With a name the
// prompt is left out, and a level that cannot be opened ends the run at once
// with a line on standard error (Next::end). A level found where it may not
// be written is played as a copy in the user's levels, said on standard
// error; one that cannot be copied is refused with the reason. Every other
// failure stops with its message.
[[nodiscard]] Outcome startexplorer(Session& s, const std::optional<std::string>& name = std::nullopt);

// startexplorer up to its first screen, for a front end that sets up more
// before it (the hints): the level open, its answer file loaded and the
// explorer on the start; firstscreen then draws it.
[[nodiscard]] Outcome openexplorer(Session& s, const std::optional<std::string>& name = std::nullopt);

// The end of a session that the user leaves: the answer file saved (the run
// ends with 0), or, when that fails, the graph kept in a rescue file, said
// on standard error, and the stop "Can't save".
[[nodiscard]] Outcome saveandend(Explorer& e);

}  // namespace tess

#endif
