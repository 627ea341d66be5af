// Whole runs of the built tessolve, with the built tessex as the judge: the
// keys it prints play the solution in the explorer, the answer file it
// writes is the one the explorer writes for the same moves, and the levels
// and answer files the explorer refuses it refuses too.
#include <gtest/gtest.h>

#include <optional>

#include "graph/answers.hpp"
#include "graph/walks.hpp"
#include "rules/movesearch.hpp"
#include "tests/tessolve/tessolveharness.hpp"

namespace tess::testing {
namespace {

// ---- the bundled levels ----

class Bundled : public ::testing::TestWithParam<const char*> {};

TEST_P(Bundled, KeysPlayTheSolutionInTheExplorer)
{
    std::string name = GetParam();
    TempDir dir;
    std::string level = bundledlevel(name);
    ASSERT_FALSE(level.empty());
    dir.write(name + ".TXT", level);

    RunResult solved = runtessolve(dir, {"--keys", name});
    ASSERT_EQ(solved.status, 0) << solved.err;
    int length = solutionlength(solved.err);
    ASSERT_GT(length, 0) << solved.err;
    EXPECT_FALSE(dir.exists(name + ".AWR"));

    RunResult played = runtessex(dir, name + "\n" + solved.out);
    ASSERT_EQ(played.status, 0);
    LoadedAnswers a = readanswers(dir, name);
    ASSERT_EQ(a.load, AnswerLoad::loaded);
    // Every move made a new position; the last one is won, as many moves
    // from the start as the solution has.
    int last = usedslots(*a.store) - 1;
    EXPECT_EQ(last, length);
    EXPECT_EQ(wonflag(*a.store, last), 1);
    EXPECT_EQ(movesof(*a.store, last), length);
}

const char* bundlednames[] = {"01first",   "02doorway", "03makeway", "04room",    "05gates",  "06gates2", "07exits",
                              "08crumble", "09ankh",    "10sleeper", "11barrier", "12pluses", "13blobs",  "14sliders",
                              "15jam",     "16rubble",  "17fizz",    "18box",     "19tangle", "20logjam", "21goo"};
INSTANTIATE_TEST_SUITE_P(Levels, Bundled, ::testing::ValuesIn(bundlednames),
                         [](const auto& info) { return std::string("level") + info.param; });

TEST(BundledLevels, FitTheViewerAndEndTheirLinesWithCrLf)
{
    for (const char* name : bundlednames) {
        SCOPED_TRACE(name);
        std::string text = bundledlevel(name);
        auto b = loadtext(text);
        EXPECT_LE(b->boardwidth, 22);
        EXPECT_LE(b->boardheight, 22);
        for (std::size_t p = 0; p < text.size(); ++p) {
            if (text[p] == '\n') {
                EXPECT_TRUE(p > 0 && text[p - 1] == '\r');
            }
            if (text[p] == '\r') {
                EXPECT_TRUE(p + 1 < text.size() && text[p + 1] == '\n');
            }
        }
    }
}

// ---- the answer file ----

// Levels small enough to write out; each is solved by tessolve in one
// directory and played from its keys in tessex in another.
struct SameFileCase {
    const char* what;
    std::string level;
};

void PrintTo(const SameFileCase& c, std::ostream* os) { *os << c.what; }

class SameFile : public ::testing::TestWithParam<SameFileCase> {};

TEST_P(SameFile, IsTheOneTheExplorerWritesForTheSameMoves)
{
    const SameFileCase& c = GetParam();
    TempDir solver;
    TempDir explorer;
    solver.write("lvl.TXT", c.level);
    explorer.write("lvl.TXT", c.level);

    RunResult written = runtessolve(solver, {"lvl"});
    ASSERT_EQ(written.status, 0) << written.err;
    RunResult keys = runtessolve(explorer, {"--keys", "lvl"});
    ASSERT_EQ(keys.status, 0);
    ASSERT_EQ(runtessex(explorer, "lvl\n" + keys.out).status, 0);

    std::string a = solver.read("lvl.AWR");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, explorer.read("lvl.AWR"));
    // The printed moves are the moves of the keys.
    EXPECT_EQ(solutionlength(written.out), solutionlength(keys.err));
    EXPECT_EQ(written.out.substr(0, written.out.find("Positions")), keys.err.substr(0, keys.err.find("Positions")));
}

// Saved with LF line ends alone, the level is solved alike: the same moves
// and the same answer file.
TEST_P(SameFile, IsWrittenAlikeForLineFeedsAlone)
{
    const SameFileCase& c = GetParam();
    TempDir crlf;
    TempDir lf;
    crlf.write("lvl.TXT", c.level);
    lf.write("lvl.TXT", lfonly(c.level));
    RunResult a = runtessolve(crlf, {"lvl"});
    RunResult b = runtessolve(lf, {"lvl"});
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(b.out.substr(0, b.out.find("Time")), a.out.substr(0, a.out.find("Time")));
    EXPECT_EQ(b.out.substr(b.out.find('\n', b.out.find("Time"))), a.out.substr(a.out.find('\n', a.out.find("Time"))));
    EXPECT_TRUE(lf.read("lvl.AWR") == crlf.read("lvl.AWR")) << "the answer files differ";
}

const SameFileCase samefilecases[] = {
    {"corners", leveltext("#####|#@  #|### #|#.  #|#####")},
    {"an exit", leveltext("#######|#@ A.*#|#######")},
    {"gates", leveltext("########|#@ =   #|#  =  .#|########")},
    {"a marked gate in the text", leveltext("######|#@-.##|#### #|#A   #|######")},
    {"a slider", leveltext("#######|#@ V .#|## V###|## C###|### ###|#######", "4,2")},
    {"the first lesson", bundledlevel("02doorway")},
};
INSTANTIATE_TEST_SUITE_P(Levels, SameFile, ::testing::ValuesIn(samefilecases),
                         [](const auto& info) { return casename(info.param.what); });

TEST(AnswerFile, IsMergedWithWhatTheExplorerStoredBefore)
{
    // A session that moved the A down and then back up, and went back to
    // the start; the solution then joins those positions.
    std::string level = bundledlevel("02doorway");
    std::string session = "02doorway\n" + Down + Down + Down + Right + Right + Right + Right + Right + Right + Enter +
                          Down + Enter + Enter + Up + Enter + Home + Escape;
    TempDir solver;
    TempDir explorer;
    for (const TempDir* d : {&solver, &explorer}) {
        d->write("02doorway.TXT", level);
        ASSERT_EQ(runtessex(*d, session).status, 0);
    }
    std::string before = solver.read("02doorway.AWR");
    ASSERT_EQ(before.size(), 8192u + 2 * 2 * (90 + 63));

    ASSERT_EQ(runtessolve(solver, {"02doorway"}).status, 0);
    RunResult keys = runtessolve(explorer, {"--keys", "02doorway"});
    ASSERT_EQ(runtessex(explorer, "02doorway\n" + keys.out).status, 0);
    EXPECT_EQ(solver.read("02doorway.AWR"), explorer.read("02doorway.AWR"));
    EXPECT_GT(solver.read("02doorway.AWR").size(), before.size());
}

TEST(AnswerFile, ShowsTheSolutionInTheExplorer)
{
    TempDir dir;
    dir.write("02doorway.TXT", bundledlevel("02doorway"));
    RunResult r = runtessolve(dir, {"02doorway"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find("Positions")), "Solution: 2 moves\n(G4)-(G2)\n(B2)-(G7)\n");
    EXPECT_NE(r.out.find("Saved 02doorway.AWR."), std::string::npos);

    // At position 0 the panel gives the first move and the solution's length
    // beside it; F9 goes to the won position.
    RunResult start = runtessex(dir, "02doorway\n" + Escape);
    EXPECT_NE(start.out.find("(G4)-(G2) 2"), std::string::npos);
    RunResult won = runtessex(dir, "02doorway\n" + F(9) + Escape);
    EXPECT_NE(won.out.find("YOU HAVE WON!"), std::string::npos);
}

TEST(AnswerFile, DamagedIsRefusedAndLeftAsItWas)
{
    for (std::vector<std::string> args : {std::vector<std::string>{"lvl"}, {"--all", "lvl"}}) {
        TempDir dir;
        dir.write("lvl.TXT", leveltext("#####|#@ .#|#####"));
        std::string damaged(8192 + 100, '\0');
        damaged[0] = static_cast<char>(0x80);
        dir.write("lvl.AWR", damaged);
        RunResult r = runtessolve(dir, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "tessolve: lvl.AWR: damaged answer file\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.read("lvl.AWR"), damaged);
    }
}

// Runs that write nothing say that the file is damaged and solve the level
// from its text, as a fresh session would start it.
TEST(AnswerFile, DamagedIsPassedOverWhenNothingIsWritten)
{
    const std::string level = leveltext("#####|#@ .#|#####");
    TempDir fresh;
    fresh.write("lvl.TXT", level);
    for (const char* option : {"--keys", "--dry-run"}) {
        SCOPED_TRACE(option);
        RunResult clean = runtessolve(fresh, {option, "lvl"});
        TempDir dir;
        dir.write("lvl.TXT", level);
        std::string damaged(8192 + 100, '\0');
        damaged[0] = static_cast<char>(0x80);
        dir.write("lvl.AWR", damaged);
        RunResult r = runtessolve(dir, {option, "lvl"});
        EXPECT_EQ(r.status, 0);
        const std::string warning = "tessolve: lvl.AWR: damaged answer file; searching from the level without it\n";
        EXPECT_EQ(r.err.substr(0, warning.size()), warning);
        // Apart from the warning and the time, the run of a level without answer file.
        std::string rest = r.err.substr(std::min(warning.size(), r.err.size()));
        EXPECT_EQ(rest.substr(0, rest.find("Time")), clean.err.substr(0, clean.err.find("Time")));
        EXPECT_EQ(r.out.substr(0, r.out.find("Time")), clean.out.substr(0, clean.out.find("Time")));
        EXPECT_EQ(solutionlength(r.out + r.err), 1);
        EXPECT_EQ(dir.read("lvl.AWR"), damaged);
    }
}

TEST(AnswerFile, SaysWhichMovesFoundNoRoom)
{
    // Position 0 already has 20 moves to other boards, each "B" moved about
    // its room; the solution's first move (the "A" off over the exit floor)
    // would need a 21st link, and the second starts from a position that
    // is not stored.
    std::string level = leveltext("#######|#@ A.*#|#######|#B    #|#     #|#     #|#     #|#     #|#######");
    TempDir dir;
    dir.write("lvl.TXT", level);
    {
        auto b = loadtext(level);
        auto store = std::make_unique<PosStore>();
        freshstore(*store, *b);
        auto search = std::make_unique<MoveSearch>();
        CellSet b13;
        b13.set(1 * maxside + 3);
        eachmove(
            *search, *b, true,
            [&](const FoundMove& f, const Board& after) {
                // The drop right after the pick-up gives the start again.
                if (findboard(*store, after) < 0)
                    newposition(*store, after, 0, {{f.fromx, f.fromy}, {f.tox, f.toy}}, false);
                return linkcount(*store, 0) < linkslots ? Flow::go : Flow::stop;
            },
            &b13);
        ASSERT_EQ(linkcount(*store, 0), linkslots);
        ASSERT_TRUE(saveanswers(*store, (dir.path() / "lvl").string()));
    }
    std::string before = dir.read("lvl.AWR");
    RunResult r = runtessolve(dir, {"lvl"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Could not record moves 1 to 2: position #0 already has 20 moves.\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(dir.read("lvl.AWR"), before);
}

TEST(AnswerFile, AFailedSaveKeepsTheSolutionInARescueFile)
{
    const std::string level = leveltext("#####|#@ .#|#####");
    TempDir clean;
    clean.write("lvl.TXT", level);
    ASSERT_EQ(runtessolve(clean, {"lvl"}).status, 0);
    TempDir dir;
    dir.write("lvl.TXT", level);
    std::filesystem::create_directory(dir.path() / "lvl.AWR");
    RunResult r = runtessolve(dir, {"lvl"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "Can't save\ntessolve: lvl.AWR: cannot write: Is a directory\n"
              "tessolve: lvl.AWR-1: the graph was kept here; rename it to lvl.AWR to use it\n");
    EXPECT_EQ(r.out.find("Saved"), std::string::npos);
    EXPECT_TRUE(dir.read("lvl.AWR-1") == clean.read("lvl.AWR"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "lvl.AWR"));
}

// Output that cannot be written fails the run, with the reason, whatever
// the run wrote: a script must not take an empty result for a solution.
TEST(Outcome, StandardOutputThatCannotBeWrittenFailsTheRun)
{
    for (const char* option : {"--keys", "--dry-run", "--help", ""}) {
        SCOPED_TRACE(option);
        TempDir dir;
        dir.write("lvl.TXT", leveltext("#####|#@ .#|#####"));
        const std::string command = std::string("exec ") + TESSOLVE_PATH + " " + option + " lvl >/dev/full";
        RunResult r = runprogram({"/bin/sh", "-c", command}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 2);
        // The last line; with --keys the figures come before it there.
        const std::string said = "tessolve: cannot write standard output: No space left on device\n";
        ASSERT_GE(r.err.size(), said.size());
        EXPECT_EQ(r.err.substr(r.err.size() - said.size()), said) << r.err;
    }
}

TEST(AnswerFile, DryRunAndKeysWriteNothing)
{
    for (const char* option : {"--dry-run", "--keys"}) {
        TempDir dir;
        dir.write("lvl.TXT", leveltext("#####|#@ .#|#####"));
        EXPECT_EQ(runtessolve(dir, {option, "lvl"}).status, 0);
        EXPECT_FALSE(dir.exists("lvl.AWR")) << option;
    }
}

// The moves --all could not store are counted by their reason: the 20 links
// of a position, or a full store.
TEST(AnswerFile, AllSaysWhichMovesWereNotStored)
{
    // A room of 22 cells: the @ reaches each other cell in one move, so the
    // start has 21 moves, one too many; every other position has 20 (its
    // move back to the start takes no link).
    std::string room = leveltext("#############|#@          #|#           #|#############");
    // Ten pluses, each in a pocket of its own, give 1,024 positions and
    // more; the store of a 50 x 50 level holds 973.
    std::string pockets = std::string(50, '#') + "|#";
    for (int k = 0; k < 10; ++k) pockets += "+ #";
    pockets += std::string(50 - 31, '#') + "|#@" + std::string(48, '#');
    for (int y = 3; y < 50; ++y) pockets += "|" + std::string(50, '#');
    struct Case {
        const char* what;
        std::string level;
        std::string report;
    };
    const Case cases[] = {
        {"too many moves from the start", room,
         "Stored 21 more positions of the search.\n"
         "1 move was not stored: its position already has 20 explored moves.\n"},
        {"too many moves from every position",
         leveltext("########|#@     #|#      #|#      #|#      #|#      #|#      #|########"),
         "Stored 35 more positions of the search.\n"
         "505 moves were not stored: their positions already have 20 explored moves.\n"},
        {"a full store", leveltext(pockets),
         "Stored 972 more positions of the search.\n"
         "1779 moves were not stored: the position store is full.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("lvl.TXT", c.level);
        RunResult r = runtessolve(dir, {"--all", "lvl"});
        EXPECT_EQ(r.status, 1) << r.err;
        std::size_t from = r.out.find("Stored");
        ASSERT_NE(from, std::string::npos) << r.out;
        EXPECT_EQ(r.out.substr(from), c.report + "Saved lvl.AWR.\n");
    }
}

TEST(AnswerFile, AllStoresEveryPositionReached)
{
    // No goal: the @ on each cell of its corridor, every move between them
    // recorded as the explorer records it, moves back to the start unlinked.
    TempDir dir;
    std::string level = leveltext("#####|#@  #|#####");
    dir.write("lvl.TXT", level);
    RunResult r = runtessolve(dir, {"--all", "lvl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "No solution: 3 positions explored.");

    auto b = loadtext(level);
    auto expected = std::make_unique<PosStore>();
    freshstore(*expected, *b);
    auto place = [&](int x) {
        for (int c = 1; c <= 3; ++c) b->board[c][1] = emptytile;
        b->board[x][1] = playertile;
    };
    place(2);
    newposition(*expected, *b, 0, {{1, 1}, {2, 1}}, false);
    place(3);
    newposition(*expected, *b, 0, {{1, 1}, {3, 1}}, false);
    addlink(*expected, 1, 0, 2, {{2, 1}, {3, 1}});
    addlink(*expected, 2, 0, 1, {{3, 1}, {2, 1}});
    std::string image(reinterpret_cast<const char*>(expected->area.data()), answerlength(*expected));
    EXPECT_EQ(dir.read("lvl.AWR"), image);
}

// The output without its time, and the answer file, of runs on any number
// of threads are those of one thread.
TEST(AnswerFile, IsTheSameForEveryNumberOfThreads)
{
    auto run = [](const std::vector<std::string>& args) {
        TempDir dir;
        dir.write("12pluses.TXT", bundledlevel("12pluses"));
        RunResult r = runtessolve(dir, args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out.substr(0, r.out.find("Time:")) + r.out.substr(r.out.find('\n', r.out.find("Time:"))) +
               dir.read("12pluses.AWR");
    };
    for (bool all : {false, true}) {
        std::vector<std::string> args{"--threads", "1", "12pluses"};
        if (all) args.insert(args.begin(), "--all");
        const std::string one = run(args);
        for (const char* threads : {"2", "7"}) {
            SCOPED_TRACE(std::string(all ? "--all" : "the solution") + " on " + threads + " threads");
            args[args.size() - 2] = threads;
            EXPECT_EQ(run(args), one);
        }
    }
}

// ---- refusals ----

struct RefusalCase {
    const char* what;
    std::vector<std::string> args;
    std::optional<std::string> level;  // written as lvl.TXT
    std::string err;                   // the start of standard error
    int status;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.what; }

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, EndsWithAMessageAndTheStatus)
{
    const RefusalCase& c = GetParam();
    TempDir dir;
    if (c.level) dir.write("lvl.TXT", *c.level);
    RunResult r = runtessolve(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
    EXPECT_FALSE(dir.exists("lvl.AWR"));
}

const RefusalCase refusalcases[] = {
    {"no level file", {"lvl"}, std::nullopt, "tessolve: lvl.TXT: no such level in ., ", 2},
    {"a level wider than 50 columns",
     {"lvl"},
     leveltext(std::string(51, '#')),
     "tessolve: lvl.TXT: the board is 51x1, larger than 50x50\n",
     2},
    {"an empty file", {"lvl"}, "", "tessolve: lvl.TXT: an empty board: no row of its grid ends with a line end\n", 2},
    {"a grid without line ends",
     {"--keys", "lvl"},
     "#####!",
     "tessolve: lvl.TXT: an empty board: no row of its grid ends with a line end\n",
     2},
    {"a level without the player piece",
     {"lvl"},
     leveltext("#####|#A .#|#####"),
     "tessolve: lvl.TXT: no \"@\" piece: there is nothing to solve\n",
     2},
    {"a player piece that is a slider",
     {"--dry-run", "lvl"},
     leveltext("#####|#@ .#|#####", "2,2"),
     "tessolve: lvl.TXT: no \"@\" piece that can win\n",
     2},
    {"an unknown option", {"--fast", "lvl"}, leveltext("#####|#@ .#|#####"), "tessolve: unknown option --fast\n", 2},
    {"no level name", {"--all"}, std::nullopt, "tessolve: no level name\n", 2},
    {"two level names", {"lvl", "other"}, std::nullopt, "tessolve: only one level name\n", 2},
    {"a bound that is no number",
     {"--max-positions", "many", "lvl"},
     leveltext("#####|#@ .#|#####"),
     "tessolve: --max-positions needs a whole number",
     2},
    {"a bound of nought",
     {"--max-positions", "0", "lvl"},
     leveltext("#####|#@ .#|#####"),
     "tessolve: --max-positions needs a whole number",
     2},
    {"a memory size of nought",
     {"--max-memory", "0", "lvl"},
     leveltext("#####|#@ .#|#####"),
     "tessolve: --max-memory needs a size in bytes",
     2},
    {"a memory size in an unknown unit",
     {"--max-memory", "2X", "lvl"},
     leveltext("#####|#@ .#|#####"),
     "tessolve: --max-memory needs a size in bytes",
     2},
    {"a memory size that fits no number",
     {"--max-memory", "99999999999999T", "lvl"},
     leveltext("#####|#@ .#|#####"),
     "tessolve: --max-memory needs a size in bytes",
     2},
    {"a memory size without its number",
     {"lvl", "--max-memory"},
     leveltext("#####|#@ .#|#####"),
     "tessolve: --max-memory needs a size in bytes",
     2},
    {"no threads",
     {"--threads", "0", "lvl"},
     leveltext("#####|#@ .#|#####"),
     "tessolve: --threads needs a whole number from 1 to 256\n",
     2},
    {"more threads than a search uses",
     {"--threads", "257", "lvl"},
     leveltext("#####|#@ .#|#####"),
     "tessolve: --threads needs a whole number from 1 to 256\n",
     2},
    {"a thread count that is no number",
     {"--threads", "all", "lvl"},
     leveltext("#####|#@ .#|#####"),
     "tessolve: --threads needs a whole number from 1 to 256\n",
     2},
};
INSTANTIATE_TEST_SUITE_P(Runs, Refusal, ::testing::ValuesIn(refusalcases),
                         [](const auto& info) { return casename(info.param.what); });

TEST(Outcome, TheFirstLineAndTheStatus)
{
    struct Case {
        std::vector<std::string> args;
        std::string level;
        std::string first;
        int status;
    };
    const Case cases[] = {
        {{"lvl"}, leveltext("#####|#@ .#|#####"), "Solution: 1 move\n", 0},
        {{"lvl"}, leveltext("#######|#@ A.*#|#######"), "Solution: 2 moves\n", 0},
        {{"lvl"}, leveltext("#####|#@  #|#####"), "No solution: 3 positions explored.\n", 1},
        {{"lvl"}, leveltext("###|#@#|###"), "No solution: 1 position explored.\n", 1},
        {{"--max-positions", "1", "lvl"},
         leveltext("########|#@    .#|########"),
         "Position limit reached: 1 position explored.\n",
         2},
        {{"--max-positions", "2", "lvl"},
         leveltext("########|#@    .#|########"),
         "Position limit reached: 2 positions explored.\n",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        TempDir dir;
        dir.write("lvl.TXT", c.level);
        RunResult r = runtessolve(dir, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), c.first);
        EXPECT_EQ(dir.exists("lvl.AWR"), c.status == 0);
    }
}

// A limit says how deep the search was complete, how much it saw and what
// stopped it, and writes nothing.
TEST(Outcome, ALimitSaysHowFarTheSearchGot)
{
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::string level;
    };
    // 11 positions are seen before the first move's positions are all expanded.
    const std::string level = leveltext("######|#@A  #|#B  .#|######");
    // Many positions one move away, so that a kilobyte of them is not enough.
    const std::string roomy = leveltext("##########|#@@ A  B #|#@@ A    #|#  CC D  #|#     D .#|##########");
    const Case cases[] = {
        {{"--max-positions", "4", "lvl"},
         "Position limit reached: 4 positions explored.\n"
         "The search was not complete to any depth, with 4 positions seen; it stopped at the limit of 4 positions "
         "(--max-positions).\n",
         level},
        {{"--max-positions", "11", "lvl"},
         "Position limit reached: 11 positions explored.\n"
         "No solution of up to 1 move: the search was complete to that depth, with 11 positions seen; it stopped at "
         "the limit of 11 positions (--max-positions).\n",
         level},
        {{"--max-memory", "12", "lvl"},
         "Memory limit reached: 2 positions explored.\n"
         "The search was not complete to any depth, with 2 positions seen; it stopped at the memory limit of 12 "
         "bytes (--max-memory).\n",
         level},
        {{"--max-memory", "100", "lvl"},
         "Memory limit reached: 12 positions explored.\n"
         "No solution of up to 1 move: the search was complete to that depth, with 12 positions seen; it stopped at "
         "the memory limit of 100 bytes (--max-memory).\n",
         level},
        {{"--max-memory", "1k", "lvl"},
         "Memory limit reached: 71 positions explored.\n"
         "No solution of up to 1 move: the search was complete to that depth, with 71 positions seen; it stopped at "
         "the memory limit of 1 KiB (--max-memory).\n",
         roomy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        TempDir dir;
        dir.write("lvl.TXT", c.level);
        RunResult r = runtessolve(dir, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out.substr(0, r.out.find("Time:")), c.out);
        EXPECT_FALSE(dir.exists("lvl.AWR"));
    }
}

// A roomy bound stops nothing.
TEST(Outcome, AMemoryBoundThatIsNotReached)
{
    TempDir dir;
    dir.write("lvl.TXT", leveltext("######|#@A  #|#B  .#|######"));
    RunResult r = runtessolve(dir, {"--max-memory", "1G", "lvl"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "Solution: 2 moves\n");
}

TEST(Outcome, HelpDescribesTheOptions)
{
    TempDir dir;
    RunResult r = runtessolve(dir, {"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--keys", "--all", "--dry-run", "--max-positions", "--max-memory", "--table", "--hint",
                               "--position", "--json"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST(Outcome, VersionNamesTheProgramAndTheProjectVersion)
{
    TempDir dir;
    RunResult r = runtessolve(dir, {"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "tessolve " TESS_VERSION "\n");
}

}  // namespace
}  // namespace tess::testing
