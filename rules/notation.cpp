// The square and move notation.
#include "rules/notation.hpp"

#include <cstdint>
#include <cstdio>

namespace tess {

char columnletter(int i)
{
    std::int64_t c = std::int64_t{i} + 65;
    if (c > 90)
        c += 6;
    return static_cast<char>(c);
}

std::string movenotation(int fromx, int fromy, int tox, int toy)
{
    char text[32];
    int n = std::snprintf(text, sizeof text, "(%c%d)-(%c%d)", columnletter(fromx), fromy + 1, columnletter(tox),
                          toy + 1);
    return {text, n > 0 ? static_cast<std::size_t>(n) : 0};
}

}  // namespace tess
