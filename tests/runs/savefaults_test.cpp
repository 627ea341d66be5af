// Saves that meet a fault keep the graph. Where no temporary file can be
// made beside the answer file (a name with no room for a temporary name, a
// directory that takes no new file), the image goes whole to the rescue file
// first and only then in place: past a file size limit, on a full file
// system and under SIGKILL at any moment, the old answer file or the rescue
// file holds a complete graph. Beside: a symbolic link that leads to no file
// is not followed, and the temporary files of saves that were stopped go at
// the next save.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <sys/xattr.h>

#include <sys/file.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <thread>

#include "tests/runs/solverimages.hpp"
#include "tests/support/readonly.hpp"
#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// With ".AWR" 252 bytes: the temporary name NAME.AWR.saving-XXXXXX passes
// the 255 bytes a file name may have, the rescue name NAME.AWR-1 does not.
const std::string longname(248, 'P');

// tessolve in dir; a file size limit, in 512-byte blocks, goes through the
// shell, which leaves the signal of a write past it as the program sets it.
RunResult tessolve(const std::filesystem::path& dir, const std::vector<std::string>& args, int fileblocks = 0,
                   const std::vector<std::string>& setenv = {})
{
    std::vector<std::string> argv;
    if (fileblocks > 0) argv = {"/bin/sh", "-c", "ulimit -f " + std::to_string(fileblocks) + "; exec \"$0\" \"$@\""};
    argv.push_back(TESSOLVE_PATH);
    argv.insert(argv.end(), args.begin(), args.end());
    return runprogram(argv, {.cwd = dir, .setenv = setenv});
}

using Images = SolverImages;

Images images(const std::string& level) { return solverimages(level); }

// The two ways a save comes to write in place.
struct InPlace {
    const char* what;
    std::string name;
    bool lockedstore;  // NAME.AWR links to a file in a directory that takes no new file
};

const InPlace inplaces[] = {
    {"a name with no room for a temporary name", longname, false},
    {"a directory that takes no new file", "lvl", true},
};

// The level of c in dir/levels with the answer file `image`, itself there
// or in dir/store behind a link.
struct InPlaceLevel {
    std::filesystem::path folder;  // where the level lies
    std::string answer;            // the file that the save writes
    std::unique_ptr<Unwritable> guard;

    InPlaceLevel(const TempDir& dir, const InPlace& c, const std::string& image) : folder(dir.path() / "levels")
    {
        std::filesystem::create_directory(folder);
        dir.write("levels/" + c.name + ".TXT", bundledlevel("05gates"));
        std::string file = "levels/" + c.name + ".AWR";
        if (c.lockedstore) {
            std::filesystem::create_directory(dir.path() / "store");
            file = "store/" + c.name + ".AWR";
            std::filesystem::create_symlink(dir.at(file), folder / (c.name + ".AWR"));
        }
        dir.write(file, image);
        answer = dir.at(file);
        if (c.lockedstore) guard = std::make_unique<Unwritable>(dir.at("store"));
    }
    // False where the store cannot be locked here.
    bool ready() const { return guard == nullptr || guard->ok; }
    std::string read() const
    {
        const std::vector<unsigned char> bytes = readfile(answer);
        return {bytes.begin(), bytes.end()};
    }
};

// A save in place that goes through is the plain save: the same file holds
// the new graph, no rescue file is left and nothing is said.
TEST(InPlaceSave, ThatSucceedsLeavesNoRescueFile)
{
    const Images im = images("05gates");
    for (const InPlace& c : inplaces) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TempDir tmp;
        InPlaceLevel l(dir, c, im.solved);
        if (!l.ready()) {
            std::cout << "[  SKIPPED ] " << c.what << ": cannot be made here\n";
            continue;
        }
        struct stat before {};
        ASSERT_EQ(::stat(l.answer.c_str(), &before), 0);
        RunResult r = tessolve(l.folder, {"--all", c.name}, 0, {"TMPDIR=" + tmp.path().string()});
        l.guard.reset();
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(l.read() == im.explored);
        struct stat after {};
        ASSERT_EQ(::stat(l.answer.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(listdir(l.folder), (std::vector<std::string>{c.name + ".AWR", c.name + ".TXT"}));
        EXPECT_EQ(listdir(tmp.path()), std::vector<std::string>{});
    }
}

TEST(InPlaceSave, PastTheFileSizeLimitLeavesTheOldFileWhole)
{
    const Images im = images("05gates");
    for (const InPlace& c : inplaces) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TempDir tmp;
        InPlaceLevel l(dir, c, im.solved);
        if (!l.ready()) {
            std::cout << "[  SKIPPED ] " << c.what << ": cannot be made here\n";
            continue;
        }
        // 10 KB: the explored graph fits nowhere, the solved one would.
        RunResult r = tessolve(l.folder, {"--all", c.name}, 20, {"TMPDIR=" + tmp.path().string()});
        l.guard.reset();
        EXPECT_EQ(r.status, 2);
        const std::string rescue = c.name + ".AWR-1";
        EXPECT_EQ(r.err, "Can't save\ntessolve: " + c.name + ".AWR: the graph could not be kept (" + rescue +
                             ": File too large; " + tmp.at(rescue) + ": File too large)\n");
        EXPECT_TRUE(l.read() == im.solved);
        EXPECT_EQ(listdir(l.folder), (std::vector<std::string>{c.name + ".AWR", c.name + ".TXT"}));
        EXPECT_EQ(listdir(tmp.path()), std::vector<std::string>{});
        if (c.lockedstore) {
            EXPECT_EQ(listdir(dir.path() / "store"), std::vector<std::string>{"lvl.AWR"});
        }
    }
}

