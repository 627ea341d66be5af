// The one list of the signals that ask a program to stop.
#include "files/stopsignals.hpp"

#include <initializer_list>

namespace tess {

sigset_t stopsignals()
{
    sigset_t s;
    sigemptyset(&s);
    for (int sig :
         {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO})
        sigaddset(&s, sig);
#if defined(SIGPWR)
    sigaddset(&s, SIGPWR);
#endif
#if defined(SIGSTKFLT)
    sigaddset(&s, SIGSTKFLT);
#endif
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&s, sig);
#endif
    return s;
}

}  // namespace tess
