// The browser's terminal: keys from the page, the screen read back from
// the output, and the waits handed to the page's event loop.
#include "web/page/webterminal.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>

// The page's side of the waits: each resolves once the page has acted on
// it. Module.tessikWait resolves when keys were handed in; Module.tessikEnd
// is told the exit code and the notes, and what it returns is never awaited
// to the end, since a session that quit never resumes.
EM_ASYNC_JS(void, waitforkeys, (), { await Module["tessikWait"](); });
EM_JS(void, screenchanged, (int bells), { Module["tessikDrawn"](bells); });
EM_ASYNC_JS(void, endsession, (int code, const char* notes), {
    await Module["tessikEnd"](code, UTF8ToString(notes));
    await new Promise(() => {});
});

namespace tessweb {

void WebTerminal::givekeys(std::string_view bytes)
{
    for (char c : bytes) keys.push_back(static_cast<unsigned char>(c));
}

void WebTerminal::write(std::string_view bytes)
{
    rung += static_cast<int>(std::count(bytes.begin(), bytes.end(), '\a'));
    grid.feed(bytes);
    changed = changed || !bytes.empty();
}

void WebTerminal::flush()
{
    if (!changed) return;
    changed = false;
    screenchanged(rung);
}

int WebTerminal::readbyte()
{
    while (keys.empty()) {
        flush();
        waitforkeys();
    }
    const int b = keys.front();
    keys.pop_front();
    return b;
}

int WebTerminal::readbytewithin(int)
{
    if (keys.empty()) return tess::nobyte;
    return readbyte();
}

void WebTerminal::noteatexit(std::string_view line)
{
    notes.append(line);
    notes += '\n';
}

void WebTerminal::quit(int code)
{
    changed = true;
    flush();
    endsession(code, notes.c_str());
    std::abort();  // not reached: the page never resumes an ended session
}

}  // namespace tessweb
