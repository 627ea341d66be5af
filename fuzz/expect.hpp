// What a fuzz target checks beyond the sanitizers: a property that must hold
// for every input. A failure aborts, which libFuzzer and the replay both
// report as a crash of that input.
#ifndef TESS_FUZZ_EXPECT_HPP
#define TESS_FUZZ_EXPECT_HPP

#include <cstdio>
#include <cstdlib>

namespace tess::fuzz {

inline void expect(bool holds, const char* what)
{
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace tess::fuzz

#endif
