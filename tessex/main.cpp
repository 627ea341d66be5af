// tessex: explores a level of the sliding-block puzzle on the terminal and
// keeps the graph of the positions reached in the level's answer file.
#include <cstdio>
#include <string_view>
#include <vector>

#include "tessex/startup.hpp"
#include "tessex/terminal.hpp"

int main(int argc, char** argv)
{
    std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    tess::CommandLine line = tess::parsecommandline(args);
    switch (line.action) {
    case tess::CommandLine::Action::help:
        std::fwrite(tess::usagetext.data(), 1, tess::usagetext.size(), stdout);
        return 0;
    case tess::CommandLine::Action::version:
        std::printf("tessex %s\n", TESS_VERSION);
        return 0;
    case tess::CommandLine::Action::usage:
        std::fprintf(stderr, "tessex: %s\n", line.problem.c_str());
        std::fwrite(tess::usagetext.data(), 1, tess::usagetext.size(), stderr);
        return 2;
    case tess::CommandLine::Action::run: break;
    }
    tess::PosixTerminal term;
    tess::runexplorer(term, line.name);
}
