// The crew's members watch the job state for the next round, join it while
// it is open, run the job and leave it; the caller closes the round when
// its own part is done and waits for the members still on it. Watching
// spins for a few microseconds, then gives the core to whatever else is
// waiting for it between looks, and after a fifth of a millisecond sleeps.
#include "solver/crew.hpp"

#include <chrono>
#include <system_error>

namespace tess {

namespace {

// A WebAssembly build without threads has none to give, and the exception
// that would say so is not caught there: its crew is the caller alone.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool hasthreads = false;
#else
constexpr bool hasthreads = true;
#endif

constexpr std::uint64_t closedbit = std::uint64_t{1} << 31;
constexpr std::uint64_t onmask = closedbit - 1;

std::uint64_t roundof(std::uint64_t state) { return state >> 32; }

constexpr auto spintime = std::chrono::microseconds(20);
constexpr auto watchtime = std::chrono::microseconds(200);

void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

Crew::Crew(int size) : size_(1)
{
    // Where the system gives fewer threads than asked for, the crew is as
    // large as it got.
    for (int i = 1; i < size && hasthreads; ++i) {
        try {
            threads_.emplace_back([this, i] { member(i); });
        } catch (const std::system_error&) {
            break;
        }
        size_ = i + 1;
    }
}

Crew::~Crew()
{
    ending_.store(true);
    wake(membersasleep_, nextjob_);
    for (std::thread& t : threads_) t.join();
}

// The loads and stores that decide between sleeping and waking are
// sequentially consistent: the sleeper counts itself and then looks, the
// waker changes the state and then looks for sleepers, so that one of the
// two sees the other.
template <class Ready>
void Crew::await(Ready ready, std::atomic<int>& sleepers, std::condition_variable& condition)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point began = Clock::now();
    for (unsigned look = 1;; ++look) {
        if (ready()) return;
        if (look % 64 != 0) {
            relax();
            continue;
        }
        const Clock::duration waited = Clock::now() - began;
        if (waited > watchtime) break;
        if (waited > spintime) std::this_thread::yield();
    }
    std::unique_lock lock(mutex_);
    sleepers.fetch_add(1);
    condition.wait(lock, ready);
    sleepers.fetch_sub(1);
}

void Crew::wake(std::atomic<int>& sleepers, std::condition_variable& condition)
{
    if (sleepers.load() == 0) return;
    // A sleeper that has counted itself holds the mutex until it waits.
    {
        std::lock_guard lock(mutex_);
    }
    condition.notify_all();
}

void Crew::runjob(void* job, Call call)
{
    if (size_ == 1) {
        call(job, 0);
        return;
    }
    job_ = job;
    call_ = call;
    const std::uint64_t round = roundof(state_.load()) + 1;
    state_.store(round << 32);
    wake(membersasleep_, nextjob_);
    call(job, 0);
    if ((state_.fetch_or(closedbit) & onmask) == 0) return;
    await([this] { return (state_.load() & onmask) == 0; }, callerasleep_, jobdone_);
}

void Crew::member(int index)
{
    std::uint64_t seen = 0;  // the last round this member came to
    for (;;) {
        std::uint64_t state = 0;
        await(
            [&] {
                state = state_.load();
                return ending_.load() || roundof(state) != seen;
            },
            membersasleep_, nextjob_);
        if (ending_.load()) return;
        seen = roundof(state);
        // Joins the round while it is open; the caller waits for the
        // members on it before it hands out another job.
        while ((state & closedbit) == 0 && roundof(state) == seen) {
            if (!state_.compare_exchange_weak(state, state + 1)) continue;
            call_(job_, index);
            if ((state_.fetch_sub(1) & (closedbit | onmask)) == (closedbit | 1)) wake(callerasleep_, jobdone_);
            break;
        }
    }
}

}  // namespace tess
