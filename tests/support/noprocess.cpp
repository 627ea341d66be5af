// The started programs of process.hpp where no program can be started: the
// tests built as WebAssembly run under node, which gives them neither fork
// nor a pseudo-terminal. Every start fails as the native one does when the
// system refuses it, with a test failure that says why; the tests that start
// programs run in the native trees only.
#include "tests/support/process.hpp"

#include <gtest/gtest.h>

namespace tess::testing {

namespace {

void nostart(const std::vector<std::string>& argv)
{
    ADD_FAILURE() << "cannot start " << (argv.empty() ? std::string{"a program"} : argv.front())
                  << ": no program can be started in this build";
}

}  // namespace

RunResult runprogram(const std::vector<std::string>& argv, const RunOptions&)
{
    nostart(argv);
    return {};
}

Child::Child(const std::vector<std::string>& argv, const RunOptions&) { nostart(argv); }

Child::~Child() = default;

void Child::send(std::string_view) {}

void Child::endinput() {}

void Child::endoutput() {}

bool Child::running() { return false; }

void Child::sendsignal(int) {}

bool Child::pump(std::chrono::milliseconds) { return false; }

std::string Child::readline(std::chrono::milliseconds) { return ""; }

RunResult Child::wait(std::chrono::milliseconds) { return {}; }

RunResult Child::terminate(std::chrono::milliseconds) { return {}; }

TerminalRun::TerminalRun(unsigned short, unsigned short) {}

TerminalRun::~TerminalRun() = default;

termios TerminalRun::mode() const { return {}; }

void TerminalRun::setmode(const termios&) {}

void TerminalRun::start(const std::vector<std::string>& argv, const RunOptions&) { nostart(argv); }

void TerminalRun::type(std::string_view) {}

void TerminalRun::sendsignal(int) {}

void TerminalRun::hangup() {}

bool TerminalRun::shows(std::string_view) { return false; }

int TerminalRun::finish() { return -1; }

}  // namespace tess::testing
