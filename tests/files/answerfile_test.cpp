// The answer file on disk: the bytes written, the round trip, the files that
// are refused when loading (and stay as they were), and the saves that fail
// (and leave the previous file as it was).
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "files/answerfile.hpp"
#include "files/attribute.hpp"
#include "files/checksum.hpp"
#include "files/rescue.hpp"
#include "graph/record.hpp"
#include "graph/walks.hpp"
#include "rules/movesearch.hpp"
#include "tests/graph/testgraph.hpp"
#include "tests/support/readonly.hpp"
#include "tests/support/sizelimit.hpp"
#include "tests/support/tempdir.hpp"

// Beside AnswerLoad, where the test framework looks for it.
namespace tess {

void PrintTo(AnswerLoad r, std::ostream* os)
{
    *os << (r == AnswerLoad::loaded ? "loaded" : r == AnswerLoad::fresh ? "fresh" : "damaged");
}

}  // namespace tess

namespace tess::testing {
namespace {

using Bytes = std::vector<unsigned char>;

// The checksum attribute of the file at path: empty when it carries none.
std::string checksumof(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string value;
    if (fd >= 0 && getattribute(fd, checksumattribute, value, 256) != Attribute::done) value.clear();
    if (fd >= 0) ::close(fd);
    return value;
}

// Sets it; false where the file system takes no user attributes.
bool setchecksum(const std::string& path, const std::string& value)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool set = setattribute(fd, checksumattribute, value) == Attribute::done;
    ::close(fd);
    return set;
}

bool dropchecksum(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const Attribute a = removeattribute(fd, checksumattribute);
    ::close(fd);
    return a != Attribute::failed;
}

// A store of `count` positions of the 10 x 10 level.
std::unique_ptr<PosStore> chainstore(int count)
{
    auto s = std::make_unique<PosStore>();
    auto b = tenbyten();
    fillchain(*s, *b, count);
    return s;
}

struct stat statof(const std::string& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

TEST(SaveAnswers, FileIsTheUsedPartOfTheArea)
{
    struct Case {
        int positions;
        std::size_t length;
    };
    for (Case c : {Case{1, 8'518}, Case{100, 40'792}, Case{200, 73'392}}) {
        SCOPED_TRACE(c.positions);
        TempDir dir;
        auto s = chainstore(c.positions);
        ASSERT_TRUE(saveanswers(*s, dir.at("maze1")));
        Bytes file = readfile(dir.at("maze1.AWR"));
        EXPECT_EQ(file.size(), c.length);
        EXPECT_EQ(file, imageof(*s));
        EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{"maze1.AWR"});
    }
}

TEST(SaveAnswers, ThreePositionsMarkTheFirstSlotmapByte)
{
    TempDir dir;
    auto s = chainstore(3);
    ASSERT_TRUE(saveanswers(*s, dir.at("maze1")));
    Bytes file = readfile(dir.at("maze1.AWR"));
    ASSERT_EQ(file.size(), 8192u + 3 * 326);
    EXPECT_EQ(file[0], 0xE0);
    EXPECT_EQ(std::count(file.begin() + 1, file.begin() + 8192, 0), 8191);
    // Position 1: moves 1, parent 0, reached from position 0 by link 0.
    EXPECT_EQ(file[8192 + 326], 1);
    EXPECT_EQ(file[8192 + 6], 1);
}

TEST(SaveAnswers, NewFileGetsReadAndWriteLessTheUmask)
{
    struct Case {
        mode_t umask;
        mode_t mode;
    };
    for (Case c : {Case{022, 0644}, Case{077, 0600}, Case{002, 0664}}) {
        SCOPED_TRACE(c.umask);
        TempDir dir;
        mode_t old = ::umask(c.umask);
        auto s = chainstore(1);
        EXPECT_TRUE(saveanswers(*s, dir.at("maze1")));
        ::umask(old);
        EXPECT_EQ(statof(dir.at("maze1.AWR")).st_mode & 07777, c.mode);
    }
}

TEST(SaveAnswers, ReplacesTheFileKeepingItsMode)
{
    TempDir dir;
    writefile(dir.at("maze1.AWR"), Bytes(5000, 0xAA));
    ::chmod(dir.at("maze1.AWR").c_str(), 0640);
    ino_t before = statof(dir.at("maze1.AWR")).st_ino;
    auto s = chainstore(2);
    ASSERT_TRUE(saveanswers(*s, dir.at("maze1")));
    EXPECT_EQ(readfile(dir.at("maze1.AWR")), imageof(*s));
    struct stat st = statof(dir.at("maze1.AWR"));
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_NE(st.st_ino, before);  // a new file renamed into place
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{"maze1.AWR"});
}

TEST(SaveAnswers, SymbolicLinkIsFollowedToItsTarget)
{
    TempDir dir;
    std::filesystem::create_directory(dir.at("store"));
    writefile(dir.at("store/real.AWR"), Bytes(100, 1));
    ::chmod(dir.at("store/real.AWR").c_str(), 0604);
    ASSERT_EQ(::symlink("store/real.AWR", dir.at("maze1.AWR").c_str()), 0);
    auto s = chainstore(2);
    ASSERT_TRUE(saveanswers(*s, dir.at("maze1")));
    EXPECT_TRUE(S_ISLNK(statof(dir.at("maze1.AWR")).st_mode));
    EXPECT_EQ(readfile(dir.at("store/real.AWR")), imageof(*s));
    EXPECT_EQ(statof(dir.at("store/real.AWR")).st_mode & 07777, 0604u);
    EXPECT_EQ(listdir(dir.at("store")), std::vector<std::string>{"real.AWR"});
}

TEST(SaveAnswers, SavedAndLoadedAgainGivesTheSameBytes)
{
    TempDir dir;
    auto s = chainstore(40);
    // A store the walks have changed: every move from position 0 to a
    // position of the chain is recorded, linked, and shortens its path.
    auto walks = std::make_unique<Walks>();
    auto search = std::make_unique<MoveSearch>();
    auto start = tenbyten();
    freshstore(*std::make_unique<PosStore>(), *start);
    int shortened = 0;
    eachmove(*search, *start, true, [&](const FoundMove& f, const Board& after) {
        const int to = findboard(*s, after);
        if (to <= 0) return Flow::go;
        shortened += movesof(*s, to) > 1;
        recordmove(*s, *walks, after, 0, {{f.fromx, f.fromy}, {f.tox, f.toy}}, f.won);
        return Flow::go;
    });
    ASSERT_GT(shortened, 0);
    ASSERT_TRUE(saveanswers(*s, dir.at("maze1")));

    auto again = std::make_unique<PosStore>();
    auto b = tenbyten();
    b->board = {};
    b->gategroup = {};
    ASSERT_EQ(loadanswers(*again, *b, dir.at("maze1")), AnswerLoad::loaded);
    EXPECT_EQ(imageof(*again), imageof(*s));
    EXPECT_EQ(b->board[1][1], 0x41u);  // the level as parsed
    EXPECT_EQ(b->gategroup[4][4], 1);  // gate groups in place
    loadboard(*again, *b, 17);
    EXPECT_EQ(findboard(*again, *b), 17);  // index rebuilt

    ASSERT_TRUE(saveanswers(*again, dir.at("maze2")));
    EXPECT_EQ(readfile(dir.at("maze2.AWR")), readfile(dir.at("maze1.AWR")));
}

TEST(SaveAnswers, TwoFreshStartsWriteTheSameFile)
{
    TempDir dir;
    Bytes first;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto s = std::make_unique<PosStore>();
        auto b = tenbyten();
        ASSERT_EQ(loadanswers(*s, *b, dir.at("maze1")), AnswerLoad::fresh);
        ASSERT_TRUE(saveanswers(*s, dir.at("maze1")));
        Bytes file = readfile(dir.at("maze1.AWR"));
        EXPECT_EQ(file.size(), 8'518u);
        if (run == 0)
            first = file;
        else
            EXPECT_EQ(file, first);
        std::filesystem::remove(dir.at("maze1.AWR"));
    }
}

TEST(LoadAnswers, WithoutAFileTheStoreStartsFresh)
{
    TempDir dir;
    std::filesystem::create_directory(dir.at("dirname.AWR"));  // cannot be opened for writing
    for (std::string name : {"missing", "dirname"}) {
        SCOPED_TRACE(name);
        auto s = std::make_unique<PosStore>();
        auto b = loadrows("#B@|.:*");
        ASSERT_EQ(loadanswers(*s, *b, dir.at(name)), AnswerLoad::fresh);
        EXPECT_EQ(s->recbytes, 138);
        EXPECT_EQ(answerlength(*s), 8192u + 138);
        EXPECT_EQ(storedcell(*s, 0, 1, 0), 0x41);  // relabelled
        EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{"dirname.AWR"});
    }
}

struct DamagedCase {
    std::string name;
    std::function<void(Bytes&)> damage;
    std::string level = "10x10";
};

// Offsets in the image of three 10 x 10 positions.
constexpr std::size_t record1 = 8192 + 326;
constexpr std::size_t record2 = 8192 + 2 * 326;
constexpr std::size_t cells = 2 * 10 * 10;

std::vector<DamagedCase> damagedcases()
{
    return {
        {"truncated by one byte", [](Bytes& f) { f.pop_back(); }},
        {"one byte too long", [](Bytes& f) { f.push_back(0); }},
        {"empty", [](Bytes& f) { f.clear(); }},
        {"longer than the area", [](Bytes& f) { f.resize(areasize + 1); }},
        {"slot 0 not in use", [](Bytes& f) { f[0] = 0x60; }},
        {"a parent naming a free slot", [](Bytes& f) { f[record2 + 2] = 5; }},
        {"a link target naming a free slot", [](Bytes& f) { f[record2 + 6] = 9; }},
        {"a target after an empty entry naming a free slot", [](Bytes& f) { f[record2 + 6 + 6 * 3] = 9; }},
        {"a used slot past the end of the area",
         [](Bytes& f) {
             f.resize(areasize);
             f[15'312 / 8] |= 0x80 >> (15'312 % 8);
         }},
        {"written for a level of another size", [](Bytes&) {}, "3x2"},
        // What no run of the programs writes, though every slot named is in use.
        {"a gap in the used slots", [](Bytes& f) { f[0] = 0xA0; }},
        {"moves no more than the parent's", [](Bytes& f) { f[record2] = 1; }},
        {"position 0 won", [](Bytes& f) { f[8192 + 4] = 1; }},
        {"a won flag that no move gives", [](Bytes& f) { f[record2 + 4] = 1; }},
        {"a won flag of 2", [](Bytes& f) { f[record1 + 4] = 2; }},
        {"the spare byte set", [](Bytes& f) { f[record1 + 5] = 1; }},
        {"a parent that does not link to its child", [](Bytes& f) { f[8192 + 6] = 2; }},
        {"a link to the position itself", [](Bytes& f) { f[record1 + 6] = 1; }},
        {"a link's cell off the board", [](Bytes& f) { f[8192 + 8] = 10; }},
        {"a link whose move is not the rules'", [](Bytes& f) { f[8192 + 10] ^= 1; }},
        {"two records with the same cells",
         [](Bytes& f) { std::copy_n(f.begin() + record1 + 126, cells, f.begin() + record2 + 126); }},
        {"a board with a wall gone", [](Bytes& f) { f[record2 + 126] = 0x20; }},
        {"a record zeroed", [](Bytes& f) { std::fill_n(f.begin() + record2, 326, 0); }},
    };
}

TEST(LoadAnswers, DamagedFilesAreRefusedAndLeftAsTheyWere)
{
    const std::vector<DamagedCase> cases = damagedcases();
    const Bytes valid = imageof(*chainstore(3));
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Bytes file = valid;
        c.damage(file);
        writefile(dir.at("maze1.AWR"), file);
        auto s = std::make_unique<PosStore>();
        auto b = c.level == "3x2" ? loadrows("#A#|# @") : tenbyten();
        EXPECT_EQ(loadanswers(*s, *b, dir.at("maze1")), AnswerLoad::damaged);
        EXPECT_EQ(readfile(dir.at("maze1.AWR")), file);
        EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{"maze1.AWR"});
    }

    // The undamaged image itself is taken.
    TempDir dir;
    writefile(dir.at("maze1.AWR"), valid);
    auto s = std::make_unique<PosStore>();
    auto b = tenbyten();
    EXPECT_EQ(loadanswers(*s, *b, dir.at("maze1")), AnswerLoad::loaded);
}

