// The pages the search's tables live in: a block made longer or shorter
// keeps what it held and is zero beyond it, whether its pages can be moved
// or must be copied, and a table larger than a quarter of a 32-bit address
// space is given where the memory is there (WebAssembly's grows to 4 GiB).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "solver/pages.hpp"

namespace tess::testing {
namespace {

// A byte that no zero-filled page holds by chance.
std::uint8_t mark(std::size_t i) { return static_cast<std::uint8_t>(i * 7) | 1; }

TEST(PageBlock, ResizedKeepsWhatItHeldAndIsZeroBeyond)
{
    const std::size_t page = pagebytes(1);
    struct Case {
        const char* what;
        std::size_t from, to;
    };
    for (const Case& c :
         {Case{"within its page", page / 4, page / 2}, Case{"onto more pages", page / 2, 3 * page + 5},
          Case{"from whole pages onto more", 2 * page, 5 * page}, Case{"onto fewer pages", 3 * page + 5, page + 1}}) {
        SCOPED_TRACE(c.what);
        PageBlock block = newpageblock(c.from);
        for (std::size_t i = 0; i < c.from; ++i) block[i] = mark(i);
        resizepageblock(block, c.to);
        ASSERT_NE(block.get(), nullptr);
        const std::size_t kept = std::min(c.from, c.to);
        std::size_t changed = 0;
        for (std::size_t i = 0; i < kept; ++i) changed += block[i] != mark(i);
        EXPECT_EQ(changed, 0u) << "bytes of the " << kept << " kept";
        std::size_t nonzero = 0;
        for (std::size_t i = kept; i < c.to; ++i) nonzero += block[i] != 0;
        EXPECT_EQ(nonzero, 0u) << "bytes of the " << c.to - kept << " added";
    }
}

TEST(Pages, MoreThanAQuarterOfA32BitAddressSpaceIsGiven)
{
    const std::size_t bytes = (std::size_t{1} << 30) + pagebytes(1);
    PageBlock block = newpageblock(bytes);
    ASSERT_NE(block.get(), nullptr);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[bytes - 1], 0);
    block[bytes - 1] = 1;
    EXPECT_EQ(block[bytes - 1], 1);
}

}  // namespace
}  // namespace tess::testing