// A small file system of its own, mounted over a directory for the test's
// time; mounted is false where this process may not mount one.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& where, const char* size) : path(where)
    {
        std::filesystem::create_directory(path);
        mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Takes up what room is left with one more file.
    void fill() const
    {
        std::FILE* f = std::fopen((path / "filler").c_str(), "wb");
        if (f == nullptr) return;
        std::setvbuf(f, nullptr, _IONBF, 0);
        const std::string block(512, 'f');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
        }
        std::fclose(f);
    }

    std::filesystem::path path;
    bool mounted = false;
};

TEST(SaveOnAFullDisk, KeepsTheOldFileOrTheRescueFileWhole)
{
    struct Case {
        const char* what;
        std::string name;
        const char* why;  // the line between "Can't save" and the rescue's
    };
    const Case cases[] = {
        {"through a temporary file", "lvl", "tessolve: @: cannot write: No space left on device\n"},
        {"in place", longname,
         "tessolve: @: cannot write in place: No space left on device; it may be left incomplete\n"},
    };
    const Images im = images("05gates");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TempDir tmp;
        SmallDisk disk(dir.path() / "small", "64k");
        if (!disk.mounted) GTEST_SKIP() << "no file system can be mounted here";
        const std::string level = "small/" + c.name;
        dir.write(level + ".TXT", bundledlevel("05gates"));
        ASSERT_EQ(tessolve(disk.path, {c.name}).status, 0);
        ASSERT_TRUE(dir.read(level + ".AWR") == im.solved);
        disk.fill();

        RunResult r = tessolve(disk.path, {"--all", c.name}, 0, {"TMPDIR=" + tmp.path().string()});
        EXPECT_EQ(r.status, 2);
        std::string why = c.why;
        why.replace(why.find('@'), 1, c.name + ".AWR");
        EXPECT_EQ(r.err, "Can't save\n" + why + "tessolve: " + tmp.at(c.name + ".AWR-1") +
                             ": the graph was kept here; rename it to " + c.name + ".AWR to use it\n");
        EXPECT_TRUE(tmp.read(c.name + ".AWR-1") == im.explored);
        if (c.name == "lvl") {
            EXPECT_TRUE(dir.read(level + ".AWR") == im.solved);
        }
        std::vector<std::string> left{c.name + ".AWR", c.name + ".TXT", "filler"};
        std::sort(left.begin(), left.end());
        EXPECT_EQ(listdir(disk.path), left);
    }
}