// A front end handed the answer file's bytes takes and refuses what the
// file on disk would give, and a store taken from them saves as those bytes.
TEST(TakeAnswers, BytesAreTakenAndRefusedAsTheFileIs)
{
    const Bytes valid = imageof(*chainstore(3));
    for (const DamagedCase& c : damagedcases()) {
        SCOPED_TRACE(c.name);
        Bytes file = valid;
        c.damage(file);
        auto s = std::make_unique<PosStore>();
        auto b = c.level == "3x2" ? loadrows("#A#|# @") : tenbyten();
        EXPECT_EQ(takeanswers(*s, *b, std::span<const std::uint8_t>(file)), AnswerLoad::damaged);
    }

    auto s = std::make_unique<PosStore>();
    auto b = tenbyten();
    ASSERT_EQ(takeanswers(*s, *b, std::span<const std::uint8_t>(valid)), AnswerLoad::loaded);
    std::span<const std::uint8_t> image = answerimage(*s);
    EXPECT_TRUE(Bytes(image.begin(), image.end()) == valid);
    // The index is rebuilt: a board of the file is found at its own slot.
    loadboard(*s, *b, 2);
    EXPECT_EQ(findboard(*s, *b), 2);

    // No file: the fresh store, as loadanswers builds it where none opens.
    TempDir dir;
    auto fromdisk = std::make_unique<PosStore>();
    auto b2 = loadrows("#B@|.:*");
    ASSERT_EQ(loadanswers(*fromdisk, *b2, dir.at("missing")), AnswerLoad::fresh);
    auto given = std::make_unique<PosStore>();
    auto b3 = loadrows("#B@|.:*");
    ASSERT_EQ(takeanswers(*given, *b3, std::nullopt), AnswerLoad::fresh);
    EXPECT_TRUE(imageof(*given) == imageof(*fromdisk));
}

