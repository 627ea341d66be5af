// A slot of a plain table that several threads claim at once, read and
// exchanged atomically in place, as std::atomic_ref does: the tables stay
// plain integers that one thread alone fills and reads without any cost,
// and a standard library without atomic_ref builds the solver as well.
#ifndef TESS_SOLVER_SLOTREF_HPP
#define TESS_SOLVER_SLOTREF_HPP

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace tess {

template <class T>
class SlotRef {
    static_assert(std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t>);

public:
    explicit SlotRef(T& slot) : slot_(&slot) {}

    T load(std::memory_order order) const { return __atomic_load_n(slot_, builtinorder(order)); }

    // As atomic_ref's: on failure, expected gets the value found, read with
    // the order's acquiring part.
    bool compare_exchange_weak(T& expected, T desired, std::memory_order order)
    {
        return __atomic_compare_exchange_n(slot_, &expected, desired, true, builtinorder(order),
                                           builtinorder(failureorder(order)));
    }
    bool compare_exchange_strong(T& expected, T desired, std::memory_order order)
    {
        return __atomic_compare_exchange_n(slot_, &expected, desired, false, builtinorder(order),
                                           builtinorder(failureorder(order)));
    }

    // The value before the change, as atomic_ref's.
    T fetch_add(T v, std::memory_order order) { return __atomic_fetch_add(slot_, v, builtinorder(order)); }
    T fetch_sub(T v, std::memory_order order) { return __atomic_fetch_sub(slot_, v, builtinorder(order)); }

private:
    static constexpr int builtinorder(std::memory_order order)
    {
        switch (order) {
            case std::memory_order_relaxed: return __ATOMIC_RELAXED;
            case std::memory_order_consume: return __ATOMIC_CONSUME;
            case std::memory_order_acquire: return __ATOMIC_ACQUIRE;
            case std::memory_order_release: return __ATOMIC_RELEASE;
            case std::memory_order_acq_rel: return __ATOMIC_ACQ_REL;
            case std::memory_order_seq_cst: return __ATOMIC_SEQ_CST;
        }
        return __ATOMIC_SEQ_CST;
    }
    static constexpr std::memory_order failureorder(std::memory_order order)
    {
        if (order == std::memory_order_acq_rel) return std::memory_order_acquire;
        if (order == std::memory_order_release) return std::memory_order_relaxed;
        return order;
    }

    T* slot_;
};

}  // namespace tess

#endif