// tessolve --all on a level whose answer file can only be written in place,
// killed at a random moment of its save again and again: each time the old
// answer file or the rescue file holds a complete graph, the rescue file the
// new one.
TEST(InPlaceSave, KilledAtAnyMomentLeavesACompleteGraph)
{
    TempDir dir;
    dir.write(longname + ".TXT", bundledlevel("08crumble"));
    const std::string answer = longname + ".AWR";
    const std::string rescue = longname + ".AWR-1";
    const std::filesystem::path rescuepath = dir.path() / rescue;
    ASSERT_EQ(tessolve(dir.path(), {longname}).status, 0);
    const std::string solved = dir.read(answer);

    auto start = [&] {
        // A new file: the one written in place carries the checksum of what
        // was written there, which the old image would not match.
        std::filesystem::remove(dir.path() / answer);
        dir.write(answer, solved);
        std::filesystem::remove(rescuepath);
        return std::make_unique<Child>(std::vector<std::string>{TESSOLVE_PATH, "--all", longname},
                                       RunOptions{.cwd = dir.path()});
    };
    // True once the rescue file is there, false when the run ended first.
    auto awaitrescue = [&](Child& c) {
        while (!std::filesystem::exists(rescuepath))
            if (!c.running()) return false;
        return true;
    };
    // A save to its end gives the explored graph, and the time that the
    // rescue file is there (the time of the write in place), the span the
    // kills fall in. A glance may miss the file on a busy machine, not often.
    std::string explored;
    std::chrono::microseconds span{0};
    for (int calibration = 0; calibration < 6 && span.count() == 0; ++calibration) {
        std::unique_ptr<Child> c = start();
        if (awaitrescue(*c)) {
            auto appeared = Clock::now();
            while (c->running() && std::filesystem::exists(rescuepath)) {
            }
            span = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - appeared) + 1us;
        }
        ASSERT_EQ(c->wait(10s).status, 0);
        if (explored.empty()) explored = dir.read(answer);
        ASSERT_TRUE(dir.read(answer) == explored);
        ASSERT_NE(explored, solved);
        ASSERT_FALSE(dir.exists(rescue));
    }
    ASSERT_GT(span.count(), 0) << "no rescue file was there while the save wrote in place";

    // A new seed each run finds more kill points over time; TESS_TEST_SEED
    // replays the run that failed.
    unsigned seedvalue = 0;
    if (const char* given = std::getenv("TESS_TEST_SEED"); given != nullptr && *given != '\0') {
        const char* end = given + std::strlen(given);
        const auto [at, error] = std::from_chars(given, end, seedvalue);
        ASSERT_TRUE(error == std::errc() && at == end) << "TESS_TEST_SEED is not a seed: " << given;
    } else {
        seedvalue = std::random_device()();
    }
    std::cout << "[   INFO   ] seed " << seedvalue << " (TESS_TEST_SEED=" << seedvalue << " replays it)\n"
              << std::flush;
    SCOPED_TRACE("seed " + std::to_string(seedvalue));
    std::mt19937 random(seedvalue);
    std::uniform_int_distribution<long> delay(0, span.count() + span.count() / 2);
    int runs = 0;
    int oldkept = 0;
    int rescued = 0;
    // Kills for three seconds, at least six where the build is slow.
    const auto began = Clock::now();
    while (runs < 40 && (runs < 6 || Clock::now() - began < 3s)) {
        ++runs;
        std::unique_ptr<Child> c = start();
        awaitrescue(*c);
        const long us = delay(random);
        std::this_thread::sleep_for(std::chrono::microseconds(us));
        c->sendsignal(SIGKILL);
        RunResult r = c->wait(10s);
        SCOPED_TRACE("killed " + std::to_string(us) + " microseconds after the rescue file appeared, status " +
                     std::to_string(r.status));
        const std::string left = dir.read(answer);
        const bool old = left == solved;
        const bool saved = left == explored;
        const bool kept = dir.read(rescue) == explored;
        EXPECT_TRUE(old || saved || kept);
        // Nothing but the level, the answer file and maybe the rescue file.
        EXPECT_EQ(listdir(dir.path()).size(), dir.exists(rescue) ? 3u : 2u);
        oldkept += old;
        rescued += !old && !saved && kept;
    }
    std::cout << "[   INFO   ] " << runs << " kills: the old file whole after " << oldkept
              << ", only the rescue file whole after " << rescued << "\n";
}

