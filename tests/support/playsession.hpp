// Whole explorer sessions played in-process on a memory terminal, with the
// loop that tessex runs on its own terminal: the start, each key read and
// handed to handlekey, the save at the end, the fatal stop's wait for Enter.
// The tests that include it link the explorer.
#ifndef TESS_TESTS_SUPPORT_PLAYSESSION_HPP
#define TESS_TESTS_SUPPORT_PLAYSESSION_HPP

#include <functional>
#include <optional>
#include <string>

#include "explorer/commandloop.hpp"
#include "explorer/primitives.hpp"
#include "explorer/startup.hpp"
#include "explorer/terminal.hpp"

namespace tess::testing {

// Called each time the session waits for a key, with everything the keys so
// far did drawn: what a front end that shows more than the screen reads.
using KeyWait = std::function<void(const Explorer&)>;

// Plays the session to its end; the exit code.
inline int playsession(MemoryTerminal& term, const std::optional<std::string>& name = std::nullopt,
                       const KeyWait& keywait = {})
{
    Session s(term);
    Outcome o = startexplorer(s, name);
    for (;;) {
        switch (o.next) {
            case Next::key:
                if (keywait) keywait(s.explorer);
                o = handlekey(s.explorer, getkey(s.con));
                break;
            case Next::save: o = saveandend(s.explorer); break;
            case Next::stop: bailout(s.con, o.message); return term.finish(1);
            case Next::end: return term.finish(o.code);
        }
    }
}

}  // namespace tess::testing

#endif
