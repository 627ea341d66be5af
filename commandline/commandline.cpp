// The messages of a refused option. getopt_long is told to keep quiet
// (opterr = 0): its own texts differ from one C library to the next, and
// each program says in one line of its own what is wrong.
#include "commandline/commandline.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tess {

std::string optionproblem(int got, char** argv, const option* longoptions)
{
    // For a long option optind has gone past it, and optopt is 0 or the
    // option's own value; a short one is optopt.
    const char* arg = optind > 0 ? argv[optind - 1] : nullptr;
    bool islong = arg != nullptr && std::strncmp(arg, "--", 2) == 0 && arg[2] != '\0' &&
                  (optopt == 0 || optopt >= firstlongvalue);
    if (got == ':' && !islong) return "-" + std::string(1, static_cast<char>(optopt)) + " needs a value";
    if (!islong) return "unknown option -" + std::string(1, static_cast<char>(optopt));
    std::string_view given(arg + 2);
    std::string_view stem = given.substr(0, given.find('='));
    const option* match = nullptr;
    int matches = 0;
    for (const option* o = longoptions; o->name != nullptr; ++o) {
        std::string_view name(o->name);
        if (name == stem) {
            match = o;
            matches = 1;
            break;
        }
        if (name.starts_with(stem)) {
            match = o;
            ++matches;
        }
    }
    if (matches == 0) return "unknown option --" + std::string(stem);
    if (matches > 1) return "option --" + std::string(stem) + " is ambiguous";
    std::string full = "--" + std::string(match->name);
    if (got == ':') return full + " needs a value";
    if (match->has_arg == no_argument) return "option " + full + " takes no value";
    return "unknown option --" + std::string(given);
}

void usageerror(const char* program, const std::string& problem)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, problem.c_str(), program);
    std::exit(exitusage);
}

}  // namespace tess
