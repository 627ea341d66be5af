// A fixed crew of threads that run one job at a time: the calling thread
// hands out a job, works on it as crew member 0 and returns when every
// member that took part has finished it. The members are made once, when
// the crew is, and wait between jobs; a job shares its work out itself
// (for example by an atomic counter over chunks), so that it is done
// whichever members take part.
//
// A search hands out several jobs for each batch of positions, some of
// them short, with a little work of one thread between them. Waking a
// sleeping thread takes far longer than such a job on a busy machine, so
// the members first watch for the next job for a while, and only then
// sleep; and a member that comes to a job after the caller has finished
// its own part (all the work is taken by then) leaves it alone, so that
// the caller never waits for a thread that the system has not run yet.
#ifndef TESS_SOLVER_CREW_HPP
#define TESS_SOLVER_CREW_HPP

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace tess {

class Crew {
public:
    // A crew of `size` members, the calling thread included (at least 1),
    // or fewer where the system makes no more threads.
    explicit Crew(int size);
    ~Crew();
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    int size() const { return size_; }

    // Runs job(member) on member 0, the calling thread, and on every other
    // member that comes to it before member 0 has returned from it; returns
    // when all of those have returned. The job outlives the call.
    template <class F>
    void run(F&& job)
    {
        runjob(&job, [](void* j, int member) { (*static_cast<std::remove_reference_t<F>*>(j))(member); });
    }

private:
    using Call = void (*)(void*, int);
    void runjob(void* job, Call call);
    void member(int index);
    // Waits until ready() holds: watching for a while, then asleep on the
    // condition, which wake() with the same condition rouses.
    template <class Ready>
    void await(Ready ready, std::atomic<int>& sleepers, std::condition_variable& condition);
    void wake(std::atomic<int>& sleepers, std::condition_variable& condition);

    int size_;
    // The job's round, whether it is closed to members that have not come
    // to it yet, and how many members are on it: round << 32 | closed | on.
    alignas(64) std::atomic<std::uint64_t> state_{0};
    void* job_ = nullptr;
    Call call_ = nullptr;
    std::atomic<bool> ending_{false};
    // The members asleep until the next job, and the caller asleep until
    // the members on a job have finished it.
    alignas(64) std::atomic<int> membersasleep_{0};
    std::atomic<int> callerasleep_{0};
    std::mutex mutex_;
    std::condition_variable nextjob_;
    std::condition_variable jobdone_;
    std::vector<std::thread> threads_;
};

// The cores this process may run on.
int corecount();

}  // namespace tess

#endif
