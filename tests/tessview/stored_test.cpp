// Stored positions drawn. The words the viewer gives the cells of a stored
// board; position 0 of every bundled level drawn exactly as the level; the
// positions the explorer stores after the tiles have acted (a gate opened,
// floor crumbled, pluses and barriers used up, a piece on goal, crumbling or
// exit floor, an ankh fixed) drawn exactly as the level text they amount to;
// the won position chosen; and the messages of the answer file and of the
// command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graph/posstore.hpp"
#include "picture/positions.hpp"
#include "tests/tessview/viewertest.hpp"

namespace tess::viewer {
namespace {

using testing::leveltext;
using testing::readpicture;
using testing::RunOptions;
using testing::runprogram;
using testing::RunResult;
using testing::TempDir;

// Keys as the explorer reads them from a pipe: extended keys as 224 and
// their code.
std::string extended(int code) { return {static_cast<char>(224), static_cast<char>(code)}; }
const std::string Enter = "\r";
const std::string Escape = "\x1b";
const std::string Up = extended(72);
const std::string Left = extended(75);
const std::string Right = extended(77);
const std::string Down = extended(80);
const std::string Home = extended(71);

// The level name, then the keys; the explorer saves NAME.AWR when its input
// ends.
void explore(const TempDir& dir, const std::string& name, const std::string& keys)
{
    RunOptions options;
    options.cwd = dir.path();
    options.input = name + "\n" + keys;
    const RunResult run = runprogram({testing::tessexpath().string()}, options);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(std::filesystem::exists(dir.path() / (name + ".AWR")));
}

RunResult view(const TempDir& dir, std::vector<std::string> args)
{
    args.insert(args.begin(), testing::tessviewpath().string());
    RunOptions options;
    options.cwd = dir.path();
    options.unsetenv = {"DISPLAY", "WAYLAND_DISPLAY"};
    return runprogram(args, options);
}

// The picture the viewer draws with these options and parameters.
std::vector<int> picture(const TempDir& dir, std::vector<std::string> args)
{
    std::filesystem::remove(dir.path() / "shown.png");
    args.insert(args.begin(), {"--png", "shown.png"});
    const RunResult run = view(dir, args);
    EXPECT_EQ(run.status, 0) << run.out;
    return readpicture(dir.path() / "shown.png");
}

// The files of the directory, each name with its bytes.
std::vector<std::pair<std::string, std::string>> filesin(const TempDir& dir)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : testing::listdir(dir.path())) files.emplace_back(name, dir.read(name));
    return files;
}

TEST(StoredBoard, CellsInTheViewersWords)
{
    struct Case {
        const char* what;
        tess::cellword cell;
        std::uint16_t word;
    };
    const std::vector<Case> cases{
        {"empty plain floor", 0x0020, emptycell},
        {"empty goal floor", 0x2020, goalfloor},
        {"empty crumbling floor", 0x4020, crumblingfloor},
        {"empty exit floor", 0x8020, exitfloor},
        {"empty barrier floor", 0xA020, barrierfloor},
        {"wall, also where floor crumbled", 0x0023, wallcell},
        {"fixed ankh, drawn as the wall it is", 0x0026, wallcell},
        {"letter piece", 0x0041, 'A'},
        {"letter piece on goal floor", 0x2041, 'A'},
        {"@ on crumbling floor", 0x4040, '@'},
        {"plus on exit floor", 0x802B, '+'},
        {"slider piece on goal floor", 0x3042, 0x1042},
        {"marked gate", 0x002D, '-'},
        {"woken sleeper with a code past the letters", 0x0080, 0x0080},
    };
    for (const Case& c : cases) EXPECT_EQ(viewerword(c.cell), c.word) << c.what;
}

TEST(StoredBoard, FillsTheViewersBoardFromColumnAndLineOne)
{
    auto b = std::make_unique<tess::Board>();
    tess::setboardsize(*b, 3, 2);
    b->board[0][0] = 0x0026;
    b->board[1][0] = 0x2041;
    b->board[2][0] = 0x0020;
    b->board[0][1] = 0x0026;
    b->board[1][1] = 0x8020;
    b->board[2][1] = 0x0023;
    b->board[3][1] = 0x0041;  // outside the measured area: not read
    auto lv = std::make_unique<Level>();
    lv->board[30][30] = 'X';
    boardfromposition(*lv, *b);
    EXPECT_EQ(lv->x, 3);
    EXPECT_EQ(lv->y, 2);
    const std::vector<std::vector<std::uint16_t>> lines{
        {32, 32, 32, 32, 32},
        {32, wallcell, 'A', 32, 32},
        {32, wallcell, exitfloor, wallcell, 32},
        {32, 32, 32, 32, 32},
    };
    for (std::size_t line = 0; line < lines.size(); ++line)
        for (std::size_t column = 0; column < lines[line].size(); ++column)
            EXPECT_EQ(lv->board[column][line], lines[line][column]) << "column " << column << ", line " << line;
    EXPECT_EQ(lv->board[30][30], emptycell);
    // The last fixed ankh in the order the level text writes them.
    EXPECT_EQ(lv->ankhx, 1);
    EXPECT_EQ(lv->ankhy, 2);

    b->board[0][0] = 0x0023;
    b->board[0][1] = 0x0023;
    boardfromposition(*lv, *b);
    EXPECT_EQ(lv->ankhx, 0);
    EXPECT_EQ(lv->ankhy, 0);
}

