// Counts in 32-bit limbs: schoolbook addition and multiplication, and the
// decimal digits by repeated division by 10^9.
#include "tessgraph/bigcount.hpp"

#include <algorithm>

namespace tess {

namespace {

void trim(BigCount& n)
{
    while (!n.limbs.empty() && n.limbs.back() == 0) n.limbs.pop_back();
}

}  // namespace

void addcount(BigCount& a, const BigCount& b)
{
    if (a.limbs.size() < b.limbs.size()) a.limbs.resize(b.limbs.size(), 0);
    std::uint64_t carry = 0;
    for (std::size_t k = 0; k < a.limbs.size(); ++k) {
        const std::uint64_t sum = carry + a.limbs[k] + (k < b.limbs.size() ? b.limbs[k] : 0);
        a.limbs[k] = static_cast<std::uint32_t>(sum);
        carry = sum >> 32;
    }
    if (carry != 0) a.limbs.push_back(static_cast<std::uint32_t>(carry));
}

BigCount multiplied(const BigCount& a, const BigCount& b)
{
    BigCount p;
    if (a.zero() || b.zero()) return p;
    p.limbs.assign(a.limbs.size() + b.limbs.size(), 0);
    for (std::size_t i = 0; i < a.limbs.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.limbs.size(); ++j) {
            const std::uint64_t v = std::uint64_t{a.limbs[i]} * b.limbs[j] + p.limbs[i + j] + carry;
            p.limbs[i + j] = static_cast<std::uint32_t>(v);
            carry = v >> 32;
        }
        p.limbs[i + b.limbs.size()] = static_cast<std::uint32_t>(carry);
    }
    trim(p);
    return p;
}

std::string decimal(const BigCount& n)
{
    std::vector<std::uint32_t> rest = n.limbs;
    std::string digits;
    while (!rest.empty()) {
        std::uint64_t remainder = 0;
        for (std::size_t k = rest.size(); k-- > 0;) {
            const std::uint64_t v = (remainder << 32) | rest[k];
            rest[k] = static_cast<std::uint32_t>(v / 1000000000u);
            remainder = v % 1000000000u;
        }
        while (!rest.empty() && rest.back() == 0) rest.pop_back();
        for (int d = 0; d < 9 && (!rest.empty() || remainder != 0); ++d, remainder /= 10)
            digits += static_cast<char>('0' + remainder % 10);
    }
    if (digits.empty()) digits = "0";
    std::reverse(digits.begin(), digits.end());
    return digits;
}

}  // namespace tess
