// Damaged answer files as the four programs see them. The file is one that
// the solver wrote (tessolve --all on 05gates), then changed. With its
// checksum beside it, every changed bit is refused; without it, what the
// level's rules cannot allow is refused all the same: a won flag, a zeroed
// block, a move count, a cell, a link. Each program refuses such a file as
// it refuses any damaged one and leaves it, and its checksum, as they were;
// the file as it was written passes all four, as does every file they
// write one after the other.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "files/attribute.hpp"
#include "files/checksum.hpp"
#include "tests/support/leveltext.hpp"
#include "tests/support/process.hpp"
#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

constexpr int width = 11;  // 05gates
constexpr int height = 5;

// The checksum attribute of the file, none when it carries none.
std::optional<std::string> checksumof(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string value;
    Attribute a = getattribute(fd, checksumattribute, value, 256);
    ::close(fd);
    if (a != Attribute::done) return std::nullopt;
    return value;
}

// Takes the attribute off, as a copy that drops attributes would; false
// where the file system takes none.
bool dropchecksum(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    Attribute a = removeattribute(fd, checksumattribute);
    ::close(fd);
    return a == Attribute::done || a == Attribute::absent;
}

RunResult run(const char* program, const std::vector<std::string>& args, const TempDir& dir, std::string input = "")
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return runprogram(argv, {.cwd = dir.path(), .input = std::move(input)});
}

// Each program on lvl.AWR, refusing it in the same words: the explorer
// stops before its first screen with its own text, the viewer and the graph
// say so, the solver writes nothing.
void expectrefusedbyall(const TempDir& dir, const std::string& what)
{
    SCOPED_TRACE(what);
    const std::string before = dir.read("lvl.AWR");
    const std::optional<std::string> checksum = checksumof(dir.at("lvl.AWR"));

    struct Refusal {
        const char* program;
        std::string name;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;
    };
    const Refusal refusals[] = {
        {TESSEX_PATH, "tessex", {}, "lvl\n" + Enter, 1, greeting + bailouttext("Damaged answer file")},
        {TESSVIEW_PATH, "tessview", {"--png", "p.png", "--position", "0", "lvl"}, "", 1, ""},
        {TESSOLVE_PATH, "tessolve", {"lvl"}, "", 2, ""},
        {TESSGRAPH_PATH, "tessgraph", {"lvl"}, "", 1, ""},
    };
    for (const Refusal& r : refusals) {
        RunResult result = run(r.program, r.args, dir, r.input);
        EXPECT_EQ(result.status, r.status) << r.name;
        EXPECT_EQ(result.out, r.out) << r.name;
        EXPECT_EQ(result.err, r.name + ": lvl.AWR: damaged answer file\n");
    }
    EXPECT_FALSE(dir.exists("p.png"));
    EXPECT_TRUE(dir.read("lvl.AWR") == before);
    EXPECT_EQ(checksumof(dir.at("lvl.AWR")), checksum);
}

// The solver's whole store of 05gates in lvl.AWR, with its checksum.
class Damage : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.write("lvl.TXT", bundledlevel("05gates"));
        ASSERT_EQ(run(TESSOLVE_PATH, {"--all", "lvl"}, dir).status, 0);
        file = dir.read("lvl.AWR");
    }
    TempDir dir;
    std::string file;
};

