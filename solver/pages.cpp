// Pages straight from the system: an anonymous private mapping for each
// run, unmapped when it is freed.
#include "solver/pages.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tess {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool checked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool checked = true;
#else
constexpr bool checked = false;
#endif
#else
constexpr bool checked = false;
#endif

// WebAssembly's memory is one heap that grows and never shrinks, and its mmap
// is the allocator's memalign to a 64 KiB page, which would lose most of a
// page beside each table block. There the pages come from the allocator,
// which takes back what is freed for the next block.
#if defined(__EMSCRIPTEN__)
constexpr bool oneheap = true;
#else
constexpr bool oneheap = false;
#endif
constexpr bool fromallocator = checked || oneheap;

// More than the address space can hold: a quarter of it on 64 bits, where
// the system refuses far below; on 32 bits (WebAssembly, whose memory may
// grow to the whole of it) all but its last 64 KiB, so that rounding up to
// whole pages cannot overflow.
constexpr std::size_t mostbytes = sizeof(std::size_t) >= 8 ? std::numeric_limits<std::size_t>::max() / 4
                                                           : std::numeric_limits<std::size_t>::max() - (1u << 16);

std::size_t pagesize()
{
    static const std::size_t size = [] {
        const long s = ::sysconf(_SC_PAGESIZE);
        return s > 0 ? static_cast<std::size_t>(s) : std::size_t{4096};
    }();
    return size;
}

// The pages are made when they are mapped, by the thread that maps them,
// rather than at the first touch of each: the threads of a crew that write
// a new table at once would otherwise take turns at the lock of the page
// table that their pages share, fault after fault. Whatever is mapped is
// written soon, and counted whole by the bounds anyway.
#if defined(MAP_POPULATE)
constexpr int populated = MAP_POPULATE;
#else
constexpr int populated = 0;
#endif

void populate(void* p, std::size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    // Older systems refuse the advice; the pages then come at first touch.
    (void)::madvise(p, bytes, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

}  // namespace

std::size_t pagebytes(std::size_t bytes)
{
    const std::size_t page = pagesize();
    return (bytes + page - 1) / page * page;
}

void* mappages(std::size_t bytes)
{
    if (bytes == 0) return nullptr;
    if (bytes > mostbytes) throw std::bad_alloc();
    if constexpr (fromallocator) {
        void* p = std::calloc(bytes, 1);
        if (p == nullptr) throw std::bad_alloc();
        return p;
    }
    void* p = ::mmap(nullptr, pagebytes(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populated, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
}

void unmappages(void* p, std::size_t bytes)
{
    if (p == nullptr) return;
    if constexpr (fromallocator) {
        std::free(p);
        return;
    }
    ::munmap(p, pagebytes(bytes));
}

void* takeroom(std::size_t bytes)
{
    if (bytes == 0 || bytes >= smallroom) return mappages(bytes);
    void* p = std::calloc(bytes, 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void giveroom(void* p, std::size_t bytes)
{
    if (bytes >= smallroom)
        unmappages(p, bytes);
    else
        std::free(p);
}

void resizepageblock(PageBlock& block, std::size_t bytes)
{
    const std::size_t had = block.get_deleter().bytes;
    if (!block || had == 0 || bytes == 0 || fromallocator) {
        PageBlock grown = newpageblock(bytes);
        if (block) std::memcpy(grown.get(), block.get(), std::min(had, bytes));
        block = std::move(grown);
        return;
    }
    if (pagebytes(had) != pagebytes(bytes)) {
        void* p = ::mremap(block.get(), pagebytes(had), pagebytes(bytes), MREMAP_MAYMOVE);
        if (p == MAP_FAILED) throw std::bad_alloc();
        if (pagebytes(bytes) > pagebytes(had))
            populate(static_cast<std::uint8_t*>(p) + pagebytes(had), pagebytes(bytes) - pagebytes(had));
        (void)block.release();
        block.reset(static_cast<std::uint8_t*>(p));
    }
    block.get_deleter().bytes = bytes;
}

}  // namespace tess
