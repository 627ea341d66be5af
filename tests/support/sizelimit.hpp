// A write made to fail part way: the test's own write runs in a child whose
// files may not grow past a limit.
#ifndef TESS_TESTS_SUPPORT_SIZELIMIT_HPP
#define TESS_TESTS_SUPPORT_SIZELIMIT_HPP

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace tess::testing {

// Runs write in a child whose files may not grow past `limit` bytes, so that
// a longer write fails part way; true when write said it failed.
template <class F>
bool refusedpastlimit(rlim_t limit, F&& write)
{
    pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit bound {
            limit, limit
        };
        ::setrlimit(RLIMIT_FSIZE, &bound);
        ::_exit(write() ? 10 : 20);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 20;
}

}  // namespace tess::testing

#endif
