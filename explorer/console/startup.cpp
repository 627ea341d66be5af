// Start-up of the explorer. The level file is opened for reading and
// writing without creating it, as the explorer always has, so a file that
// may only be read is not found either; and without blocking, so that a
// pipe under the level's name is not found instead of hanging the start.
#include "explorer/console/startup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "explorer/console/answerfile.hpp"
#include "explorer/console/commandloop.hpp"
#include "explorer/console/primitives.hpp"
#include "explorer/rules/level.hpp"

namespace tess {

namespace {

bool readleveltext(Board& b, const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    std::array<unsigned char, levelsize> text;
    ssize_t n = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (n < 0) return false;
    setleveltext(b, {text.data(), static_cast<std::size_t>(n)});
    return true;
}

}  // namespace

void runexplorer(Terminal& term)
{
    Console con{term};
    auto board = std::make_unique<Board>();
    auto store = std::make_unique<PosStore>();

    setattr(con, 7);
    writetext(con, titletext);
    writetext(con, "\n\n");
    writetext(con, namepromptext);
    std::array<char, 10> name{};
    inputline(con, name);
    std::string levelname = name.data();

    if (!readleveltext(*board, levelname + ".TXT")) bailout(con, nolevelmessage);
    measurelevel(*board);
    if (!levelfits(*board)) bailout(con, toolargemessage);
    if (loadanswers(*store, *board, levelname) == AnswerLoad::damaged) bailout(con, damagedmessage);

    Explorer e{con, *board, *store, levelname};
    e.board.cursorx = 0;
    e.board.cursory = 0;
    e.curpos = 0;
    e.colourscheme = 4;
    commandloop(e);
}

}  // namespace tess
