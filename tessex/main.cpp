// tessex: explores a level of the sliding-block puzzle on the terminal and
// keeps the graph of the positions reached in the level's answer file.
#include "tessex/startup.hpp"
#include "tessex/terminal.hpp"

int main()
{
    tess::PosixTerminal term;
    tess::runexplorer(term);
}
