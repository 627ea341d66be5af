// Every bundled level loads, draws and is played to a win by a scripted run
// of its known solution; the won position's move count is the solution's
// length. Saved with LF line ends alone, it plays the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

// Keys spelled by name: U, D, L, R (with a repeat count, as R3), E for
// Enter, X for Escape.
std::string spelledkeys(const std::string& spelled)
{
    std::istringstream in(spelled);
    std::string word;
    std::string keys;
    while (in >> word) {
        int count = word.size() > 1 ? std::stoi(word.substr(1)) : 1;
        for (int i = 0; i < count; ++i) switch (word[0]) {
                case 'U': keys += Up; break;
                case 'D': keys += Down; break;
                case 'L': keys += Left; break;
                case 'R': keys += Right; break;
                case 'E': keys += Enter; break;
                case 'X': keys += Escape; break;
                default: ADD_FAILURE() << "unknown key " << word;
            }
    }
    return keys;
}

// One bundled level with a scripted solution. Both tests below run once for each of these.
struct LevelRun {
    const char* name;
    // Moves of pieces, not keystrokes: steps made while a piece is held belong to one move. It
    // can't be had by counting E either, since 01first has one E for one move and 05gates has five
    // for three.
    int moves;
    const char* keys;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LevelRun. It makes a failure name the level instead of dumping the whole parameter.
void PrintTo(const LevelRun& c, std::ostream* os) { *os << c.name; }

class BundledLevel : public ::testing::TestWithParam<LevelRun> {};

TEST_P(BundledLevel, PlaysToAWin)
{
    const LevelRun& c = GetParam();
    std::string text = bundledlevel(c.name);
    ASSERT_FALSE(text.empty()) << c.name;
    // The level's own size, as the explorer measures it: the rows ended by CR
    // before the first "!".
    int width = 0, height = 0, n = 0;
    // If there is no "!", find gives npos and substr takes the whole text. For "###\r\n#A#\r\n!"
    // the loop ends with height 2 and width 3.
    for (char ch : text.substr(0, text.find('!'))) {
        // Only a CR closes a row, so characters after the last CR count towards neither width nor
        // height. A text with LF alone would measure 0 by 0, which is why the size is taken from
        // the text as bundled.
        if (ch == '\r') {
            ++height;
            width = std::max(width, n);
            n = 0;
        } else if (ch != '\n') {
            ++n;
        }
    }
    ASSERT_LE(width, 22);
    ASSERT_LE(height, 22);

    TempDir dir;
    dir.write(std::string(c.name) + ".TXT", text);
    // The name and its line feed answer the prompt for a level; the rest of the input is the
    // solution.
    auto r = runtessex(dir, std::string(c.name) + "\n" + spelledkeys(c.keys));
    ASSERT_EQ(r.status, 0);
    // The answer file is read with the level's measured size, so a wrong width or height above
    // would spoil the checks below.
    AnswerImage image(dir.read(std::string(c.name) + ".AWR"), width, height);
    // Record 0 is the start position, so a run that recorded any move has at least two.
    ASSERT_GT(image.records(), 1);
    // The directory is new, so the session begins without an answer file and the last record is
    // the newest position. A solution must therefore end with its winning move and record nothing
    // after it.
    int last = image.records() - 1;
    EXPECT_EQ(image.won(last), 1);
    EXPECT_EQ(image.moves(last), c.moves);
}

// The same level saved by an editor of Linux, with LF line ends only, is
// the same level: the same screens, the same answer file.
TEST_P(BundledLevel, PlaysAlikeWithLineFeedsAlone)
{
    const LevelRun& c = GetParam();
    std::string text = bundledlevel(c.name);
    ASSERT_FALSE(text.empty()) << c.name;
    std::string name = c.name;
    std::string keys = name + "\n" + spelledkeys(c.keys);
    // Two directories let both runs use the same level name, and so the same input, while each
    // starts without an answer file.
    TempDir crlf;
    TempDir lf;
    crlf.write(name + ".TXT", text);
    lf.write(name + ".TXT", lfonly(text));
    // Guards the comparison itself: if the bundled text already had no CR, both runs would play
    // identical files and the test would show nothing.
    ASSERT_NE(lf.read(name + ".TXT"), text);
    RunResult a = runtessex(crlf, keys);
    RunResult b = runtessex(lf, keys);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.status, 0);
    // Comparing inside EXPECT_TRUE keeps a failure to a short message, where EXPECT_EQ would print
    // both byte strings in full.
    EXPECT_TRUE(a.out == b.out) << "the screens differ";
    EXPECT_TRUE(crlf.read(name + ".AWR") == lf.read(name + ".AWR")) << "the answer files differ";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, BundledLevel,
    ::testing::Values(LevelRun{"01first", 1, "D R E R2 D2 R2 U R X"},
                      LevelRun{"02doorway", 2, "D3 R6 E U2 E L5 E R2 D2 R3 D3 X"},
                      LevelRun{"03makeway", 2, "D R3 E L D E U L E R6 X"},
                      LevelRun{"04room", 4, "D R4 E R E D E R E D L2 E R E U2 L3 E R D4 X"},
                      LevelRun{"05gates", 3, "D R E R2 D E E R2 U R2 E E R2 X"},
                      LevelRun{"06gates2", 4, "D R E R2 D E R4 E L E L3 E R2 U R2 D E E R2 X"},
                      LevelRun{"07exits", 3, "D R4 E L D U R5 E D U L7 E R8 X"},
                      LevelRun{"08crumble", 5, "D R4 E R D3 U L2 E R U E D L3 E R3 D E L3 E U R3 E U2 L2 E D4 X"},
                      LevelRun{"09ankh", 3, "D3 R E R4 U2 L E L D E U L2 E R8 X"},
                      LevelRun{"10sleeper", 5, "D3 R3 E R U2 E D3 L E U E L2 E D R4 U2 R E R U E L6 E D3 R4 U2 R3 U X"},
                      LevelRun{"11barrier", 3, "D3 R E U R2 D R5 E U L2 U L5 E R2 D R3 U R2 X"},
                      LevelRun{"12pluses", 8,
                               "D R4 E L E D R3 E U E D2 L E U L U E D R3 E D L2 D E U L4 E R5 E D L E U L3 U2 R3 E "
                               "D2 L3 D U3 L E D4 X"},
                      LevelRun{"13blobs", 9,
                               "D R4 E R E D3 L2 E L D E U2 R E D L2 E U3 R E R D2 R E L3 E R U2 E D2 R2 E L U L E "
                               "D2 L E R3 U E D2 L2 E U R2 E U2 L2 E D3 X"},
                      LevelRun{"14sliders", 9,
                               "D2 R5 E U E D2 L3 E L E R3 E L E D R E R U2 E D L2 E R2 E L4 E R2 E D2 L2 E U2 R U R "
                               "E D2 L E U2 E U L E D3 R5 X"},
                      LevelRun{"15jam", 13,
                               "D2 R4 E R E D L E U2 E D3 R2 E U E D2 L2 E U2 E D2 L2 E R3 E U3 L2 E D E R E D2 E U4 "
                               "E D2 E U2 R E L2 E D R2 E L2 E D R2 E U2 E D2 R E U2 E D4 L E U2 R2 X"},
                      LevelRun{"16rubble", 14,
                               "D2 R5 E U E D3 L E U R E D L2 E R U E D2 L3 E R3 E U L3 E R D E U3 E D L D E U3 E D "
                               "R D E U2 R E L2 E D2 R3 E U2 L E D2 R2 E L U2 E D2 L2 E R2 E D2 L2 E U E D R2 E L E "
                               "U2 R E R D X"},
                      LevelRun{"17fizz", 13,
                               "D4 R3 E D R E U2 L E D R U2 E D L D E U3 R2 E L D3 E U2 R E D E U2 L2 E R2 E L4 E R2 "
                               "D2 E U L2 E U R2 E D3 L2 E U3 E D3 R2 E L U E D R2 E L D L2 U E D R3 E L3 E U2 R2 E "
                               "D2 R X"},
                      LevelRun{"18box", 31,
                               "D4 R E R2 E R E U L3 E D R E U3 L E D2 E U2 R E L E R3 E L E D2 E L E U2 R3 E L D2 E "
                               "U2 L E R E L3 E R E D2 L E U2 E D2 R E L E D R E L E U R3 E L D L2 E R D3 E U3 R2 E "
                               "L3 E U3 R3 E D2 L D2 E U4 L E R D2 E U R2 E U L3 E D2 R E U R E D2 L3 E R3 E D L E "
                               "U3 E D5 L E U3 L E U2 R2 E D3 L E U4 E R D4 E U2 L2 E R U2 R2 E D3 L3 E U R U2 E D "
                               "R2 E L2 D L E D2 R2 E U3 R2 E D3 L3 E R U3 R E D L3 E R D3 X"},
                      LevelRun{"19tangle", 35,
                               "D R E D E D2 R3 E R E L2 E R E U L E D E U3 L E R D E U R E L3 E D R4 E U L2 E D R E "
                               "U R E D3 L E U3 E D3 R E L U E D2 L3 E R3 E U L E D L2 U E D R3 E L3 E U3 R2 E D2 E "
                               "U R E D R E U3 L E D3 E U3 R E L D E U L E R2 D E U L4 E R3 E D L3 E U R2 D E U R E "
                               "L3 E D R4 E U L2 E D R E U R E D3 L E U2 E D2 L E R E U2 L E D2 E U3 E D L2 D E U R3 "
                               "E L E U R2 E L D E U L3 E R3 E D L E U L2 E D R3 E L U L E D3 R2 E U2 L E D2 R2 E L "
                               "U2 E D2 L E R2 X"},
                      LevelRun{"20logjam", 40,
                               "D4 R4 E D R E U4 L E D3 E U3 R E L E D R E U E L E D2 R E L2 E U R U E D4 L E U2 R E "
                               "U L2 E R D E D2 L2 E R E U L E D E U3 E D E U2 E D R E D L E U2 E D4 E U E D R E L E "
                               "U2 R2 E D E U2 L E D L E R3 E L U L E D R3 E L2 U E D L2 E R3 E U2 L3 E D E R E U L "
                               "E D R2 E L U E D3 R E U2 L E D2 R2 E L U E D2 R2 E L U E D L3 E R2 E U L2 E D R E U3 "
                               "L E D2 E U2 R E L E D R2 E U L E D2 R2 E L U2 E D R E L D E U2 E D R E U L2 E R E L2 "
                               "E R E D2 L E U2 E D3 R E L U E D R2 E L2 E U R2 E D R X"},
                      LevelRun{"21goo", 43,
                               "D4 R4 E D E U3 E D E R E D E U2 E D E U L3 E R2 E D L E U L E R2 E L E D R2 E U E D2 "
                               "L2 E U E D2 R E L E U R2 E D E U2 L E R E L2 E R E L3 E R E D L E R E U2 L E D2 E U2 "
                               "R E L D E U2 E D E U R2 E L2 E D R4 E U L E D2 R E U2 E D2 L E R E L3 E R E D L E R "
                               "E U L2 E R D E U2 L E D E U R2 E L2 E D R2 E U E D L2 E R2 E D L2 E U E D R E U E D "
                               "R E L2 E U R2 E D E U L E R2 E L3 E R2 E D L2 E U E D2 E U E D R2 E L2 E U R2 E D E "
                               "U2 R E D L E U R2 E L E D2 R E U E D L2 E R X"}),
    [](const auto& info) { return std::string("level") + info.param.name; });

}  // namespace
}  // namespace tess::testing
