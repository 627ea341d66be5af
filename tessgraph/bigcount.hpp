// A count without a bound, for the shortest solutions: their number passes
// any fixed width on a roomy level, and the count through a position is the
// product of the ways that lead to it and the ways on from it.
#ifndef TESS_TESSGRAPH_BIGCOUNT_HPP
#define TESS_TESSGRAPH_BIGCOUNT_HPP

#include <cstdint>
#include <string>
#include <vector>

namespace tess {

struct BigCount {
    std::vector<std::uint32_t> limbs;  // the lowest first; none for 0

    static BigCount of(std::uint32_t n) { return n == 0 ? BigCount{} : BigCount{{n}}; }
    bool zero() const { return limbs.empty(); }
};

void addcount(BigCount& a, const BigCount& b);
BigCount multiplied(const BigCount& a, const BigCount& b);

// In decimal digits.
std::string decimal(const BigCount& n);

}  // namespace tess

#endif
