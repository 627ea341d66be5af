// The end of every program's output on standard output: all it wrote must
// have got there (a full disk or a closed pipe fails the run), and a run
// that lost some says so in one line.
#ifndef TESS_COMMANDLINE_STANDARDOUTPUT_HPP
#define TESS_COMMANDLINE_STANDARDOUTPUT_HPP

#include <string>

namespace tess {

// "PROG: cannot write standard output: REASON\n", for the errno `error`.
std::string outputproblem(const char* program, int error);

// Flushes std::cout and stdout. Returns `status` when every write reached
// standard output; else writes outputproblem to standard error and returns
// `failure`.
int flushedoutput(const char* program, int status, int failure = 1);

}  // namespace tess

#endif
