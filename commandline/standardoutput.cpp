// Checked at the end rather than at each write: stdio and iostream keep the
// first error on the stream, so one look covers everything written.
#include "commandline/standardoutput.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace tess {

std::string outputproblem(const char* program, int error)
{
    return std::string(program) + ": cannot write standard output: " + std::strerror(error != 0 ? error : EIO) + "\n";
}

int flushedoutput(const char* program, int status, int failure)
{
    // A write that failed before left its reason in errno, unless something
    // since has set it: the flush then has nothing to write, and no reason
    // of its own.
    const int earlier = std::ferror(stdout) || std::cout.fail() ? errno : 0;
    errno = 0;
    std::cout.flush();
    const bool ok = std::fflush(stdout) == 0 && !std::ferror(stdout) && !std::cout.fail();
    if (ok) return status;
    std::fputs(outputproblem(program, errno != 0 ? errno : earlier).c_str(), stderr);
    return failure;
}

}  // namespace tess
