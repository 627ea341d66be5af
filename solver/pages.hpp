// Memory taken from the system in whole pages and given back to it as soon
// as it is freed. The search's large tables live here: freed through the
// general allocator, the room of a table packed again, or of a batch's
// moves, would stay in the free lists of whichever thread's arena had made
// it, resident, and be counted by no bound.
//
// Under the sanitizers the pages come from the general allocator, so that
// every access is still checked; so do they in WebAssembly, whose one heap
// never gives memory back to the system anyway.
//
// A PageVector's small room comes from the general allocator too: a list
// that grows from nothing would otherwise map and unmap a run at every
// doubling, and every unmapping stops each thread of the process while the
// system forgets the old pages, which a crew of threads whose lists grow
// at once pays for many times over. What a thread's arena keeps of such
// small runs is a little of its own room.
#ifndef TESS_SOLVER_PAGES_HPP
#define TESS_SOLVER_PAGES_HPP

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace tess {

// Bytes rounded up to whole pages.
std::size_t pagebytes(std::size_t bytes);

// At least `bytes` bytes, zero filled; throws std::bad_alloc where the
// system has none. 0 bytes give a null pointer.
void* mappages(std::size_t bytes);
void unmappages(void* p, std::size_t bytes);

// Runs below this many bytes come from the general allocator, which maps
// no run of its own below it either (see the search's givebacklargeblocks).
constexpr std::size_t smallroom = std::size_t{128} << 10;

// At least `bytes` bytes, zero filled, of their own pages where they are
// not small; given back with the same count.
void* takeroom(std::size_t bytes);
void giveroom(void* p, std::size_t bytes);

template <class T>
struct PageAllocator {
    using value_type = T;
    PageAllocator() = default;
    template <class U>
    PageAllocator(const PageAllocator<U>&)  // NOLINT: converting, as allocators are
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(takeroom(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { giveroom(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PageAllocator<U>&) const
    {
        return true;
    }
};

template <class T>
using PageVector = std::vector<T, PageAllocator<T>>;

// Bytes a PageVector's room takes.
template <class T>
std::size_t roombytes(const PageVector<T>& v)
{
    return v.capacity() == 0 ? 0 : pagebytes(v.capacity() * sizeof(T));
}

struct PageFree {
    std::size_t bytes = 0;
    void operator()(std::uint8_t* p) const { unmappages(p, bytes); }
};

// A run of bytes of its own pages.
using PageBlock = std::unique_ptr<std::uint8_t[], PageFree>;

inline PageBlock newpageblock(std::size_t bytes)
{
    return PageBlock(static_cast<std::uint8_t*>(mappages(bytes)), PageFree{bytes});
}

// The block made `bytes` long, what it holds kept: its pages are moved to
// the new length, not copied, so that those already touched stay as they are.
void resizepageblock(PageBlock& block, std::size_t bytes);

}  // namespace tess

#endif