// A save in place killed part way leaves the answer file cut short beside
// the whole rescue file; the next run that writes the answer file takes the
// rescue back and keeps the cut file, and nothing else is left over. The
// answer file lies behind a link in a directory that takes no new file, so
// that the save writes it in place; the kill comes as soon as the file is
// seen shorter than before.
TEST(InPlaceSave, KilledPartWayIsTakenBackByTheNextRun)
{
    const Images im = images("08crumble");
    int tries = 0;
    bool cut = false;
    for (; !cut && tries < 40; ++tries) {
        TempDir dir;
        TempDir tmp;
        std::filesystem::create_directory(dir.path() / "levels");
        std::filesystem::create_directory(dir.path() / "store");
        dir.write("levels/lvl.TXT", bundledlevel("08crumble"));
        dir.write("store/lvl.AWR", im.solved);
        std::filesystem::create_symlink(dir.at("store/lvl.AWR"), dir.path() / "levels/lvl.AWR");
        auto guard = std::make_unique<Unwritable>(dir.at("store"));
        if (!guard->ok) GTEST_SKIP() << "no directory can be made unwritable here";
        const std::string answer = dir.at("store/lvl.AWR");
        Child run({TESSOLVE_PATH, "--all", "lvl"},
                  {.cwd = dir.path() / "levels", .setenv = {"TMPDIR=" + tmp.path().string()}});
        for (;;) {
            struct stat st {};
            if (!run.running() || (::stat(answer.c_str(), &st) == 0 && st.st_size < std::ssize(im.solved))) break;
        }
        run.sendsignal(SIGKILL);
        run.wait(10s);
        const std::string left = dir.read("store/lvl.AWR");
        cut = left != im.solved && left != im.explored;
        if (!cut) continue;
        ASSERT_TRUE(dir.read("levels/lvl.AWR-1") == im.explored);

        RunResult r = tessolve(dir.path() / "levels", {"lvl"}, 0, {"TMPDIR=" + tmp.path().string()});
        guard.reset();
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err,
                  "tessolve: lvl.AWR: was damaged; the graph kept in lvl.AWR-1 takes its place, and the damaged "
                  "file is kept as lvl.AWR.damaged\n");
        EXPECT_TRUE(dir.read("store/lvl.AWR") == im.explored);
        EXPECT_TRUE(dir.read("levels/lvl.AWR.damaged") == left);
        EXPECT_EQ(listdir(dir.path() / "levels"), (std::vector<std::string>{"lvl.AWR", "lvl.AWR.damaged", "lvl.TXT"}));
        EXPECT_EQ(listdir(dir.path() / "store"), std::vector<std::string>{"lvl.AWR"});
        EXPECT_EQ(listdir(tmp.path()), std::vector<std::string>{});
    }
    if (!cut) GTEST_SKIP() << "no kill of " << tries << " came while the file was written in place";
}

TEST(SaveThroughALink, ALinkThatLeadsToNoFileIsNotFollowed)
{
    struct Program {
        const char* what;
        std::vector<std::string> argv;
        std::string input;
        int status;
        std::string cantsave;  // what comes before the note on standard error
    };
    const Program programs[] = {
        {"tessex", {TESSEX_PATH, "lvl"}, Escape, 1, "tessex: "},
        {"tessolve", {TESSOLVE_PATH, "lvl"}, "", 2, "Can't save\ntessolve: "},
    };
    for (const Program& p : programs) {
        SCOPED_TRACE(p.what);
        TempDir dir;
        dir.write("lvl.TXT", bundledlevel("05gates"));
        std::filesystem::create_directory(dir.path() / "elsewhere");
        const std::string target = dir.at("elsewhere/created.bin");
        ASSERT_EQ(::symlink(target.c_str(), dir.at("lvl.AWR").c_str()), 0);
        RunResult r = runprogram(p.argv, {.cwd = dir.path(), .input = p.input});
        EXPECT_EQ(r.status, p.status);
        EXPECT_EQ(r.err, p.cantsave + "lvl.AWR: a symbolic link to " + target +
                             ", which does not exist; it is not followed\n" + p.what +
                             ": lvl.AWR-1: the graph was kept here; rename it to lvl.AWR to use it\n");
        EXPECT_EQ(listdir(dir.path() / "elsewhere"), std::vector<std::string>{});
        EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "lvl.AWR"));

        // With a file where it points, the link is followed and kept.
        std::filesystem::rename(dir.path() / "lvl.AWR-1", target);
        RunResult again = runprogram(p.argv, {.cwd = dir.path(), .input = p.input});
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(again.err, "");
        EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "lvl.AWR"));
        EXPECT_EQ(listdir(dir.path()), (std::vector<std::string>{"elsewhere", "lvl.AWR", "lvl.TXT"}));
        EXPECT_EQ(listdir(dir.path() / "elsewhere"), std::vector<std::string>{"created.bin"});
    }
}

// What a save killed before it put its temporary file in place leaves:
// the file under the temporary name, marked with that very name.
void stalefile(const TempDir& dir, const std::string& name, const std::string& mark)
{
    dir.write(name, std::string(3000, 'x'));
    ASSERT_EQ(::setxattr(dir.at(name).c_str(), "user.tessik.temporary", mark.data(), mark.size(), 0), 0);
}