TEST(LoadAnswers, PipeUnderTheAnswerNameIsDamagedRatherThanWaitedFor)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.at("maze1.AWR").c_str(), 0600), 0);
    auto s = std::make_unique<PosStore>();
    auto b = tenbyten();
    EXPECT_EQ(loadanswers(*s, *b, dir.at("maze1")), AnswerLoad::damaged);
}

// A file that may not be written must make the save fail. Permission bits
// do not stop root, so root gets the immutable attribute instead.
TEST(SaveAnswers, ReadOnlyFileCannotBeSavedAndStaysAsItWas)
{
    TempDir dir;
    std::string file = dir.at("maze1.AWR");
    writefile(file, Bytes(700, 0x33));
    ::chmod(file.c_str(), 0444);
    std::unique_ptr<Immutable> guard;
    if (::geteuid() == 0) {
        guard = std::make_unique<Immutable>(file);
        if (!guard->set) GTEST_SKIP() << "running as root where the immutable attribute cannot be set";
    }
    auto s = chainstore(3);
    EXPECT_FALSE(saveanswers(*s, dir.at("maze1")));
    EXPECT_EQ(readfile(file), Bytes(700, 0x33));
    EXPECT_EQ(statof(file).st_mode & 07777, 0444u);
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{"maze1.AWR"});
}

