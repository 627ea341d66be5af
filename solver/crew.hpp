// A fixed crew of threads that run one job at a time: the calling thread
// hands out a job, works on it as crew member 0 and returns when every
// member has finished it. The members are made once, when the crew is,
// and wait between jobs; a job shares its work out itself (for example by
// an atomic counter over chunks).
#ifndef SOLVER_CREW_HPP
#define SOLVER_CREW_HPP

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

    // Runs job(member) on every member at once, member 0 on the calling
    // thread, and returns when all have returned. The job outlives the call.
    template <class F>
    void run(F&& job)
    {
        runjob(&job, [](void* j, int member) { (*static_cast<std::remove_reference_t<F>*>(j))(member); });
    }

private:
    using Call = void (*)(void*, int);
    void runjob(void* job, Call call);
    void member(int index);

    int size_;
    std::mutex mutex_;
    std::condition_variable start_;
    std::condition_variable finished_;
    std::uint64_t round_ = 0;  // bumped for each job
    int working_ = 0;          // members other than 0 still on the job
    bool ending_ = false;
    void* job_ = nullptr;
    Call call_ = nullptr;
    std::vector<std::thread> threads_;
};

// The cores this process may run on.
int corecount();

}  // namespace tess

#endif
