// The name of a parameterised case, from its description: the words run
// together, each starting with a capital, everything but letters and digits
// left out: "a bound of nought" is ABoundOfNought.
#ifndef TESS_TESTS_SUPPORT_CASENAME_HPP
#define TESS_TESTS_SUPPORT_CASENAME_HPP

#include <string>
#include <string_view>

namespace tess::testing {

inline std::string casename(std::string_view what)
{
    std::string name;
    bool upper = true;
    for (char c : what) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            name += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

}  // namespace tess::testing

#endif
