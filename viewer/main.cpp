// tessview: draws a level (not complete yet).
#include <cstdio>

int main()
{
    std::puts("tessview is not complete yet.");
    return 1;
}
