// tessex --hints in whole runs: the same session with and without the
// option writes the same bytes but for the hint line's, which change no
// other cell of the screen and no byte of the answer file; the line agrees
// with the table and with tessolve --hint on every stored position; a
// missing table is made as tessolve --table makes it, a large level's is
// left to tessolve; a table that is damaged, another level's or no file is
// refused with its reason and left as it was, and the session goes on
// without hints.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "explorer/screengrid.hpp"
#include "files/answerfile.hpp"
#include "files/tablefile.hpp"
#include "graph/leveltable.hpp"
#include "graph/posstore.hpp"
#include "tests/support/runharness.hpp"
#include "tests/support/sanitized.hpp"
#include "tests/support/testboard.hpp"

namespace tess::testing {
namespace {

// The hint line's writes in the output: each placed on line 25 at column 1
// (57 beside a board that reaches line 25), with its colours, up to the
// next placing of the cursor.
struct HintWrites {
    std::string rest;                // the output without them
    std::vector<std::string> texts;  // what each wrote, colours left out
    std::vector<int> columns;
};

HintWrites hintwrites(const std::string& out)
{
    HintWrites w;
    const std::string wide = cup(1, 25);
    const std::string narrow = cup(57, 25);
    std::size_t i = 0;
    for (;;) {
        const std::size_t a = out.find(wide, i);
        const std::size_t b = out.find(narrow, i);
        const std::size_t p = std::min(a, b);
        if (p == std::string::npos) break;
        w.rest += out.substr(i, p - i);
        w.columns.push_back(p == a ? 1 : 57);
        std::size_t j = p + (p == a ? wide : narrow).size();
        std::string text;
        while (j < out.size()) {
            if (out[j] != '\x1b') {
                text += out[j++];
                continue;
            }
            std::size_t k = j + 2;
            while (k < out.size() && (out[k] < 0x40 || out[k] > 0x7E)) ++k;
            if (k >= out.size() || out[k] == 'H') break;
            j = k + 1;
        }
        w.texts.push_back(text);
        i = j;
    }
    w.rest += out.substr(i);
    return w;
}

std::string trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

ScreenGrid screenof(const std::string& out)
{
    ScreenGrid g;
    g.feed(out);
    return g;
}

// Columns from..to (1-based) of line 25 of the screen.
std::string lastline(const ScreenGrid& g, int from, int to)
{
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(g.characters()[(screenrows - 1) * screencolumns + c - 1]);
    return trimmed(s);
}

RunResult runtessolve(const TempDir& dir, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{TESSOLVE_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runprogram(argv, {.cwd = dir.path()});
}

std::string madeline(int positions)
{
    return "tessex: lvl.TAB: made the table for the hints: " + std::to_string(positions) + " positions\n";
}

// A session: the level, what is done before it, and its keys.
struct Session {
    const char* name;
    std::string level;
    std::vector<std::string> before;  // tessolve's arguments, run before tessex, the level's name after them
    std::string keys;
    bool solution = false;  // the keys begin with tessolve's keys for the level
};

void PrintTo(const Session& s, std::ostream* os) { *os << s.name; }

// 24 rows: the board reaches line 25, and the line stands after the
// cursor's square.
std::string tallrows()
{
    std::string rows = "######";
    rows += "|#@  #";
    for (int y = 2; y < 22; ++y) rows += "|#    #";
    rows += "|#  ..#|######";
    return rows;
}

const std::string walk = Right + Down + Enter + Right + Right + Enter + Enter + Down + Enter + Backspace + "a" + Home +
                         F(2) + Enter + Left + Escape + F(5) + Down + Right + Enter + Up + F(1) + Right + Enter;

const Session sessions[] = {
    {"PushesDropsAndWalks", bundledlevel("05gates"), {}, walk},
    {"ThePlayedSolution", bundledlevel("03makeway"), {}, Backspace + Right, true},
    {"JumpsOverAStoredSearch",
     bundledlevel("07exits"),
     {"--all"},
     F(6) + F(6) + F(7) + F(8) + F(9) + ShiftF9 + F(10) + F(6) + Enter + Home + walk},
    {"ABoardThatReachesTheLastLine", leveltext(tallrows()), {}, Right + Down + Enter + Down + Down + Right + Enter},
};

class WithAndWithout : public ::testing::TestWithParam<Session> {};

TEST_P(WithAndWithout, OnlyTheHintLineDiffers)
{
    const Session& s = GetParam();
    TempDir plain;
    TempDir hinted;
    std::string keys = s.keys;
    for (const TempDir* d : {&plain, &hinted}) {
        d->write("lvl.TXT", s.level);
        if (!s.before.empty()) {
            std::vector<std::string> args = s.before;
            args.push_back("lvl");
            ASSERT_EQ(runtessolve(*d, args).status, 0);
        }
    }
    if (s.solution) {
        const RunResult k = runtessolve(plain, {"--keys", "lvl"});
        ASSERT_EQ(k.status, 0);
        keys = k.out + keys;
    }
    const RunResult without = runtessex(plain, keys, {"lvl"});
    const RunResult with = runtessex(hinted, keys, {"--hints", "lvl"});
    EXPECT_EQ(with.status, without.status);
    EXPECT_EQ(without.err, "");
    EXPECT_EQ(with.err.rfind("tessex: lvl.TAB: made the table for the hints: ", 0), 0u) << with.err;
    EXPECT_EQ(hinted.read("lvl.AWR"), plain.read("lvl.AWR"));

    const HintWrites w = hintwrites(with.out);
    EXPECT_EQ(w.rest, without.out);
    ASSERT_FALSE(w.texts.empty());
    const bool tall = s.level == leveltext(tallrows());
    bool held = false;
    for (std::size_t i = 0; i < w.texts.size(); ++i) {
        EXPECT_EQ(w.columns[i], tall ? 57 : 1);
        EXPECT_LE(w.texts[i].size(), tall ? 23u : 48u) << w.texts[i];
        held = held || w.texts[i].find("On the way: ") != std::string::npos;
    }
    EXPECT_TRUE(held) << "the session holds no piece";

    const ScreenGrid a = screenof(without.out);
    const ScreenGrid b = screenof(with.out);
    for (int cell = 0; cell < ScreenGrid::cells; ++cell) {
        const int row = cell / screencolumns + 1;
        const int column = cell % screencolumns + 1;
        if (row == screenrows && (tall ? column >= 57 : column <= 48)) continue;
        EXPECT_EQ(a.characters()[cell], b.characters()[cell]) << "line " << row << ", column " << column;
        EXPECT_EQ(a.attributes()[cell], b.attributes()[cell]) << "line " << row << ", column " << column;
    }
    EXPECT_EQ(a.cursorcolumn(), b.cursorcolumn());
    EXPECT_EQ(a.cursorrow(), b.cursorrow());
}

INSTANTIATE_TEST_SUITE_P(Sessions, WithAndWithout, ::testing::ValuesIn(sessions),
                         [](const auto& info) { return info.param.name; });

// Beside a board of 24 rows the line stands after the cursor's square, in
// its short form; the marks of a held piece stand alone there.
TEST(TallBoard, TheLineStandsAfterTheCursorsSquareInShort)
{
    TempDir dir;
    dir.write("lvl.TXT", leveltext(tallrows()));
    const RunResult r = runtessex(dir, Right + Down + Enter + Down + Enter, {"--hints", "lvl"});
    EXPECT_EQ(r.status, 0);
    const HintWrites w = hintwrites(r.out);
    std::vector<std::string> texts;
    for (const std::string& t : w.texts) texts.push_back(trimmed(t));
    // Picked up, pushed down (from where it may go back up), put down.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"To a win: 1 move", "On the way: >v", "On the way: ^>v", "To a win: 1 move"}));
    EXPECT_EQ(lastline(screenof(r.out), 57, 80), "To a win: 1 move");
}

// The level's table and its stored graph as the test reads them.
struct Stored {
    std::unique_ptr<Board> level;
    std::unique_ptr<PosStore> store = std::make_unique<PosStore>();
    MappedFile file;
    LevelTable table;
};

void readstored(const TempDir& dir, const std::string& text, Stored& s)
{
    s.level = loadtext(text);
    ASSERT_EQ(readanswers(*s.store, *s.level, dir.at("lvl")), AnswerLoad::loaded);
    ASSERT_EQ(s.file.open(dir.at("lvl.TAB")), 0);
    auto start = std::make_unique<Board>(*s.level);
    loadboard(*s.store, *start, 0);
    std::string why;
    ASSERT_EQ(readtable(s.table, s.file.bytes(), *start, why), TableRead::good) << why;
}

// The keys from the start to stored position n along its parents: the
// letter of each parent's link to the next.
std::string pathto(const PosStore& store, std::int32_t n)
{
    std::string letters;
    while (n != 0) {
        const std::int32_t p = parentof(store, n);
        int k = 0;
        while (k < linkslots && linktarget(store, p, k) != n) ++k;
        if (k == linkslots) return "";
        letters.insert(letters.begin(), static_cast<char>('A' + k));
        n = p;
    }
    return letters;
}

// What the table says of a position, as the hint line says it.
std::string tabletext(std::uint32_t distance)
{
    if (distance == nowinmoves) return "To a win: none";
    return "To a win: " + std::to_string(distance) + (distance == 1 ? " move" : " moves");
}

// The number after "moves": in tessolve --hint --json's object, "null" kept as it is.
std::string jsonmoves(const std::string& json)
{
    const std::string key = "{\"position\":";
    const std::size_t p = json.find("\"moves\":");
    if (json.rfind(key, 0) != 0 || p == std::string::npos) return "?";
    std::size_t q = p + 8;
    std::string v;
    while (q < json.size() && json[q] != ',') v += json[q++];
    return v;
}

// Every stored position of a session: a search kept whole in the answer
// file, won positions and positions that reach no win among them, then a
// few moves of the explorer's own. tessex walks to each along its parents;
// the hint line of each redraw is the table's, and tessolve's.
TEST(Agreement, TheHintLineTheTableAndTessolveSayTheSameOfEveryStoredPosition)
{
    for (const char* name : {"01first", "07exits"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string text = bundledlevel(name);
        dir.write("lvl.TXT", text);
        ASSERT_EQ(runtessolve(dir, {"--all", "lvl"}).status, 0);
        ASSERT_EQ(runtessex(dir, walk, {"--hints", "lvl"}).status, 0);
        Stored s;
        readstored(dir, text, s);
        if (::testing::Test::HasFatalFailure()) return;

        std::string keys;
        std::vector<std::int32_t> positions;
        for (std::int32_t n = 0; n < slotcount; ++n) {
            if (!slotused(*s.store, n)) continue;
            positions.push_back(n);
            const std::string path = pathto(*s.store, n);
            ASSERT_TRUE(n == 0 || !path.empty()) << "position " << n << " has no path from the start";
            keys += Home + path;
        }
        ASSERT_GT(positions.size(), 1u);
        const RunResult walked = runtessex(dir, keys, {"--hints", "lvl"});
        ASSERT_EQ(walked.status, 0);

        // Each redraw: the panel's position, then the hint line.
        const std::string marker = "Position in mem: " + sgr(15) + "#";
        std::map<std::int32_t, std::string> shown;
        for (std::size_t p = walked.out.find(marker); p != std::string::npos; p = walked.out.find(marker, p + 1)) {
            const std::int32_t n = std::stoi(walked.out.substr(p + marker.size()));
            const HintWrites w = hintwrites(walked.out.substr(p, walked.out.find(marker, p + 1) - p));
            ASSERT_FALSE(w.texts.empty()) << "position " << n;
            shown[n] = trimmed(w.texts.front());
        }
        auto board = std::make_unique<Board>(*s.level);
        for (std::int32_t n : positions) {
            SCOPED_TRACE("position " + std::to_string(n));
            loadboard(*s.store, *board, n);
            const TableEntry e = findposition(s.table, *board);
            ASSERT_TRUE(e.found);
            // A won position is won, whatever the table's search first
            // reached its board by.
            const std::uint32_t d = iswon(*s.store, n) ? 0 : e.distance;
            EXPECT_EQ(shown[n], tabletext(d));
            const RunResult hint = runtessolve(dir, {"--hint", "--json", "--position", std::to_string(n), "lvl"});
            EXPECT_EQ(hint.status, d == nowinmoves ? 1 : 0) << hint.err;
            EXPECT_EQ(jsonmoves(hint.out), d == nowinmoves ? "null" : std::to_string(d)) << hint.out;
        }
    }
}

const std::string smallroom = "######|#@ A #|#  ..#|######";

TEST(MissingTable, ASmallLevelsIsMadeAsTessolveMakesItAndKept)
{
    TempDir dir;
    dir.write("lvl.TXT", leveltext(smallroom));
    const RunResult first = runtessex(dir, "", {"--hints", "lvl"});
    EXPECT_EQ(first.status, 0);
    const std::string made = dir.read("lvl.TAB");
    ASSERT_FALSE(made.empty());
    TempDir other;
    other.write("lvl.TXT", leveltext(smallroom));
    ASSERT_EQ(runtessolve(other, {"--table", "lvl"}).status, 0);
    EXPECT_EQ(made, other.read("lvl.TAB"));
    const std::string figures = runtessolve(other, {"--table", "--json", "--dry-run", "lvl"}).out;
    const std::size_t p = figures.find("\"positions\":");
    ASSERT_NE(p, std::string::npos);
    EXPECT_EQ(first.err, madeline(std::stoi(figures.substr(p + 12))));
    EXPECT_EQ(lastline(screenof(first.out), 1, 48), "To a win: 1 move");

    // The next session reads it and says nothing.
    const RunResult second = runtessex(dir, "", {"--hints", "lvl"});
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(dir.read("lvl.TAB"), made);
}

// A session reads its table whole: another program that cuts the file
// while the session runs does not end it (a mapped file would, with
// SIGBUS, and the session's moves would be lost), and the graph is saved.
TEST(CutTable, LeavesTheSessionAndItsSave)
{
    TempDir dir;
    dir.write("lvl.TXT", bundledlevel("12pluses"));
    ASSERT_EQ(runtessolve(dir, {"--table", "lvl"}).status, 0);
    Child session({TESSEX_PATH, "--hints", "lvl"}, {.cwd = dir.path(), .input = Down + Right});
    ASSERT_TRUE(session.shows("To a win: ", std::chrono::seconds(60)));
    ASSERT_EQ(::truncate(dir.at("lvl.TAB").c_str(), 0), 0);
    // Every push and jump looks boards up in the table.
    std::string keys;
    for (int i = 0; i < 20; ++i) keys += "\x1b[20~" + Enter + Right + Down + Enter;
    session.send(keys + Escape);
    const RunResult r = session.wait(std::chrono::seconds(60));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(dir.exists("lvl.AWR"));
}

// An open room of loose pieces has millions of positions: more than a hint
// makes a table of.
TEST(MissingTable, ALargeLevelsIsLeftToTessolveAndTheSessionGoesOn)
{
    if (sanitized) GTEST_SKIP() << "a search of a million positions is too slow under the sanitizers";
    std::string rows = "##############";
    for (int y = 0; y < 10; ++y) rows += y == 0 ? "|#@$$$$      #" : "|#            #";
    rows += "|##############";
    TempDir dir;
    dir.write("lvl.TXT", leveltext(rows));
    const RunResult r = runtessex(dir, Right + Down + Enter + Right + Enter, {"--hints", "lvl"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "tessex: lvl.TAB: there is no table, and the level has more positions than a hint makes a table of "
              "(1000000); make it with tessolve --table lvl\n");
    EXPECT_FALSE(dir.exists("lvl.TAB"));
    EXPECT_EQ(lastline(screenof(r.out), 1, 48), "No table: run tessolve --table lvl");
    // The session itself is as without hints.
    TempDir plain;
    plain.write("lvl.TXT", leveltext(rows));
    EXPECT_EQ(hintwrites(r.out).rest, runtessex(plain, Right + Down + Enter + Right + Enter, {"lvl"}).out);
    EXPECT_EQ(dir.read("lvl.AWR"), plain.read("lvl.AWR"));
}

// What is done to the table before the session, what standard error says
// then, and the hint line.
struct Refusal {
    const char* name;
    std::function<void(const TempDir&)> spoil;
    std::string said;  // after "tessex: "; one ending in "..." stands for its beginning
    std::string line;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

const std::string again = "; make it again with tessolve --table lvl";

const Refusal refusals[] = {
    {"CutShort",
     [](const TempDir& d) {
         const std::string t = d.read("lvl.TAB");
         d.write("lvl.TAB", t.substr(0, t.size() / 2));
     },
     "lvl.TAB: the table is damaged: ...", "Table refused: run tessolve --table lvl"},
    {"NotATable", [](const TempDir& d) { d.write("lvl.TAB", "hello\n"); }, "lvl.TAB: the table is damaged: ...",
     "Table refused: run tessolve --table lvl"},
    {"AnotherLevels",
     [](const TempDir& d) {
         TempDir other;
         other.write("lvl.TXT", bundledlevel("05gates"));
         ASSERT_EQ(runtessolve(other, {"--table", "lvl"}).status, 0);
         d.write("lvl.TAB", other.read("lvl.TAB"));
     },
     "lvl.TAB: the table was made for another level, or for an older text of this one" + again,
     "Table refused: run tessolve --table lvl"},
    {"TheLevelEditedSince", [](const TempDir& d) { d.write("lvl.TXT", leveltext("######|#@  A#|#  ..#|######")); },
     "lvl.TAB: the table was made for another level, or for an older text of this one" + again,
     "Table refused: run tessolve --table lvl"},
    {"ADirectory",
     [](const TempDir& d) {
         std::filesystem::remove(d.path() / "lvl.TAB");
         std::filesystem::create_directory(d.path() / "lvl.TAB");
     },
     "cannot open lvl.TAB: Is a directory", "Table refused: run tessolve --table lvl"},
    // A changed record is found where a lookup reads its block.
    {"AChangedRecord",
     [](const TempDir& d) {
         std::string t = d.read("lvl.TAB");
         t.back() = static_cast<char>(t.back() ^ 0x5A);
         d.write("lvl.TAB", t);
     },
     "lvl.TAB: the table is damaged: a block of its records does not match its checksum" + again,
     "No hint: a block of the table is damaged"},
};

class RefusedTable : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedTable, IsSaidAndLeftAsItWasAndTheSessionGoesOnWithoutHints)
{
    const Refusal& c = GetParam();
    TempDir dir;
    dir.write("lvl.TXT", leveltext(smallroom));
    ASSERT_EQ(runtessolve(dir, {"--table", "lvl"}).status, 0);
    c.spoil(dir);
    if (::testing::Test::HasFatalFailure()) return;
    const bool isfile = std::filesystem::is_regular_file(dir.path() / "lvl.TAB");
    const std::string table = isfile ? dir.read("lvl.TAB") : "";
    const std::string keys = Right + Down + Enter + Right + Enter;
    const RunResult r = runtessex(dir, keys, {"--hints", "lvl"});
    EXPECT_EQ(r.status, 0);
    const std::string prefix = "tessex: ";
    if (c.said.ends_with("...")) {
        EXPECT_EQ(r.err.rfind(prefix + c.said.substr(0, c.said.size() - 3), 0), 0u) << r.err;
        EXPECT_TRUE(r.err.ends_with(again + "\n")) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    } else {
        EXPECT_EQ(r.err, prefix + c.said + "\n");
    }
    EXPECT_EQ(lastline(screenof(r.out), 1, 48), c.line);
    EXPECT_EQ(isfile ? dir.read("lvl.TAB") : "", table);
    EXPECT_EQ(std::filesystem::is_regular_file(dir.path() / "lvl.TAB"), isfile);

    // The session is played as without hints.
    TempDir plain;
    plain.write("lvl.TXT", dir.read("lvl.TXT"));
    EXPECT_EQ(hintwrites(r.out).rest, runtessex(plain, keys, {"lvl"}).out);
    EXPECT_EQ(dir.read("lvl.AWR"), plain.read("lvl.AWR"));

    // tessolve --hint refuses it in the same words.
    const RunResult hint = runtessolve(dir, {"--hint", "lvl"});
    EXPECT_EQ(hint.status, 2);
    EXPECT_EQ(hint.err.substr(std::string("tessolve").size()), r.err.substr(std::string("tessex").size()));
}

// The line names the level as it was named, but never with a byte that
// the terminal would take for something else than a character.
TEST(HintLine, ANameThatTheScreenCannotShowIsLeftOut)
{
    TempDir dir;
    const std::string name = "a\x1b[2Jb";
    dir.write(name + ".TXT", leveltext(smallroom));
    dir.write(name + ".TAB", "hello\n");
    const RunResult r = runtessex(dir, "", {"--hints", name});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(lastline(screenof(r.out), 1, 48), "Table refused: run tessolve --table");
    EXPECT_EQ(r.out.find(name), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Tables, RefusedTable, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tess::testing