std::span<const std::uint8_t> bytesof(const std::string& s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST_F(Damage, TheFileAsWrittenPassesEveryProgram)
{
    // Where the file system keeps it, the checksum is that of the bytes.
    if (std::optional<std::string> c = checksumof(dir.at("lvl.AWR"))) {
        EXPECT_EQ(*c, checksumtext(bytesof(file)));
    }
    RunResult graph = run(TESSGRAPH_PATH, {"--json", "lvl"}, dir);
    EXPECT_EQ(graph.status, 0) << graph.err;
    EXPECT_EQ(graph.out.rfind("{\"positions\":241,", 0), 0u) << graph.out;
    RunResult viewer = run(TESSVIEW_PATH, {"--png", "p.png", "--won", "lvl"}, dir);
    EXPECT_EQ(viewer.status, 0) << viewer.out << viewer.err;
    RunResult solver = run(TESSOLVE_PATH, {"lvl"}, dir);
    EXPECT_EQ(solver.status, 0) << solver.err;
    RunResult explorer = runtessex(dir, "lvl\n" + F(9) + Escape);
    EXPECT_EQ(explorer.status, 0);
    EXPECT_NE(explorer.out.find("YOU HAVE WON!"), std::string::npos);
    // Saved again with nothing new, the same bytes and the same checksum.
    EXPECT_TRUE(dir.read("lvl.AWR") == file);
    // Without the attribute the file is read as before it was kept.
    if (!dropchecksum(dir.at("lvl.AWR"))) GTEST_SKIP() << "the file system takes no user attributes";
    EXPECT_EQ(run(TESSGRAPH_PATH, {"lvl"}, dir).status, 0);
    EXPECT_EQ(run(TESSVIEW_PATH, {"--png", "p.png", "--position", "0", "lvl"}, dir).status, 0);
    EXPECT_EQ(runtessex(dir, "lvl\n" + Escape).status, 0);
}

TEST_F(Damage, WithTheChecksumEveryBitChangedIsRefused)
{
    if (!checksumof(dir.at("lvl.AWR"))) GTEST_SKIP() << "the file system takes no user attributes";
    // A spread of bytes over the slotmap, the headers and the cells, one
    // bit of each.
    for (int i = 0; i < 48; ++i) {
        const std::size_t at = i == 0 ? 0 : (file.size() - 1) * static_cast<std::size_t>(i) / 47;
        std::string changed = file;
        changed[at] = static_cast<char>(changed[at] ^ (1 << (i % 8)));
        dir.write("lvl.AWR", changed);
        expectrefusedbyall(dir, "bit " + std::to_string(i % 8) + " of byte " + std::to_string(at));
    }
    // What the checksum alone catches: the count of a position with none
    // below it raised, as a count that a shorter path left behind would
    // stand. Here the won position's, which says how long the solution is.
    const AnswerImage image(file, width, height);
    for (int n = 1; n < image.records(); ++n) {
        if (image.won(n) != 1) continue;
        std::string changed = file;
        const std::size_t at = 8192 + static_cast<std::size_t>(n * image.recbytes);
        changed[at] = static_cast<char>(changed[at] ^ 0x40);
        dir.write("lvl.AWR", changed);
        expectrefusedbyall(dir, "the won position's count raised by 64");
    }
}

// The records of the file, for picking what to change.
struct Records {
    AnswerImage image;
    std::size_t at(int n, int o) const { return 8192 + static_cast<std::size_t>(n * image.recbytes + o); }
    int first(const std::function<bool(int)>& wanted) const
    {
        for (int n = 1; n < image.records(); ++n)
            if (wanted(n)) return n;
        return -1;
    }
    bool haschild(int p) const
    {
        for (int n = 1; n < image.records(); ++n)
            if (image.parent(n) == p && image.moves(n) == image.moves(p) + 1) return true;
        return false;
    }
};

struct DamageCase {
    const char* what;
    std::function<void(const Records&, std::string&)> change;
};

void setword(std::string& f, std::size_t at, int v)
{
    f[at] = static_cast<char>(v & 0xFF);
    f[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}

const DamageCase damagecases[] = {
    {"a won flag set on a position without moves",
     [](const Records& r, std::string& f) {
         const int n = r.first([&](int m) { return r.image.won(m) == 0 && r.image.links(m).empty(); });
         f[r.at(n, 4)] = 1;
     }},
    {"a won flag set on a position with moves",
     [](const Records& r, std::string& f) {
         f[r.at(r.first([&](int m) { return !r.image.links(m).empty(); }), 4)] = 1;
     }},
    {"the won flag cleared",
     [](const Records& r, std::string& f) { f[r.at(r.first([&](int m) { return r.image.won(m) == 1; }), 4)] = 0; }},
    {"a block of 4 KiB zeroed", [](const Records& r, std::string& f) { f.replace(r.at(40, 0), 4096, 4096, '\0'); }},
    {"a move count lowered",
     [](const Records& r, std::string& f) {
         const int n = r.first([&](int m) { return r.image.moves(m) == r.image.moves(r.image.parent(m)) + 1; });
         setword(f, r.at(n, 0), r.image.moves(n) - 1);
     }},
    {"a move count raised above a child's",
     [](const Records& r, std::string& f) {
         const int n = r.first([&](int m) { return r.haschild(m); });
         setword(f, r.at(n, 0), r.image.moves(n) + 1);
     }},
    {"a wall made floor", [](const Records& r, std::string& f) { setword(f, r.at(7, 126), 0x20); }},
    {"a piece's cell given to another piece",
     [](const Records& r, std::string& f) {
         const int n = r.image.records() - 1;
         for (int i = 0; i < width * height; ++i)
             if (r.image.word(n, 126 + 2 * i) == 'A') {
                 setword(f, r.at(n, 126 + 2 * i), 'B');
                 return;
             }
     }},
    {"a link aimed at another position",
     [](const Records& r, std::string& f) { setword(f, r.at(0, 6), r.image.records() - 1); }},
    {"a link's cell moved",
     [](const Records& r, std::string& f) {
         const int n = r.first([&](int m) { return !r.image.links(m).empty() && r.image.link(m, 0).tox > 1; });
         f[r.at(n, 10)] = static_cast<char>(r.image.link(n, 0).tox - 1);
     }},
};

TEST_F(Damage, WithoutTheChecksumWhatTheRulesCannotAllowIsRefused)
{
    const Records records{AnswerImage(file, width, height)};
    for (const DamageCase& c : damagecases) {
        std::string changed = file;
        c.change(records, changed);
        ASSERT_NE(changed, file) << c.what;
        dir.write("lvl.AWR", changed);
        if (!dropchecksum(dir.at("lvl.AWR"))) GTEST_SKIP() << "the file system takes no user attributes";
        expectrefusedbyall(dir, c.what);
    }
}

// The files the programs write, one after the other on one level, pass
// them all: the solution played in the explorer, the solver's whole search
// merged into that file, and the explorer's session on it again. Levels of
// every kind of tile.
TEST(Written, EveryFileTheProgramsWritePassesThemAll)
{
    for (const char* name : {"05gates", "07exits", "08crumble", "09ankh", "10sleeper", "11barrier", "12pluses",
                             "13blobs", "14sliders", "21goo"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        dir.write("lvl.TXT", bundledlevel(name));
        RunResult keys = run(TESSOLVE_PATH, {"--keys", "lvl"}, dir);
        ASSERT_EQ(keys.status, 0) << keys.err;
        ASSERT_EQ(runtessex(dir, "lvl\n" + keys.out).status, 0);
        EXPECT_EQ(run(TESSGRAPH_PATH, {"lvl"}, dir).status, 0);
        RunResult all = run(TESSOLVE_PATH, {"--all", "lvl"}, dir);
        EXPECT_EQ(all.status, 0) << all.err;
        RunResult graph = run(TESSGRAPH_PATH, {"lvl"}, dir);
        EXPECT_EQ(graph.status, 0) << graph.err;
        RunResult explorer = runtessex(dir, "lvl\n" + F(9) + Home + F(7) + F(8) + Escape);
        EXPECT_EQ(explorer.status, 0);
        EXPECT_EQ(explorer.out.find("Damaged answer file"), std::string::npos);
        EXPECT_EQ(run(TESSVIEW_PATH, {"--png", "p.png", "--won", "lvl"}, dir).status, 0);
    }
}

// A small level of random tiles: every kind of floor, tile and piece, a
// ring mostly of walls, and now and then slider lines naming any cell.
std::string randomlevel(std::mt19937& rng)
{
    const std::string tiles = "          .:*,#=-&\"$+%/@ABCDab";
    const int w = 3 + static_cast<int>(rng() % 7);
    const int h = 3 + static_cast<int>(rng() % 5);
    std::string text;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool ring = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            text += ring && rng() % 8 != 0 ? '#' : tiles[rng() % tiles.size()];
        }
        text += "\r\n";
    }
    text += "!\r\n";
    if (rng() % 3 == 0) {
        for (int k = 0; k < 2; ++k)
            text += std::to_string(1 + rng() % static_cast<unsigned>(w)) + "," +
                    std::to_string(1 + rng() % static_cast<unsigned>(h)) + "\r\n";
        text += "!\r\n";
    }
    return text;
}

std::string randomkeys(std::mt19937& rng)
{
    const std::string keys[] = {Up, Down, Left, Right, Enter, Enter, Backspace, Home, "A", "b", "c", F(7)};
    std::string s;
    for (int i = 0; i < 300; ++i) s += keys[rng() % std::size(keys)];
    return s;
}

// Whatever the level, the files that the solver and the explorer write on
// it are taken by every load: an odd tile next to another does not make a
// board the checks think the rules cannot bring about.
TEST(Written, FilesOfRandomLevelsPassAsTheProgramsWriteThem)
{
    std::mt19937 rng(2031);
    for (int i = 0; i < 40; ++i) {
        TempDir dir;
        const std::string level = randomlevel(rng);
        SCOPED_TRACE(level);
        dir.write("lvl.TXT", level);
        // A level without an "@" is refused by the solver; the explorer
        // plays it all the same.
        run(TESSOLVE_PATH, {"--all", "--max-positions", "3000", "lvl"}, dir);
        for (int session = 0; session < 2; ++session) {
            RunResult r = runtessex(dir, "lvl\n" + randomkeys(rng));
            ASSERT_EQ(r.status, 0);
            ASSERT_EQ(r.out.find("Damaged answer file"), std::string::npos);
        }
        RunResult graph = run(TESSGRAPH_PATH, {"lvl"}, dir);
        EXPECT_EQ(graph.status, 0) << graph.err;
    }
}

TEST_F(Damage, AChecksumThatDoesNotMatchIsDamage)
{
    int fd = ::open(dir.at("lvl.AWR").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    Attribute a = setattribute(fd, checksumattribute, "fnv1a64:0000000000000000");
    ::close(fd);
    if (a == Attribute::unsupported) GTEST_SKIP() << "the file system takes no user attributes";
    ASSERT_EQ(a, Attribute::done);
    expectrefusedbyall(dir, "the bytes as written, another checksum");
}

}  // namespace
}  // namespace tess::testing
