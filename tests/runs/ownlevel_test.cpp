// An answer file belongs to its level: one whose position 0 is not the
// level's start (the level was edited, or the file's start lost its "@"), or
// whose parents loop, is refused alike by all four programs, and left as it
// is. The solver that writes nothing says so and searches from the level.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

// The bundled level with three pieces and gates: 11 x 5 cells, so records of
// 2 x (55 + 63) = 236 bytes; its "@" is cell (1, 1).
constexpr std::size_t recbytes = 236;
constexpr std::size_t playercell = 8192 + 126 + 2 * (1 * 11 + 1);
constexpr std::size_t parentat(std::size_t n) { return 8192 + n * recbytes + 2; }

void putword(std::string& bytes, std::size_t at, int value)
{
    bytes.at(at) = static_cast<char>(value & 0xFF);
    bytes.at(at + 1) = static_cast<char>(value >> 8);
}

// Standard output without the line of the time taken.
std::string untimed(std::string out)
{
    std::size_t at = out.find("Time: ");
    if (at != std::string::npos) out.erase(at, out.find('\n', at) + 1 - at);
    return out;
}

RunResult run(const TempDir& dir, const char* program, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return runprogram(argv, {.cwd = dir.path()});
}

struct ForeignCase {
    const char* what;
    // Turns the level text and the solver's answer file into the pair tested.
    std::function<void(std::string& level, std::string& answers)> change;
};

void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.what; }

class NotItsLevel : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(NotItsLevel, EveryProgramRefusesTheFile)
{
    const std::string original = bundledlevel("05gates");
    ASSERT_FALSE(original.empty());
    TempDir dir;
    dir.write("L.TXT", original);
    ASSERT_EQ(run(dir, TESSOLVE_PATH, {"L"}).status, 0);
    std::string level = original;
    std::string answers = dir.read("L.AWR");
    ASSERT_GT(answers.size(), parentat(2) + 2);
    GetParam().change(level, answers);
    dir.write("L.TXT", level);
    dir.write("L.AWR", answers);

    // What the solver finds from the level alone, with no answer file.
    TempDir clean;
    clean.write("L.TXT", level);
    const RunResult fresh = run(clean, TESSOLVE_PATH, {"--dry-run", "L"});
    const RunResult freshkeys = run(clean, TESSOLVE_PATH, {"--keys", "L"});
    ASSERT_EQ(fresh.status, 0) << fresh.err;

    // Every program says it in the same words; the explorer's own text
    // stays on its screen.
    const std::string damaged = ": L.AWR: damaged answer file";
    RunResult explorer = runtessex(dir, Escape, {"L"});
    EXPECT_EQ(explorer.status, 1);
    EXPECT_EQ(explorer.out, "Tessik Vantorel v1.0\n\n" + bailouttext("Damaged answer file"));
    EXPECT_EQ(explorer.err, "tessex" + damaged + "\n");

    RunResult solver = run(dir, TESSOLVE_PATH, {"L"});
    EXPECT_EQ(solver.status, 2);
    EXPECT_EQ(solver.err, "tessolve" + damaged + "\n");
    const std::string warning = "tessolve" + damaged + "; searching from the level without it\n";
    RunResult dry = run(dir, TESSOLVE_PATH, {"--dry-run", "L"});
    EXPECT_EQ(dry.status, 0);
    EXPECT_EQ(dry.err, warning);
    EXPECT_EQ(untimed(dry.out), untimed(fresh.out));
    RunResult keys = run(dir, TESSOLVE_PATH, {"--keys", "L"});
    EXPECT_EQ(keys.status, 0);
    EXPECT_EQ(keys.out, freshkeys.out);
    EXPECT_EQ(keys.err.substr(0, warning.size()), warning);

    RunResult graph = run(dir, TESSGRAPH_PATH, {"L"});
    EXPECT_EQ(graph.status, 1);
    EXPECT_EQ(graph.out, "");
    EXPECT_EQ(graph.err, "tessgraph" + damaged + "\n");

    for (std::vector<std::string> args : {std::vector<std::string>{"--won", "--png", "won.png", "L"},
                                          {"--won", "--gif", "won.gif", "L"},
                                          {"--position", "0", "--png", "zero.png", "L"}}) {
        SCOPED_TRACE("tessview " + args[0] + " " + args[2]);
        RunResult viewer = run(dir, TESSVIEW_PATH, args);
        EXPECT_EQ(viewer.status, 1);
        EXPECT_EQ(viewer.out, "");
        EXPECT_EQ(viewer.err, "tessview" + damaged + "\n");
    }

    // Nobody wrote anything.
    EXPECT_EQ(dir.read("L.AWR"), answers);
    EXPECT_EQ(listdir(dir.path()), (std::vector<std::string>{"L.AWR", "L.TXT"}));
}

const ForeignCase foreigncases[] = {
    {"the level's @ moved, the size the same",
     [](std::string& level, std::string&) {
         std::size_t at = level.find("#@  #");
         ASSERT_NE(at, std::string::npos);
         level.replace(at, 5, "# @ #");
     }},
    {"position 0 without its @",
     [](std::string&, std::string& answers) {
         ASSERT_EQ(answers.at(playercell), '@');
         putword(answers, playercell, 0x20);
     }},
    // Positions 1 and 2 each the other's parent.
    {"parents in a loop",
     [](std::string&, std::string& answers) {
         putword(answers, parentat(1), 2);
         putword(answers, parentat(2), 1);
     }},
    {"a position its own parent", [](std::string&, std::string& answers) { putword(answers, parentat(2), 2); }},
};

INSTANTIATE_TEST_SUITE_P(Runs, NotItsLevel, ::testing::ValuesIn(foreigncases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace tess::testing