// Every bundled level: position 0, from no answer file and from the one the
// explorer saves when it is left at once, is the level's own picture.
TEST(StoredPicture, PositionZeroIsTheLevelsOwnPicture)
{
    const std::vector<std::string> levels = testing::bundledlevels();
    ASSERT_FALSE(levels.empty());
    for (const std::string& name : levels) {
        SCOPED_TRACE(name);
        TempDir dir;
        dir.write(name + ".TXT", testing::bundledlevel(name));
        const std::vector<int> level = picture(dir, {name, "7", "Seven"});
        ASSERT_FALSE(level.empty());
        EXPECT_TRUE(picture(dir, {"--position", "0", name, "7", "Seven"}) == level) << "without an answer file";
        EXPECT_FALSE(std::filesystem::exists(dir.path() / (name + ".AWR")));
        explore(dir, name, "");
        EXPECT_TRUE(picture(dir, {"--position", "0", name, "7", "Seven"}) == level) << "from the answer file";
    }
}

// A small level, the explorer's keys that make position 1 from it, and the
// level text that position amounts to. The cursor starts at the top left.
struct AfterMove {
    const char* what;
    std::string level;
    std::string keys;
    std::string looks;
};

TEST(StoredPicture, PositionsAfterTheTilesHaveActedLookAsTheyAmountTo)
{
    const std::string pickat11 = Right + Down + Enter;  // pick up the piece at column 1, row 1
    const std::vector<AfterMove> cases{
        {"a gate marked by the @ opens at the drop", leveltext("######|#@ =.#|######"), pickat11 + Right + Enter,
         leveltext("######|# @ .#|######")},
        {"floor left by a piece crumbles to wall", leveltext("#####|#A: #|#####"), pickat11 + Right + Right + Enter,
         leveltext("#####|# #A#|#####")},
        {"a piece on crumbling floor is drawn as the piece", leveltext("#####|#A: #|#####"), pickat11 + Right + Enter,
         leveltext("#####|# A #|#####")},
        {"a piece on goal floor is drawn as the piece", leveltext("#####|#A. #|#####"), pickat11 + Right + Enter,
         leveltext("#####|# A #|#####")},
        {"a plus beside barrier floor uses up both", leveltext("######|#+ , #|######"), pickat11 + Right,
         leveltext("######|#    #|######")},
        {"two pluses that meet are used up", leveltext("######|#+  +#|######"), pickat11 + Right + Right,
         leveltext("######|#    #|######")},
        {"a piece wholly on exit floor leaves", leveltext("#####|#A* #|#####"), pickat11 + Right,
         leveltext("#####|# * #|#####")},
        {"a loose ankh is used up on the fixed ankh, which turns to wall, and wakes the sleeper",
         leveltext("#######|#$ &\" #|#######"), pickat11 + Right, leveltext("#######|#  #B #|#######")},
        {"a slider keeps its track where it goes", leveltext("#####|#AA #|#####", "2,2"), pickat11 + Right + Enter,
         leveltext("#####|# AA#|#####", "3,2")},
        {"the @ wholly on goal floor is taken off", leveltext("#####|#@. #|#####"), pickat11 + Right,
         leveltext("#####|# . #|#####")},
    };
    for (const AfterMove& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("MOVED.TXT", c.level);
        explore(dir, "MOVED", c.keys);
        dir.write("LOOKS.TXT", c.looks);
        const std::vector<int> looks = picture(dir, {"LOOKS", "3", "Three"});
        ASSERT_FALSE(looks.empty());
        EXPECT_TRUE(picture(dir, {"--position", "1", "MOVED", "3", "Three"}) == looks);
        EXPECT_FALSE(picture(dir, {"--position", "0", "MOVED", "3", "Three"}) == looks);
    }
}

