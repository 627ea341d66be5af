// A small program over the real terminal, started by the terminal tests.
// With the argument "line" it first reads a name line and prints
// "name=NAME;". It prints "ready", then every key code as "[n]"; q ends it
// with finish(0), b through bailout and finish(1), and five escape keys in
// a row (what the end of input gives) with finish(0).
#include <array>
#include <string>
#include <string_view>

#include "explorer/primitives.hpp"
#include "tessex/posixterminal.hpp"

int main(int argc, char** argv)
{
    tess::PosixTerminal term;
    tess::Console con{term};
    if (argc > 1 && std::string_view(argv[1]) == "line") {
        std::array<char, 10> name{};
        tess::inputline(con, name);
        tess::writetext(con, "name=");
        tess::writetext(con, name.data());
        tess::writetext(con, ";");
    }
    tess::writetext(con, "ready");
    int escapes = 0;
    for (;;) {
        int key = tess::getkey(con);
        tess::writetext(con, "[" + std::to_string(key) + "]");
        if (key == 'q') return term.finish(0);
        if (key == 'b') {
            tess::bailout(con, "stopped by key");
            return term.finish(1);
        }
        escapes = key == tess::keyescape ? escapes + 1 : 0;
        if (escapes == 5) return term.finish(0);
    }
}
