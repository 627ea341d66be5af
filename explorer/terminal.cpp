// The memory terminal that tests play runs on.
#include "explorer/terminal.hpp"

namespace tess {

MemoryTerminal::MemoryTerminal(std::string_view input, bool outputterminal) : input(input), outterminal(outputterminal)
{
}

void MemoryTerminal::write(std::string_view bytes) { written.append(bytes); }

int MemoryTerminal::readbyte()
{
    if (inpos == input.size()) return endofinput;
    return static_cast<unsigned char>(input[inpos++]);
}

int MemoryTerminal::readbytewithin(int) { return readbyte(); }

void MemoryTerminal::setwindow(int columns, int rows)
{
    windowcolumns = columns;
    windowrows = rows;
}

// Add changes in rising order of offset: readkeybyte looks only at the next one in the list.
void MemoryTerminal::changewindowat(std::size_t offset, int columns, int rows)
{
    changes.push_back({offset, columns, rows});
}

int MemoryTerminal::readkeybyte()
{
    // An escape sequence may carry inpos past the offset, hence <=: a change at 2 within a
    // three-byte key is reported at 3. Each call reports one change and consumes no input.
    if (nextchange < changes.size() && changes[nextchange].offset <= inpos) {
        setwindow(changes[nextchange].columns, changes[nextchange].rows);
        ++nextchange;
        return windowchanged;
    }
    return readbyte();
}

bool MemoryTerminal::windowsize(int& columns, int& rows) const
{
    if (!outterminal || windowcolumns <= 0 || windowrows <= 0) return false;
    columns = windowcolumns;
    rows = windowrows;
    return true;
}

bool MemoryTerminal::suspend()
{
    if (!interminal) return false;
    if (outterminal) write(leavescreen);
    ++stops;
    return true;
}

void MemoryTerminal::noteatexit(std::string_view line)
{
    notelines.append(line);
    notelines += '\n';
}

int MemoryTerminal::finish(int code)
{
    if (outterminal) write(leavescreen);
    return code;
}

}  // namespace tess