// The explorer finds a win in two moves, then from the start one in one
// move: --won draws the shorter, which has the higher number.
TEST(StoredPicture, WonDrawsTheShortestSolution)
{
    TempDir dir;
    dir.write("TWO.TXT", leveltext("######|#@ .A#|#    #|######"));
    const std::string movea = Right + Right + Right + Right + Down + Enter + Down + Enter;  // A down a row
    const std::string win = Enter + Right + Right;  // the @ from column 1 onto the goal floor
    explore(dir, "TWO", movea + Left + Left + Left + Up + win + Home + Left + Left + win);
    dir.write("ONE.TXT", leveltext("######|#  .A#|#    #|######"));
    dir.write("SECOND.TXT", leveltext("######|#  . #|#   A#|######"));
    EXPECT_TRUE(picture(dir, {"--won", "TWO"}) == picture(dir, {"ONE"}));
    EXPECT_TRUE(picture(dir, {"--position", "2", "TWO"}) == picture(dir, {"SECOND"}));
}

TEST(StoredPosition, BestWonIsTheSmallestMovesAndTheLowestNumberOnATie)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> positions;  // moves and won of positions 0, 1, ...
        int best;
    };
    const std::vector<Case> cases{
        {"no won position", {{0, 0}, {1, 0}, {2, 0}}, -1},
        {"one won position", {{0, 0}, {1, 0}, {2, 1}}, 2},
        {"fewer moves win over a lower number", {{0, 0}, {5, 1}, {3, 1}, {4, 1}}, 2},
        {"a tie goes to the lower number", {{0, 0}, {4, 1}, {3, 1}, {3, 1}}, 2},
        {"only 1 counts as won", {{0, 0}, {1, 2}, {2, 1}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = std::make_unique<tess::PosStore>();
        auto b = std::make_unique<tess::Board>();
        tess::setgeometry(*s, 1, 1);
        b->boardwidth = 1;
        b->boardheight = 1;
        for (std::size_t n = 0; n < c.positions.size(); ++n) {
            b->board[0][0] = static_cast<tess::cellword>(0x41 + n);
            tess::storeboard(*s, *b, static_cast<int>(n));
            tess::setmoves(*s, static_cast<int>(n), c.positions[n].first);
            tess::setrecbyte(*s, static_cast<int>(n), tess::wonoffset, c.positions[n].second);
        }
        EXPECT_EQ(bestwon(*s), c.best);
    }
}

TEST(StoredPosition, PathLeadsBackToTheStartOrIsEmptyForALoop)
{
    auto s = std::make_unique<tess::PosStore>();
    auto b = std::make_unique<tess::Board>();
    tess::setgeometry(*s, 1, 1);
    b->boardwidth = 1;
    b->boardheight = 1;
    const std::vector<int> parents{0, 3, 1, 0, 5, 4};
    for (std::size_t n = 0; n < parents.size(); ++n) {
        b->board[0][0] = static_cast<tess::cellword>(0x41 + n);
        tess::storeboard(*s, *b, static_cast<int>(n));
        tess::setparent(*s, static_cast<int>(n), parents[n]);
    }
    EXPECT_EQ(pathto(*s, 0), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(pathto(*s, 2), (std::vector<std::int32_t>{0, 3, 1, 2}));
    EXPECT_EQ(pathto(*s, 4), (std::vector<std::int32_t>{}));
}

// A level and an answer file in a directory, the options, and what the
// viewer then says with exit code 1: its own text on standard output where
// it has one, and "tessview: PATH: REASON" on standard error; the directory
// holds the same files afterwards, unchanged.
TEST(StoredProgram, BadAnswerFilesAndPositionsAreRefused)
{
    struct Case {
        const char* what;
        std::string answers;  // the bytes of L.AWR; "none" for no file, "explored" for the explorer's
        std::vector<std::string> args;
        std::string out;
        std::string err;  // how standard error begins
    };
    const std::string unsolved = "tessview: L.AWR: no solution known: no won position is stored\n";
    const std::string nofile =
        "tessview: L.AWR: no solution known; the file cannot be opened: No such file or directory\n";
    const std::string damaged = "tessview: L.AWR: damaged answer file\n";
    const std::vector<Case> cases{
        {"--won without an answer file", "none", {"--won", "L"}, "", nofile},
        {"--solution without an answer file", "none", {"--solution", "L"}, "", nofile},
        {"a GIF without an answer file", "none", {"--solution", "--gif", "l.gif", "L"}, "", nofile},
        {"a position without an answer file",
         "none",
         {"--position", "1", "L"},
         "",
         "tessview: L.AWR: position 1 is not stored; the file cannot be opened: No such file or directory\n"},
        {"a damaged file", std::string(100, '\0'), {"--position", "0", "L"}, "", damaged},
        {"a damaged file for a GIF", std::string(9000, '\x01'), {"--won", "--gif", "l.gif", "L"}, "", damaged},
        {"a position not stored",
         "explored",
         {"--position", "2", "L"},
         "",
         "tessview: L.AWR: position 2 is not stored\n"},
        {"the last slot",
         "explored",
         {"--position", "65535", "L"},
         "",
         "tessview: L.AWR: position 65535 is not stored\n"},
        {"no won position for --won", "explored", {"--won", "L"}, "", unsolved},
        {"no won position for --solution", "explored", {"--solution", "L"}, "", unsolved},
        {"no won position for a GIF", "explored", {"--solution", "--gif", "l.gif", "L"}, "", unsolved},
        {"no level file",
         "none",
         {"--position", "0", "MISSING"},
         "File not found!\n",
         "tessview: MISSING.TXT: no such level in ., "},
        {"a level too large",
         "none",
         {"--won", "BIG"},
         "Level may not be larger than 22x22.\n",
         "tessview: BIG.TXT: the board is 23x1, larger than 22x22\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("L.TXT", leveltext("#####|#@ .#|#####"));
        dir.write("BIG.TXT", leveltext(std::string(23, '#')));
        if (c.answers == "explored")
            explore(dir, "L", Right + Down + Enter + Right + Enter);
        else if (c.answers != "none")
            dir.write("L.AWR", c.answers);
        const auto before = filesin(dir);
        const RunResult run = view(dir, c.args);
        EXPECT_FALSE(run.timedout);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(filesin(dir), before);
    }
}

// The viewer only reads the answer file, so one that may not be written is
// read all the same. Root may write any file, so as root the built program
// reads it as the user nobody.
TEST(StoredProgram, AnAnswerFileThatMayNotBeWrittenIsRead)
{
    TempDir dir;
    dir.write("L.TXT", leveltext("#####|#@ .#|#####"));
    explore(dir, "L", Right + Down + Enter + Right + Right);
    const std::vector<int> won = picture(dir, {"--won", "L"});
    ASSERT_FALSE(won.empty());
    using std::filesystem::perms;
    std::filesystem::permissions(dir.path() / "L.AWR", perms::owner_read | perms::group_read | perms::others_read);
    std::filesystem::permissions(dir.path() / "L.TXT",
                                 perms::all & ~perms::owner_exec & ~perms::group_exec & ~perms::others_exec);
    std::filesystem::permissions(dir.path(), perms::all);
    RunOptions options;
    options.cwd = dir.path();
    if (::geteuid() == 0) options.uid = 65534;
    std::filesystem::remove(dir.path() / "shown.png");
    const RunResult run = runprogram({testing::tessviewpath().string(), "--won", "--png", "shown.png", "L"}, options);
    if (run.status >= 125) GTEST_SKIP() << "the user nobody cannot run the built program here";
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(readpicture(dir.path() / "shown.png") == won);
}

TEST(StoredProgram, OptionsThatDoNotGoTogetherAreRefused)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"--position"}, "--position needs a value"},
        {{"--position", "-1", "L"}, "--position needs a position number from 0 to 65535"},
        {{"--position", "65536", "L"}, "--position needs a position number from 0 to 65535"},
        {{"--position", "3x", "L"}, "--position needs a position number from 0 to 65535"},
        {{"--won", "--position", "1", "L"}, "choose one of --position, --won and --solution"},
        {{"--solution", "--won", "L"}, "choose one of --position, --won and --solution"},
        {{"--gif"}, "--gif needs a file name"},
        {{"--gif", "l.gif", "L"}, "--gif needs --solution, --won or --position"},
        {{"--png", "l.png", "--gif", "l.gif", "--won", "L"}, "--png and --gif cannot go together"},
        {{"--solution", "--png", "l.png", "L"}, "--solution shows a series of pictures: write them with --gif"},
        {{"--steps", "all", "--solution", "L"}, "--steps needs pushes or moves"},
        {{"--delay", "0", "--solution", "L"}, "--delay needs milliseconds from 1 to 655350"},
        {{"--delay", "655351", "--solution", "L"}, "--delay needs milliseconds from 1 to 655350"},
        {{"--steps", "moves", "--won", "L"}, "--steps and --delay go with --solution or --gif"},
        {{"--delay", "100", "L"}, "--steps and --delay go with --solution or --gif"},
    };
    TempDir dir;
    dir.write("L.TXT", leveltext("#####|#@ .#|#####"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.message);
        const RunResult run = view(dir, c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // One line that says what is wrong, and the hint.
        EXPECT_EQ(run.err.rfind("tessview: " + c.message, 0), 0u) << run.err;
        EXPECT_TRUE(run.err.ends_with("\nTry 'tessview --help'.\n")) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
    }
    // Nothing was written.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace tess::viewer
