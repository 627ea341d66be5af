// The square and move notation.
#include "rules/notation.hpp"

#include <cstdint>
#include <cstdio>

namespace tess {

char columnletter(int i)
{
    std::int64_t c = std::int64_t{i} + 65;
    if (c > 90) c += 6;
    return static_cast<char>(c);
}

// The row is widened before 1 is added, so even the largest int cannot overflow.
std::string squarename(int x, int y) { return columnletter(x) + std::to_string(std::int64_t{y} + 1); }

std::string movenotation(int fromx, int fromy, int tox, int toy)
{
    return "(" + squarename(fromx, fromy) + ")-(" + squarename(tox, toy) + ")";
}

}  // namespace tess
