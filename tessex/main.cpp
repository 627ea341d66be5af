// tessex: explores a level of the sliding-block puzzle on the terminal and
// keeps the graph of the positions reached in the level's answer file.
#include <getopt.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "commandline/commandline.hpp"
#include "commandline/standardoutput.hpp"
#include "explorer/commandloop.hpp"
#include "explorer/primitives.hpp"
#include "explorer/startup.hpp"
#include "files/levelname.hpp"
#include "tessex/hintsetup.hpp"
#include "tessex/posixterminal.hpp"

namespace {

constexpr const char* usagetext =
    "Usage: tessex [OPTION] [NAME]\n"
    "Explores the level NAME on the terminal and keeps the graph of the\n"
    "positions reached in its answer file NAME.AWR, beside the level. NAME is\n"
    "NAME.TXT or NAME.txt, may hold a directory and may end in .TXT in any\n"
    "case; a NAME without a directory that is not here is looked for in the\n"
    "user's levels and the installed ones (--levels lists them). Without NAME,\n"
    "tessex asks for it.\n"
    "\n"
    "  --hints    show under the board the moves to a win of the position shown\n"
    "             and, while a piece is held, the pushes that keep the shortest\n"
    "             way; from the level's table NAME.TAB, made first where it is\n"
    "             missing and the level small (else tessolve --table NAME makes it)\n"
    "  --levels   list the levels that a NAME without a directory finds\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "  --         end of the options: a NAME that starts with - follows\n"
    "\n"
    "Keys:\n"
    "  arrow keys   move the cursor; with a piece picked up, push it one cell\n"
    "  Enter        pick up the piece under the cursor, or put it down\n"
    "  Escape       save the graph and leave; with a piece picked up, put it back\n"
    "  Backspace    the previous position on the shortest known path\n"
    "  A to T       follow the explored move with that letter in the panel\n"
    "  Home         the start position\n"
    "  F1 to F5     colour schemes for the pieces (F5 the default)\n"
    "  F6           jump to a random stored position\n"
    "  F7           follow a random explored move\n"
    "  F8           follow a random explored move that leads to a win\n"
    "  F9           jump to a random won position\n"
    "  Shift+F9     jump to the next won position\n"
    "  F10          follow the chain of positions with a single explored move\n"
    "\n"
    "Exit status: 0 the graph saved at the end; 1 a fatal stop (the level\n"
    "not found or refused, a damaged answer file, the level open in another\n"
    "program, the graph not saved) or output that could not be written; 2 a\n"
    "refused option or argument.\n";

// The session on the terminal, one key at a time: each key read is handed
// to the explorer, which answers what comes next. A stop signal ends the
// input, whose end reads as Escape: a held piece is put back, then the graph
// saved. Returns the exit code.
int explore(tess::PosixTerminal& term, const std::optional<std::string>& name, bool withhints)
{
    tess::Session s(term);
    std::unique_ptr<tess::SessionHints> hints;
    tess::Outcome o = tess::openexplorer(s, name);
    if (o.next == tess::Next::key) {
        if (withhints) {
            hints = std::make_unique<tess::SessionHints>();
            tess::sethintsup(s, *hints);
        }
        tess::firstscreen(s.explorer);
    }
    auto atend = [&] {
        if (hints) tess::notehintdamage(s, *hints);
    };
    for (;;) {
        switch (o.next) {
            case tess::Next::key: o = tess::handlekey(s.explorer, tess::getkey(s.con)); break;
            case tess::Next::save: o = tess::saveandend(s.explorer); break;
            case tess::Next::stop:
                tess::bailout(s.con, o.message);
                atend();
                return term.finish(1);
            case tess::Next::end: atend(); return term.finish(o.code);
        }
    }
}

enum : int { opthints = tess::firstlongvalue, optlevels, opthelp, optversion };

const option longoptions[] = {
    {"hints", no_argument, nullptr, opthints},
    {"levels", no_argument, nullptr, optlevels},
    {"help", no_argument, nullptr, opthelp},
    {"version", no_argument, nullptr, optversion},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

int main(int argc, char** argv)
{
    opterr = 0;
    bool hints = false;
    for (int c; (c = getopt_long(argc, argv, ":", longoptions, nullptr)) != -1;) {
        switch (c) {
            case opthints: hints = true; break;
            case optlevels:
                std::fputs(tess::levellisting(tess::listlevels()).c_str(), stdout);
                return tess::flushedoutput("tessex", 0);
            case opthelp: std::fputs(usagetext, stdout); return tess::flushedoutput("tessex", 0);
            case optversion: std::printf("tessex %s\n", TESS_VERSION); return tess::flushedoutput("tessex", 0);
            default: tess::usageerror("tessex", tess::optionproblem(c, argv, longoptions));
        }
    }
    std::optional<std::string> name;
    if (optind < argc) name = argv[optind++];
    if (optind < argc) tess::usageerror("tessex", "only one level name");
    if (name && name->empty()) tess::usageerror("tessex", "the level name is empty");
    tess::PosixTerminal term;
    return explore(term, name, hints);
}
