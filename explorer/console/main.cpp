// tessex: explores a level of the sliding-block puzzle on the terminal and
// keeps the graph of the positions reached in the level's answer file.
#include "explorer/console/startup.hpp"
#include "explorer/console/terminal.hpp"

int main()
{
    tess::PosixTerminal term;
    tess::runexplorer(term);
}
