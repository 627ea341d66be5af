// What the programs share in reading their command lines with getopt_long:
// the one line that says what is wrong with a refused option, and the hint
// after it.
#ifndef TESS_COMMANDLINE_COMMANDLINE_HPP
#define TESS_COMMANDLINE_COMMANDLINE_HPP

#include <getopt.h>

#include <string>

namespace tess {

// The exit status of a refused command line, in every program.
constexpr int exitusage = 2;

// The values of the options that have no short letter start here, so that
// a refused one is told from a short option.
constexpr int firstlongvalue = 256;

// Why getopt_long (with opterr 0 and an option string that starts with ":"
// after any "+") refused an argument: it returned `got` ('?' or ':') for the
// argument before argv[optind], or for the short option optopt. Says "unknown
// option --x", "option --x is ambiguous", "option --x takes no value" or
// "--x needs a value".
std::string optionproblem(int got, char** argv, const option* longoptions);

// Writes "PROG: PROBLEM" and "Try 'PROG --help'." to standard error and
// ends the program with exitusage.
[[noreturn]] void usageerror(const char* program, const std::string& problem);

}  // namespace tess

#endif
