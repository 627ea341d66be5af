// The crew's members wait for the next round of the job counter, run the
// job and report back; the last to finish wakes the caller.
#include "solver/crew.hpp"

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
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    start_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void Crew::runjob(void* job, Call call)
{
    if (size_ > 1) {
        std::lock_guard lock(mutex_);
        job_ = job;
        call_ = call;
        working_ = size_ - 1;
        ++round_;
    }
    start_.notify_all();
    call(job, 0);
    if (size_ == 1) return;
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return working_ == 0; });
}

void Crew::member(int index)
{
    std::uint64_t seen = 0;
    for (;;) {
        void* job;
        Call call;
        {
            std::unique_lock lock(mutex_);
            start_.wait(lock, [&] { return ending_ || round_ != seen; });
            if (ending_) return;
            seen = round_;
            job = job_;
            call = call_;
        }
        call(job, index);
        std::lock_guard lock(mutex_);
        if (--working_ == 0) finished_.notify_one();
    }
}

}  // namespace tess