TEST(SaveAnswers, NamesThatCannotBeOpenedForWritingChangeNothing)
{
    struct Case {
        std::string name;
        std::function<void(const TempDir&)> prepare;
        std::string level;  // the name given to saveanswers, inside the directory
    };
    const std::vector<Case> cases = {
        {"the name is a directory",
         [](const TempDir& d) {
             std::filesystem::create_directory(d.at("maze1.AWR"));
             writefile(d.at("maze1.AWR/inside"), Bytes(3, 7));
         },
         "maze1"},
        {"the name is a link to itself", [](const TempDir& d) { ::symlink("maze1.AWR", d.at("maze1.AWR").c_str()); },
         "maze1"},
        {"the path leads through a plain file", [](const TempDir& d) { writefile(d.at("plain"), Bytes(3, 7)); },
         "plain/maze1"},
        {"the name is a pipe nobody reads", [](const TempDir& d) { ::mkfifo(d.at("maze1.AWR").c_str(), 0600); },
         "maze1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.prepare(dir);
        std::vector<std::string> before = listdir(dir.path());
        auto s = chainstore(3);
        EXPECT_FALSE(saveanswers(*s, dir.at(c.level)));
        EXPECT_EQ(listdir(dir.path()), before);
    }
    TempDir dir;
    std::filesystem::create_directory(dir.at("maze1.AWR"));
    writefile(dir.at("maze1.AWR/inside"), Bytes(3, 7));
    EXPECT_FALSE(saveanswers(*chainstore(1), dir.at("maze1")));
    EXPECT_EQ(listdir(dir.at("maze1.AWR")), std::vector<std::string>{"inside"});
    EXPECT_EQ(readfile(dir.at("maze1.AWR/inside")), Bytes(3, 7));
}

// Saves in a child whose files may not grow past 20,000 bytes, so that the
// write of a 73,392-byte image fails part way; true when the save said so.
bool saveisrefusedpastlimit(const PosStore& s, const std::string& name)
{
    return testing::refusedpastlimit(20'000, [&] { return saveanswers(s, name); });
}

TEST(SaveAnswers, WriteFailingPartWayKeepsThePreviousFile)
{
    TempDir dir;
    auto previous = chainstore(1);
    ASSERT_TRUE(saveanswers(*previous, dir.at("maze1")));
    Bytes before = readfile(dir.at("maze1.AWR"));
    auto s = chainstore(200);
    EXPECT_TRUE(saveisrefusedpastlimit(*s, dir.at("maze1")));
    EXPECT_EQ(readfile(dir.at("maze1.AWR")), before);
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{"maze1.AWR"});
}

TEST(SaveAnswers, WriteFailingPartWayLeavesNoNewFile)
{
    TempDir dir;
    auto s = chainstore(200);
    EXPECT_TRUE(saveisrefusedpastlimit(*s, dir.at("maze1")));
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{});
}

