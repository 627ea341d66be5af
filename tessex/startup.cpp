// Start-up of the explorer: the title, the name line, the level text, the
// answer file, then the command loop.
#include "tessex/startup.hpp"


#include <memory>
#include <string>

#include "files/answerfile.hpp"
#include "tessex/commandloop.hpp"
#include "files/levelfile.hpp"
#include "tessex/primitives.hpp"
#include "rules/level.hpp"

namespace tess {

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

    if (!readlevelfile(*board, levelname + ".TXT")) bailout(con, nolevelmessage);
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
