// The level a run opens, step by step.
#include "files/levelrun.hpp"

#include <cerrno>

#include "files/answerfile.hpp"
#include "files/messages.hpp"

namespace tess {

LevelOpen openlevel(LevelRun& run, std::string_view name, RunWrites writes, Board& b)
{
    const bool writing = writes != RunWrites::nothing;
    run.path = findlevel(name);
    // A level that may not be written beside is worked on as the user's
    // copy; without one nothing done could be kept, so nothing is begun. An
    // unreadable level is reported by the open that follows.
    if (writing && run.path.found && !writablelevel(run.path)) {
        LevelCopy copy = copylevel(run.path);
        if (!copy.unreadable && !copy.error.empty()) {
            run.copyerror = copy.error;
            return LevelOpen::nocopy;
        }
        if (!copy.unreadable) {
            run.original = run.path.level;
            run.path = copy.path;
        }
    }
    if (!run.file.open(run.path.level, !writing)) {
        run.error = run.file.error();
        return LevelOpen::cantopen;
    }
    if (writes == RunWrites::answers &&
        run.lock.take(run.path.level, answername(run.path.answerstem)) == LevelLock::busy)
        return LevelOpen::busy;
    if (!run.file.read(b)) {
        run.error = errno;
        return LevelOpen::cantread;
    }
    return LevelOpen::opened;
}

std::string openproblem(const LevelRun& run, LevelOpen opened, std::string_view name, std::string_view program)
{
    switch (opened) {
        case LevelOpen::opened: break;
        case LevelOpen::nocopy: return run.copyerror;
        case LevelOpen::cantopen: return notfoundproblem(program, name, run.path, run.error);
        case LevelOpen::busy: return problemat(run.path.level, busyreason);
        case LevelOpen::cantread: return systemproblem("read", run.path.level, run.error);
    }
    return {};
}

}  // namespace tess