// A symbolic link is followed to an existing file, also by way of a second
// link; one that leads to no file is not followed, so that nothing is made
// where it points, and the save says why.
TEST(SaveAnswers, FollowsALinkToAFileButNotOneThatLeadsNowhere)
{
    struct Case {
        std::string name;
        std::string first;  // what maze1.AWR points to
        std::string why;    // after the answer file's path
    };
    const std::vector<Case> cases = {
        {"a link to no file", "store/real.AWR", ": a symbolic link to store/real.AWR, which does not exist"},
        {"a link to a link to no file", "store/hop.AWR", ": a symbolic link to store/hop.AWR, which leads to no file"},
        {"a link into no directory", "gone/real.AWR", ": a symbolic link to gone/real.AWR, which does not exist"},
    };
    auto s = chainstore(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::create_directory(dir.at("store"));
        ASSERT_EQ(::symlink(c.first.c_str(), dir.at("maze1.AWR").c_str()), 0);
        ASSERT_EQ(::symlink("real.AWR", dir.at("store/hop.AWR").c_str()), 0);
        SaveFailure failure;
        EXPECT_FALSE(saveanswers(*s, dir.at("maze1"), failure));
        EXPECT_EQ(failure.why, dir.at("maze1.AWR") + c.why + "; it is not followed");
        EXPECT_FALSE(failure.rescued);
        EXPECT_EQ(listdir(dir.at("store")), std::vector<std::string>{"hop.AWR"});
        EXPECT_EQ(listdir(dir.path()), (std::vector<std::string>{"maze1.AWR", "store"}));
        EXPECT_TRUE(S_ISLNK(statof(dir.at("maze1.AWR")).st_mode));

        // With the file there, the same save goes through the links to it.
        writefile(dir.at("store/real.AWR"), Bytes(5, 1));
        if (c.first.starts_with("gone")) continue;
        ASSERT_TRUE(saveanswers(*s, dir.at("maze1")));
        EXPECT_EQ(readfile(dir.at("store/real.AWR")), imageof(*s));
        EXPECT_TRUE(S_ISLNK(statof(dir.at("store/hop.AWR")).st_mode));
    }
}

