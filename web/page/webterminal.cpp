// The browser's terminal: keys from the page, the screen read back from
// the output.
#include "web/page/webterminal.hpp"

#include <algorithm>

namespace tess {

void WebTerminal::givekeys(std::string_view bytes)
{
    // What was read is let go of first, so that a long session keeps only
    // the bytes still to come.
    keys.erase(0, next);
    next = 0;
    keys.append(bytes);
}

void WebTerminal::write(std::string_view bytes)
{
    rung += static_cast<int>(std::count(bytes.begin(), bytes.end(), '\a'));
    grid.feed(bytes);
}

int WebTerminal::readbyte()
{
    if (next == keys.size()) return tess::endofinput;
    return static_cast<unsigned char>(keys[next++]);
}

int WebTerminal::readbytewithin(int)
{
    if (next == keys.size()) return tess::nobyte;
    return readbyte();
}

void WebTerminal::noteatexit(std::string_view line)
{
    notelines.append(line);
    notelines += '\n';
}

}  // namespace tess
