// tessex: explores a level (not complete yet).
#include <cstdio>

int main()
{
    std::puts("tessex is not complete yet.");
    return 1;
}