// Where no temporary file can be made beside the answer file, it is written
// in place (the same inode). A file name so long that the temporary name
// would pass the file system's limit stops root too; permission bits stop
// only other users, and root gets the immutable attribute on the directory.
TEST(SaveAnswers, WithoutRoomForATemporaryFileTheFileIsWrittenInPlace)
{
    struct Case {
        std::string name;
        std::string target;  // the file the answer name stands for
        bool lockdirectory;
    };
    const std::string longname = std::string(246, 'a') + ".AWR";  // 250 bytes
    for (const Case& c : {Case{"a file name with no room for a temporary name", longname, false},
                          Case{"a directory that takes no new file", "maze1.AWR", true}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::create_directory(dir.at("store"));
        std::string target = dir.at("store/" + c.target);
        writefile(target, Bytes(9'000, 0x55));
        if (c.target != "maze1.AWR") ::symlink(("store/" + c.target).c_str(), dir.at("maze1.AWR").c_str());
        std::string name = c.target == "maze1.AWR" ? dir.at("store/maze1") : dir.at("maze1");
        ino_t inode = statof(target).st_ino;

        std::unique_ptr<Immutable> guard;
        if (c.lockdirectory) {
            if (::geteuid() == 0) {
                guard = std::make_unique<Immutable>(dir.at("store"));
                if (!guard->set) {
                    std::cout << "[  SKIPPED ] " << c.name << ": root cannot make the directory immutable here\n";
                    continue;
                }
            } else {
                ::chmod(dir.at("store").c_str(), 0555);
            }
        }
        // The checksum of the old content goes with it.
        const bool attributes = setchecksum(target, "fnv1a64:0123456789abcdef");
        auto s = chainstore(3);
        EXPECT_TRUE(saveanswers(*s, name));
        guard.reset();
        ::chmod(dir.at("store").c_str(), 0755);
        EXPECT_EQ(readfile(target), imageof(*s));
        EXPECT_EQ(statof(target).st_ino, inode);
        EXPECT_EQ(listdir(dir.at("store")), std::vector<std::string>{c.target});
        if (attributes) {
            EXPECT_EQ(checksumof(target), checksumtext(imageof(*s)));
        }
    }
}

TEST(Checksum, IsTheFnv1aHashOfTheBytes)
{
    auto text = [](std::string_view s) {
        return checksumtext({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
    };
    EXPECT_EQ(text(""), "fnv1a64:cbf29ce484222325");
    EXPECT_EQ(text("a"), "fnv1a64:af63dc4c8601ec8c");
    EXPECT_EQ(text("foobar"), "fnv1a64:85944171f73967e8");
}

// The checksum goes with every file a save writes, beside the file it
// replaces and in the rescue file; the one of a file replaced whole goes
// with it.
TEST(SaveAnswers, EveryFileWrittenCarriesTheChecksumOfItsBytes)
{
    TempDir dir;
    writefile(dir.at("maze1.AWR"), Bytes(5000, 0xAA));
    if (!setchecksum(dir.at("maze1.AWR"), "fnv1a64:0123456789abcdef"))
        GTEST_SKIP() << "the file system takes no user attributes";
    auto s = chainstore(3);
    ASSERT_TRUE(saveanswers(*s, dir.at("maze1")));
    EXPECT_EQ(checksumof(dir.at("maze1.AWR")), checksumtext(imageof(*s)));
    const std::string kept = rescueanswers(*s, dir.at("maze1"));
    ASSERT_EQ(kept, dir.at("maze1.AWR-1"));
    EXPECT_EQ(checksumof(kept), checksumtext(imageof(*s)));
}

// Loading checks the checksum where there is one: without one the file is
// read as always; with one that is not the bytes', or not one at all, the
// file is damaged and left as it was, its attribute too. The viewer's
// reading takes and refuses the same files.
TEST(LoadAnswers, AChecksumThatIsNotTheFilesIsDamage)
{
    struct Case {
        const char* what;
        std::optional<std::string> checksum;  // none: no attribute
        AnswerLoad load;
    };
    const Bytes image = imageof(*chainstore(3));
    const Case cases[] = {
        {"none", std::nullopt, AnswerLoad::loaded},
        {"the bytes'", checksumtext(image), AnswerLoad::loaded},
        {"another", "fnv1a64:0123456789abcdef", AnswerLoad::damaged},
        {"in capitals",
         [&] {
             std::string c = checksumtext(image);
             std::transform(c.begin(), c.end(), c.begin(), [](unsigned char ch) { return std::toupper(ch); });
             return c;
         }(),
         AnswerLoad::damaged},
        {"cut short", checksumtext(image).substr(0, 20), AnswerLoad::damaged},
        {"longer than any checksum", std::string(300, 'f'), AnswerLoad::damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writefile(dir.at("maze1.AWR"), image);
        if (c.checksum) {
            if (!setchecksum(dir.at("maze1.AWR"), *c.checksum))
                GTEST_SKIP() << "the file system takes no user attributes";
        } else {
            ASSERT_TRUE(dropchecksum(dir.at("maze1.AWR")));
        }
        const std::string attribute = checksumof(dir.at("maze1.AWR"));
        auto s = std::make_unique<PosStore>();
        auto b = tenbyten();
        EXPECT_EQ(loadanswers(*s, *b, dir.at("maze1")), c.load);
        auto viewer = std::make_unique<PosStore>();
        EXPECT_EQ(readanswers(*viewer, *tenbyten(), dir.at("maze1")), c.load);
        EXPECT_EQ(readfile(dir.at("maze1.AWR")), image);
        EXPECT_EQ(checksumof(dir.at("maze1.AWR")), attribute);
    }
}

}  // namespace
}  // namespace tess::testing
