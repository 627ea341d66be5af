// The signals that ask a program to stop: every one that may be caught and
// whose default action ends the process without a fault of the program's
// own. A program that keeps work in memory catches them to end as at its
// regular end (tessex saves its graph), and a save in place holds them off
// until its file is whole. The fault signals (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, SIGTRAP, SIGSYS) are none of them: nothing is saved from
// a state that may be corrupt. Nor is SIGXFSZ: the programs ignore it, so
// that a write past the file size limit fails as on a full disk and the
// graph still goes to the rescue file.
#ifndef TESS_FILES_STOPSIGNALS_HPP
#define TESS_FILES_STOPSIGNALS_HPP

#include <signal.h>

namespace tess {

// SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE,
// SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, and where the system has them
// SIGPWR, SIGSTKFLT and the real-time signals SIGRTMIN to SIGRTMAX.
sigset_t stopsignals();

}  // namespace tess

#endif
