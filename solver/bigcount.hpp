// A count without a bound, for the count of a level's shortest solutions,
// which grows with the product of the choices along them: 32-bit limbs,
// the lowest first, that are only ever added and written in decimal.
#ifndef TESS_SOLVER_BIGCOUNT_HPP
#define TESS_SOLVER_BIGCOUNT_HPP

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tess {

struct BigCount {
    std::vector<std::uint32_t> limbs;  // empty for 0

    void add(const BigCount& o)
    {
        if (limbs.size() < o.limbs.size()) limbs.resize(o.limbs.size(), 0);
        std::uint64_t carry = 0;
        for (std::size_t k = 0; k < limbs.size(); ++k) {
            const std::uint64_t sum = carry + limbs[k] + (k < o.limbs.size() ? o.limbs[k] : 0);
            limbs[k] = static_cast<std::uint32_t>(sum);
            carry = sum >> 32;
        }
        if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
    }

    std::string decimal() const
    {
        std::vector<std::uint32_t> n = limbs;
        std::string digits;
        while (!n.empty()) {
            // Divided by 10^9, the remainder's nine digits taken, the
            // highest ones without their leading zeros.
            std::uint64_t rest = 0;
            for (std::size_t k = n.size(); k-- > 0;) {
                const std::uint64_t v = (rest << 32) | n[k];
                n[k] = static_cast<std::uint32_t>(v / 1000000000u);
                rest = v % 1000000000u;
            }
            while (!n.empty() && n.back() == 0) n.pop_back();
            for (int d = 0; d < 9 && (!n.empty() || rest != 0); ++d, rest /= 10)
                digits += static_cast<char>('0' + rest % 10);
        }
        if (digits.empty()) digits = "0";
        std::reverse(digits.begin(), digits.end());
        return digits;
    }
};

}  // namespace tess

#endif
