// Damaged key input: runs on the bundled levels fed with random bytes (any
// byte, the prefixes, escape sequences cut anywhere). Every run ends as after
// Escape, at an Escape byte or at the end of its input: the graph is saved,
// the status is 0, and the next run starts from the saved file.
#include <gtest/gtest.h>

#include <random>

#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

// Mostly the keys that do something, so the runs get far: pushes, drops,
// jumps and links, with raw bytes and broken sequences among them.
std::string randomkeys(std::mt19937& rng, int count)
{
    const std::string keys[] = {Up,   Down, Left, Right,    Enter,        Enter,   Backspace,
                                Home, F(6), F(7), F(8),     F(9),         F(10),   ShiftF9,
                                "A",  "b",  "C",  "\x1b[A", "\x1b[20;2~", "\x1b[", "\xe0"};
    std::string s;
    for (int i = 0; i < count; ++i) {
        if (rng() % 8 == 0)
            s += static_cast<char>(rng() % 256);
        else
            s += keys[rng() % std::size(keys)];
    }
    return s;
}

TEST(RandomKeys, EveryRunEndsSavedAndTheFileLoadsAgain)
{
    std::mt19937 rng(2027);
    for (const char* name : {"05gates", "09ankh", "12pluses", "13blobs", "14sliders", "21goo"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        dir.write(std::string(name) + ".TXT", bundledlevel(name));
        for (int run = 0; run < 4; ++run) {
            SCOPED_TRACE(run);
            auto r = runtessex(dir, std::string(name) + "\n" + randomkeys(rng, 400));
            ASSERT_EQ(r.status, 0);
            ASSERT_TRUE(dir.exists(std::string(name) + ".AWR"));
        }
    }
}

}  // namespace
}  // namespace tess::testing