TEST(StaleTemporaryFiles, GoAtTheNextSaveAndNothingElseDoes)
{
    {
        TempDir probe;
        probe.write("x", "");
        if (::setxattr(probe.at("x").c_str(), "user.tessik.temporary", "x", 1, 0) != 0)
            GTEST_SKIP() << "the file system here keeps no attributes";
    }
    // Files that only look like what a killed save leaves: a backup under
    // any name, the old temporary names, a copy of a temporary file that
    // kept its mark (cp -a), a directory and a link.
    const std::vector<std::string> others = {
        "lvl.AWR.backup",        "lvl.AWR.a1B2c3",         "lvl.AWR.saving-a1B2c", "lvl.AWR.saving-a1B2c3d",
        "lvl.awr.saving-a1B2c3", "xlvl.AWR.saving-a1B2c3", "lvl.AWR.saving-q1w2e3"};
    struct Program {
        const char* what;
        std::vector<std::string> argv;
        std::string input;
    };
    for (const Program& p :
         {Program{"tessex", {TESSEX_PATH, "lvl"}, Escape}, Program{"tessolve", {TESSOLVE_PATH, "lvl"}, ""}}) {
        SCOPED_TRACE(p.what);
        TempDir dir;
        dir.write("lvl.TXT", bundledlevel("05gates"));
        stalefile(dir, "lvl.AWR.saving-a1B2c3", "lvl.AWR.saving-a1B2c3");
        stalefile(dir, "lvl.AWR.saving-000000", "lvl.AWR.saving-000000");
        for (const std::string& n : others) dir.write(n, "kept");
        ASSERT_EQ(::setxattr(dir.at("lvl.AWR.saving-q1w2e3").c_str(), "user.tessik.temporary", "lvl.AWR.saving-a1B2c3",
                             21, 0),
                  0);
        std::filesystem::create_directory(dir.path() / "lvl.AWR.saving-d1r2c3");
        ASSERT_EQ(::symlink("lvl.TXT", dir.at("lvl.AWR.saving-l1n2k3").c_str()), 0);
        // A save that is still writing its file holds its lock.
        stalefile(dir, "lvl.AWR.saving-w1r2t3", "lvl.AWR.saving-w1r2t3");
        int writing = ::open(dir.at("lvl.AWR.saving-w1r2t3").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(writing, 0);
        ASSERT_EQ(::flock(writing, LOCK_EX), 0);
        RunResult r = runprogram(p.argv, {.cwd = dir.path(), .input = p.input});
        ::close(writing);
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> left = others;
        left.insert(left.end(),
                    {"lvl.AWR", "lvl.AWR.saving-d1r2c3", "lvl.AWR.saving-l1n2k3", "lvl.AWR.saving-w1r2t3", "lvl.TXT"});
        std::sort(left.begin(), left.end());
        EXPECT_EQ(listdir(dir.path()), left);
        for (const std::string& n : others) EXPECT_EQ(dir.read(n), "kept");
    }

    // Through a link, the file the save replaces is the link's target: its
    // stale files go, while the link's own name has none.
    TempDir dir;
    dir.write("lvl.TXT", bundledlevel("05gates"));
    ASSERT_EQ(runprogram({TESSOLVE_PATH, "lvl"}, {.cwd = dir.path()}).status, 0);
    std::filesystem::create_directory(dir.path() / "store");
    std::filesystem::rename(dir.path() / "lvl.AWR", dir.path() / "store/kept.AWR");
    ASSERT_EQ(::symlink("store/kept.AWR", dir.at("lvl.AWR").c_str()), 0);
    stalefile(dir, "store/kept.AWR.saving-q9W8e7", "kept.AWR.saving-q9W8e7");
    dir.write("lvl.AWR.saving-q9W8e7", "not of this file");
    EXPECT_EQ(runprogram({TESSOLVE_PATH, "lvl"}, {.cwd = dir.path()}).status, 0);
    EXPECT_EQ(listdir(dir.path() / "store"), std::vector<std::string>{"kept.AWR"});
    EXPECT_EQ(dir.read("lvl.AWR.saving-q9W8e7"), "not of this file");
}

// A copy of the answer file under a name of the user's choosing is never
// taken for litter, by either program.
TEST(StaleTemporaryFiles, ABackupOfTheAnswerFileStays)
{
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{TESSEX_PATH, "lvl"}, {TESSOLVE_PATH, "lvl"}}) {
        TempDir dir;
        dir.write("lvl.TXT", bundledlevel("05gates"));
        ASSERT_EQ(runprogram({TESSOLVE_PATH, "lvl"}, {.cwd = dir.path()}).status, 0);
        const std::string image = dir.read("lvl.AWR");
        for (const char* name : {"lvl.AWR.backup", "lvl.AWR.a1B2c3", "lvl.AWR.saving-a1B2c3"}) dir.write(name, image);
        EXPECT_EQ(runprogram(argv, {.cwd = dir.path(), .input = Escape}).status, 0);
        for (const char* name : {"lvl.AWR.backup", "lvl.AWR.a1B2c3", "lvl.AWR.saving-a1B2c3"})
            EXPECT_TRUE(dir.read(name) == image) << name;
    }
}

}  // namespace
}  // namespace tess::testing
