// Whole runs of tessolve --table and --hint: the figures printed and the
// table written, read back as every program reads it; a hint from it, for
// the start and for stored positions of the answer file, held against the
// table; a missing table made by the hint of a small level and not of a
// large one; a table of an edited level, of another level or damaged
// refused and left as it is; a bound that stops the search writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graph/leveltable.hpp"
#include "graph/tablehint.hpp"
#include "rules/relabel.hpp"
#include "tests/support/sanitized.hpp"
#include "tests/tessolve/tessolveharness.hpp"

namespace tess::testing {
namespace {

// The level's start as the explorer builds it.
std::unique_ptr<Board> levelstart(const std::string& text)
{
    auto b = loadtext(text);
    relabelpieces(*b);
    return b;
}

std::vector<std::uint8_t> bytesof(const std::string& s) { return {s.begin(), s.end()}; }

// The lines of the text up to its first empty one.
std::string firstblock(const std::string& text) { return text.substr(0, text.find("\n\n") + 1); }

TEST(TableRun, PrintsTheFiguresAndWritesTheTable)
{
    TempDir dir;
    const std::string level = bundledlevel("12pluses");
    dir.write("12pluses.TXT", level);
    const RunResult r = runtessolve(dir, {"--table", "12pluses"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(firstblock(r.out),
              "Positions:               61252\n"
              "Won positions:            2316\n"
              "Win reachable from:      58760 positions\n"
              "Dead positions:           2492\n"
              "Shortest solution:           8 moves\n"
              "Shortest solutions:          3\n"
              "Forced moves:                8 positions\n"
              "Traps:                    9645 moves\n");
    const std::string table = dir.read("12pluses.TAB");
    EXPECT_NE(r.out.find("\nWrote 12pluses.TAB: 61252 positions, " + std::to_string(table.size()) + " bytes.\n"),
              std::string::npos)
        << r.out;
    // The figures printed are the file's, and so is every line before the time.
    const std::vector<std::uint8_t> bytes = bytesof(table);
    LevelTable t;
    std::string why;
    ASSERT_EQ(readtable(t, bytes, *levelstart(level), why), TableRead::good) << why;
    EXPECT_EQ(r.out.substr(0, r.out.find("Time: ")), tablefigurestext(t.figures));
    EXPECT_LE(table.size(), 16 * static_cast<std::size_t>(t.positions));

    // --json prints the figures alone; --dry-run writes nothing.
    TempDir dry;
    dry.write("12pluses.TXT", level);
    const RunResult json = runtessolve(dry, {"--table", "--json", "--dry-run", "12pluses"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, tablefiguresjson(t.figures));
    EXPECT_FALSE(dry.exists("12pluses.TAB"));
}

TEST(TableRun, IsTheSameOnAnyThreadsAndOnDisk)
{
    TempDir dir;
    dir.write("12pluses.TXT", bundledlevel("12pluses"));
    ASSERT_EQ(runtessolve(dir, {"--table", "--threads", "1", "12pluses"}).status, 0);
    const std::string one = dir.read("12pluses.TAB");
    ASSERT_FALSE(one.empty());
    const std::vector<std::vector<std::string>> runs = {
        {"--table", "--threads", "4", "12pluses"},
        {"--table", "--threads", "2", "--max-memory", "1M", "--disk", "disk", "12pluses"},
    };
    std::filesystem::create_directory(dir.path() / "disk");
    for (const auto& args : runs) {
        const RunResult r = runtessolve(dir, args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(dir.read("12pluses.TAB") == one) << args[2];
    }
}

TEST(TableRun, ALevelWithoutAWinHasATableOfDeadPositions)
{
    TempDir dir;
    dir.write("stuck.TXT", leveltext("######|#@#A.#|######"));
    const RunResult r = runtessolve(dir, {"--table", "stuck"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("Time: ")),
              "Positions:                  2\n"
              "Won positions:              0\n"
              "Win reachable from:         0 positions\n"
              "Dead positions:             2\n"
              "Shortest solution:       none\n"
              "Shortest solutions:         0\n"
              "Forced moves:               0 positions\n"
              "Traps:                      0 moves\n"
              "\n"
              "To a win        Positions\n"
              "no win                 2\n");
    const RunResult hint = runtessolve(dir, {"--hint", "stuck"});
    EXPECT_EQ(hint.status, 1);
    EXPECT_EQ(hint.out, "Position 0: no win.\nAfter each move:\n  (D2)-(E2)   no win\n");
}

TEST(TableRun, ABoundThatStopsTheSearchWritesNothing)
{
    TempDir dir;
    dir.write("12pluses.TXT", bundledlevel("12pluses"));
    const RunResult r = runtessolve(dir, {"--table", "--max-positions", "1000", "12pluses"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out,
              "Position limit reached: 1000 positions explored.\n"
              "No table was made: it holds every position the start reaches, and the search stopped at the limit of "
              "1000 positions (--max-positions).\n");
    EXPECT_FALSE(dir.exists("12pluses.TAB"));
}

// ---- hints ----

TEST(TableHint, FromTheStartAndFromStoredPositionsIsTheTables)
{
    TempDir dir;
    const std::string level = bundledlevel("12pluses");
    dir.write("12pluses.TXT", level);
    ASSERT_EQ(runtessolve(dir, {"--table", "12pluses"}).status, 0);
    const RunResult start = runtessolve(dir, {"--hint", "12pluses"});
    EXPECT_EQ(start.status, 0) << start.err;
    EXPECT_EQ(start.out,
              "Position 0: 8 moves to a win.\n"
              "After each move:\n"
              "  (B2)-(C2)   9 moves to a win\n"
              "  (E2)-(E3)   8 moves to a win\n"
              "  (E2)-(D2)   7 moves to a win\n"
              "  (E2)-(D3)   8 moves to a win\n"
              "  (F2)-(G2)   9 moves to a win\n"
              "  (F2)-(F3)   9 moves to a win\n"
              "  (G3)-(G2)   7 moves to a win\n"
              "  (H3)-(H4)   8 moves to a win\n"
              "  (B4)-(C4)   8 moves to a win\n"
              "  (B4)-(D4)   9 moves to a win\n"
              "  (F4)-(F3)   8 moves to a win\n");

    // The stored positions of a full store, each held against the table.
    ASSERT_EQ(runtessolve(dir, {"--all", "12pluses"}).status, 0);
    LoadedAnswers a = readanswers(dir, "12pluses");
    ASSERT_EQ(a.load, AnswerLoad::loaded);
    const std::vector<std::uint8_t> bytes = bytesof(dir.read("12pluses.TAB"));
    auto startboard = levelstart(level);
    LevelTable t;
    std::string why;
    ASSERT_EQ(readtable(t, bytes, *startboard, why), TableRead::good) << why;
    const int stored = usedslots(*a.store);
    int dead = 0;
    for (int n = 0; n < stored; n += sanitized ? 211 : 37) {
        SCOPED_TRACE("position " + std::to_string(n));
        auto b = std::make_unique<Board>(*startboard);
        loadboard(*a.store, *b, n);
        const TableEntry e = findposition(t, *b);
        ASSERT_TRUE(e.found);
        MoveSearch moves;
        const Hint h = tablehint(t, moves, *b, n == 0);
        ASSERT_EQ(h.status, HintStatus::given);
        EXPECT_EQ(h.distance, e.distance);
        for (const HintMove& m : h.moves) EXPECT_EQ(m.wins, m.distance == 0);
        const RunResult r = runtessolve(dir, {"--hint", "--json", "--position", std::to_string(n), "12pluses"});
        EXPECT_EQ(r.status, e.distance == nowinmoves ? 1 : 0) << r.err;
        EXPECT_EQ(r.out, hintjson(h, n));
        const RunResult text = runtessolve(dir, {"--hint", "--position", std::to_string(n), "12pluses"});
        EXPECT_EQ(text.out, hinttext(h, n));
        dead += e.distance == nowinmoves;
    }
    // A won position among them: it has no moves.
    int last = stored - 1;
    while (last > 0 && !iswon(*a.store, last)) --last;
    ASSERT_GT(last, 0);
    const RunResult r = runtessolve(dir, {"--hint", "--position", std::to_string(last), "12pluses"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Position " + std::to_string(last) + " is won.\n");
    EXPECT_GT(dead, 0);
}

// In 07exits the "@" piece may leave over exit floor, which gives the board
// of the win before the win can give it: the table holds that board as not
// won, and a move that wins as a win all the same.
TEST(TableHint, AWinIsTheMovesAndAWonStoredPositionIsWon)
{
    TempDir dir;
    dir.write("07exits.TXT", bundledlevel("07exits"));
    ASSERT_EQ(runtessolve(dir, {"07exits"}).status, 0);
    RunResult r = runtessolve(dir, {"--table", "07exits"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find("Shortest solutions")),
              "Positions:               174\n"
              "Won positions:             0\n"
              "Win reachable from:      128 positions\n"
              "Dead positions:           46\n"
              "Shortest solution:         3 moves\n");
    // The solution's positions 1 and 2, and 3, which it won.
    r = runtessolve(dir, {"--hint", "--position", "2", "07exits"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Position 2: 1 move to a win.");
    EXPECT_NE(r.out.find("  (B2)-(J2)   wins\n"), std::string::npos) << r.out;
    r = runtessolve(dir, {"--hint", "--position", "3", "07exits"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Position 3 is won.\n");
}

TEST(TableHint, NamesAStoredPositionTheAnswerFileHolds)
{
    TempDir dir;
    dir.write("05gates.TXT", bundledlevel("05gates"));
    RunResult r = runtessolve(dir, {"--hint", "--position", "3", "05gates"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tessolve: 05gates.AWR: No such file or directory\n");
    ASSERT_EQ(runtessolve(dir, {"05gates"}).status, 0);
    r = runtessolve(dir, {"--hint", "--position", "3000", "05gates"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tessolve: 05gates.AWR: position 3000 is not stored\n");
}

TEST(TableHint, MakesASmallLevelsMissingTable)
{
    TempDir dir;
    dir.write("05gates.TXT", bundledlevel("05gates"));
    const RunResult r = runtessolve(dir, {"--hint", "05gates"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "tessolve: 05gates.TAB: made the table for the hints: 815 positions\n");
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Position 0: 3 moves to a win.");
    // The table it made is the one --table makes, and the next hint reads it.
    TempDir other;
    other.write("05gates.TXT", bundledlevel("05gates"));
    ASSERT_EQ(runtessolve(other, {"--table", "05gates"}).status, 0);
    EXPECT_TRUE(dir.read("05gates.TAB") == other.read("05gates.TAB"));
    const RunResult again = runtessolve(dir, {"--hint", "05gates"});
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(again.out, r.out);
    // With --dry-run the table it makes is for that hint alone.
    TempDir dry;
    dry.write("05gates.TXT", bundledlevel("05gates"));
    const RunResult once = runtessolve(dry, {"--hint", "--dry-run", "05gates"});
    EXPECT_EQ(once.status, 0);
    EXPECT_EQ(once.err, "");
    EXPECT_EQ(once.out, r.out);
    EXPECT_FALSE(dry.exists("05gates.TAB"));
}

TEST(TableHint, SaysToMakeALargeLevelsTable)
{
    TempDir dir;
    dir.write("12pluses.TXT", bundledlevel("12pluses"));
    RunResult r = runtessolve(dir, {"--hint", "--max-positions", "100", "12pluses"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "tessolve: 12pluses.TAB: there is no table, and no table was made: the search stopped at the limit of "
              "100 positions (--max-positions); make it with tessolve --table 12pluses\n");
    EXPECT_FALSE(dir.exists("12pluses.TAB"));
    // A level of more positions than a hint makes a table of, searched to
    // that bound.
    if (sanitized) GTEST_SKIP() << "a search of a million positions is too slow under the sanitizers";
    dir.write("room30.TXT", benchroom());
    r = runtessolve(dir, {"--hint", "room30"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "tessolve: room30.TAB: there is no table, and the level has more positions than a hint makes a table "
              "of (1000000); make it with tessolve --table room30\n");
    EXPECT_FALSE(dir.exists("room30.TAB"));
}

// ---- tables refused ----

TEST(TableHint, RefusesTheTableOfAnEditedLevel)
{
    TempDir dir;
    const std::string level = bundledlevel("05gates");
    dir.write("05gates.TXT", level);
    ASSERT_EQ(runtessolve(dir, {"--table", "05gates"}).status, 0);
    const std::string table = dir.read("05gates.TAB");
    // A goal floor turned crumbling floor: a level of the same size.
    std::string edited = level;
    ASSERT_NE(edited.find('.'), std::string::npos);
    edited[edited.find('.')] = ':';
    dir.write("05gates.TXT", edited);
    const RunResult r = runtessolve(dir, {"--hint", "05gates"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "tessolve: 05gates.TAB: the table was made for another level, or for an older text of this one; make "
              "it again with tessolve --table 05gates\n");
    EXPECT_TRUE(dir.read("05gates.TAB") == table);
    // Another level's table under this level's name.
    dir.write("05gates.TXT", level);
    dir.write("11barrier.TXT", bundledlevel("11barrier"));
    ASSERT_EQ(runtessolve(dir, {"--table", "11barrier"}).status, 0);
    dir.write("05gates.TAB", dir.read("11barrier.TAB"));
    EXPECT_EQ(runtessolve(dir, {"--hint", "05gates"}).err, r.err);
}

TEST(TableHint, RefusesADamagedTable)
{
    TempDir dir;
    dir.write("05gates.TXT", bundledlevel("05gates"));
    ASSERT_EQ(runtessolve(dir, {"--table", "05gates"}).status, 0);
    const std::string table = dir.read("05gates.TAB");
    auto changed = [&](std::size_t at) {
        std::string t = table;
        t[at] = static_cast<char>(t[at] ^ 0x04);
        return t;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {"empty", "", "it is not a table"},
        {"its magic changed", changed(0), "it is not a table"},
        {"cut short", table.substr(0, table.size() - 7), "it is cut short"},
        {"a header byte changed", changed(30), "its header does not match its checksum"},
        {"a record changed", changed(table.size() - 1), "a block of its records does not match its checksum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("05gates.TAB", c.bytes);
        const RunResult r = runtessolve(dir, {"--hint", "05gates"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("tessolve: 05gates.TAB: the table is damaged: ") + c.why +
                             "; make it again with tessolve --table 05gates\n");
        EXPECT_TRUE(dir.read("05gates.TAB") == c.bytes);
    }
}

// ---- the command line ----

TEST(TableRun, RefusesOptionsThatDoNotGoTogether)
{
    TempDir dir;
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--table", "--keys", "lvl"}, "--keys and --all go with neither --table nor --hint"},
        {{"--hint", "--all", "lvl"}, "--keys and --all go with neither --table nor --hint"},
        {{"--table", "--hint", "lvl"}, "--table and --hint cannot be given together"},
        {{"--position", "3", "lvl"}, "--position goes with --hint"},
        {{"--json", "lvl"}, "--json goes with --table or --hint"},
        {{"--hint", "--position", "x", "lvl"}, "--position needs a stored position's number, from 0 to 65535"},
        {{"--hint", "--position", "65536", "lvl"}, "--position needs a stored position's number, from 0 to 65535"},
    };
    for (const auto& [args, problem] : cases) {
        const RunResult r = runtessolve(dir, args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.err, "tessolve: " + problem + "\nTry 'tessolve --help'.\n");
    }
}

}  // namespace
}  // namespace tess::testing
