// The progress line of tessolve on a terminal: its figures, cut to the
// terminal's width, and cleared before the result; nothing of it where
// standard error is not a terminal.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tessolve/progress.hpp"
#include "tests/support/leveltext.hpp"
#include "tests/support/process.hpp"
#include "tests/tessolve/tessolveharness.hpp"

namespace tess::testing {
namespace {

std::string roomlevel()
{
    std::ifstream in(TESS_BENCH_LEVELS_DIR "/room30.TXT", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TessolveProgress, TheLineShowsEveryFigureWhereItFits)
{
    const ProgressFigures f{1234567, 12, 0.5, (std::size_t{20} << 20) + (std::size_t{3} << 19), 21604922};
    const std::string whole = "positions 1234567  depth 12  2469134 positions/s  memory 21.5 MiB  17.5 bytes/position";
    struct Case {
        std::size_t columns;
        std::string line;
    };
    const Case cases[] = {
        {200, whole},
        {whole.size() + 1, whole},
        // One column short: the last figure is left out whole.
        {whole.size(), "positions 1234567  depth 12  2469134 positions/s  memory 21.5 MiB"},
        {40, "positions 1234567  depth 12"},
        {28, "positions 1234567  depth 12"},
        {27, "positions 1234567"},
        // Too narrow for the first figure: it is cut.
        {10, "positions"},
        {1, ""},
        {0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns");
        EXPECT_EQ(progresstext(f, c.columns), c.line);
    }
}

TEST(TessolveProgress, TheDiskIsShownAfterTheMemoryWhereTheSearchMayGoThere)
{
    ProgressFigures f{1234567, 12, 0.5, (std::size_t{20} << 20) + (std::size_t{3} << 19), 21604922};
    EXPECT_EQ(progresstext(f, 200).find("disk"), std::string::npos);
    f.showdisk = true;
    EXPECT_EQ(progresstext(f, 200),
              "positions 1234567  depth 12  2469134 positions/s  memory 21.5 MiB  disk 0 KiB  17.5 bytes/position");
    f.disk = (std::uint64_t{3} << 30) + (std::uint64_t{1} << 29);
    EXPECT_EQ(progresstext(f, 200),
              "positions 1234567  depth 12  2469134 positions/s  memory 21.5 MiB  disk 3.50 GiB  17.5 bytes/position");
    // Where the line is short, the disk goes before the memory does.
    EXPECT_EQ(progresstext(f, 70), "positions 1234567  depth 12  2469134 positions/s  memory 21.5 MiB");
}

TEST(TessolveProgress, MemoryIsShownInAUnitThatKeepsItShort)
{
    struct Case {
        std::size_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {2048, "memory 2 KiB"},
        {std::size_t{300} << 10, "memory 300 KiB"},
        {std::size_t{5} << 20, "memory 5.0 MiB"},
        {(std::size_t{3} << 30) + (std::size_t{1} << 29), "memory 3.50 GiB"},
    };
    for (const Case& c : cases) {
        const std::string line = progresstext({10, 1, 1.0, c.bytes, 170}, 200);
        EXPECT_NE(line.find(std::string(c.text) + "  17.0 bytes/position"), std::string::npos) << line;
    }
    // Before the first position there is no cost of one.
    EXPECT_EQ(progresstext({0, 0, 0.0, 4096, 0}, 200), "positions 0  depth 0  0 positions/s  memory 4 KiB");
}

// Each progress line of a terminal's output: the text between a carriage
// return and the erasing that ends it.
std::vector<std::string> progresslines(const std::string& output)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; (at = output.find("\x1b[K", at)) != std::string::npos; at += 3) {
        const std::size_t begin = output.rfind('\r', at);
        lines.push_back(begin == std::string::npos ? output.substr(0, at) : output.substr(begin + 1, at - begin - 1));
    }
    return lines;
}

TEST(TessolveProgress, TheLineIsShownAtMostEveryQuarterSecond)
{
    struct Reading {
        double seconds;
        bool shown;
    };
    // None before the first quarter second: a search that ends at once
    // shows no line.
    const Reading readings[] = {
        {0.0, false}, {0.1, false}, {0.24, false}, {0.25, true}, {0.3, false},  {0.49, false},
        {0.5, true},  {2.0, true},  {2.2, false},  {2.25, true}, {2.25, false},
    };
    ProgressPace pace;
    for (const Reading& r : readings) {
        SCOPED_TRACE(std::to_string(r.seconds) + " s");
        EXPECT_EQ(progressdue(pace, r.seconds), r.shown);
    }
    EXPECT_TRUE(pace.shown);
    EXPECT_FALSE(ProgressPace{}.shown);
}

TEST(TessolveProgress, AStepClockGoesOnByItsStepAtEachReading)
{
    ProgressClock stepped{.step = 0.25};
    for (const double want : {0.25, 0.5, 0.75, 1.0}) EXPECT_EQ(progressseconds(stepped), want);
    // The steady clock never goes back.
    ProgressClock steady;
    const double first = progressseconds(steady);
    EXPECT_GE(first, 0.0);
    EXPECT_GE(progressseconds(steady), first);
}

// On a terminal a whole run shows its figures. The clock steps a quarter
// second at each reading, so that every figure the search reports is shown
// however fast the machine runs.
TEST(TessolveProgress, OnATerminalTheLineFitsItsWidthAndIsClearedAtTheEnd)
{
    TempDir dir;
    dir.write("room30.TXT", roomlevel());
    const std::vector<std::string> args{"--dry-run", "--threads", "1", "--max-positions", "20000", "room30"};
    struct Case {
        unsigned short columns;
        const char* lastfigure;  // the last figure a line of that width shows
    };
    for (const Case c : {Case{120, "bytes/position"}, Case{36, "depth "}}) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns");
        TerminalRun run(c.columns, 24);
        if (!run.opened()) GTEST_SKIP() << "no pseudo-terminal";
        std::vector<std::string> argv{TESSOLVE_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        run.start(argv, {.cwd = dir.path(), .setenv = {"TESS_TEST_CLOCKSTEP=0.25"}, .errorterminal = true});
        EXPECT_EQ(run.finish(), 2) << run.output;
        const std::vector<std::string> lines = progresslines(run.output);
        // At least one line, then the clearing, then the result.
        ASSERT_GE(lines.size(), 2u) << run.output;
        EXPECT_EQ(lines.back(), "");
        EXPECT_EQ(run.output.substr(run.output.rfind("\x1b[K") + 3, 23), "Position limit reached:");
        long long before = 0;
        for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
            EXPECT_LT(lines[k].size(), c.columns) << lines[k];
            ASSERT_EQ(lines[k].rfind("positions ", 0), 0u) << lines[k];
            EXPECT_NE(lines[k].find(c.lastfigure), std::string::npos) << lines[k];
            // Each line shows the figures as they are then: the count of
            // positions never goes back.
            const long long positions = std::stoll(lines[k].substr(10));
            EXPECT_GE(positions, before) << lines[k];
            before = positions;
        }
        EXPECT_EQ(before, 20000) << "the last line shows the search's last figures";
    }

    // Where standard error is not a terminal, nothing of it is written,
    // with the same clock.
    std::vector<std::string> argv{TESSOLVE_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    RunResult r = runprogram(argv, {.cwd = dir.path(), .setenv = {"TESS_TEST_CLOCKSTEP=0.25"}});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace tess::testing
