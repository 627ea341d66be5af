// Whole runs of the built tessolve with --disk DIR: where the search passes
// --max-memory it goes on with its positions in DIR and prints, exits with
// and writes what the search in memory does, its peak within the bound and
// the stated overhead, and DIR is empty afterwards; a disk too small, a
// file that may not grow and a signal mid-search leave DIR empty too, the
// first two with the reason and exit 2, nothing written. What a run killed
// outright leaves, the next run in DIR removes, and nothing of a run still
// alive or of the user's.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "files/runfile.hpp"
#include "solver/crew.hpp"
#include "tests/support/leveltext.hpp"
#include "tests/support/sanitized.hpp"
#include "tests/tessolve/tessolveharness.hpp"

namespace tess::testing {
namespace {

using testing::sanitized;

std::string benchroom()
{
    std::ifstream in(TESS_BENCH_LEVELS_DIR "/room30.TXT", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The output of a run without its last line, the time it took.
std::string withouttime(const std::string& out)
{
    const std::size_t at = out.rfind("Time: ");
    return at == std::string::npos ? out : out.substr(0, at);
}

int searchthreads() { return std::clamp(corecount(), 2, 8); }

// The run files in the runs' directories in `disk` that are not among
// `known`, as RUNDIR/FILE; the directories may go while they are read.
std::vector<std::string> newrunfiles(const std::filesystem::path& disk, const std::vector<std::string>& known = {})
{
    std::vector<std::string> files;
    std::error_code e;
    for (auto run = std::filesystem::directory_iterator(disk, e); !e && run != std::filesystem::directory_iterator();
         run.increment(e)) {
        const std::string name = run->path().filename().string();
        if (std::find(known.begin(), known.end(), name) != known.end() || !run->is_directory(e)) continue;
        std::error_code f;
        for (auto file = std::filesystem::directory_iterator(run->path(), f);
             !f && file != std::filesystem::directory_iterator(); file.increment(f))
            if (file->path().extension() == ".run") files.push_back(name + "/" + file->path().filename().string());
    }
    return files;
}

// Waits until the run has files of its own in `disk` (beside those of
// `known`), so that it is on disk, or until it ends.
void awaitrunfiles(Child& run, const std::filesystem::path& disk, const std::vector<std::string>& known = {})
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(sanitized ? 300 : 60);
    while (newrunfiles(disk, known).empty() && run.running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void expectpeakwithin(const RunResult& r, std::size_t bound)
{
    if (sanitized) return;  // the sanitizers' memory is not the search's
    ASSERT_GT(r.peakkib, 0);
    EXPECT_LE(static_cast<std::size_t>(r.peakkib) * 1024, bound + memoryoverhead)
        << "peak " << r.peakkib << " KiB, bound " << bound / 1024 << " KiB";
}

// The room to more positions than its table holds in 16 MiB: the search
// goes on disk amid its second depth and stops at the bound on positions
// exactly where the search in memory stops. (The same at 64 MiB and twenty
// million positions, which takes minutes, is bench/disk_bench.sh.)
TEST(DiskRun, TheRoomGoesOnDiskAndStopsWhereItStopsInMemory)
{
    TempDir dir;
    dir.write("room30.TXT", benchroom());
    std::filesystem::create_directory(dir.path() / "disk");
    const std::string positions = sanitized ? "60000" : "1200000";
    const std::string memory = sanitized ? "1M" : "16M";
    const std::size_t bound = sanitized ? std::size_t{1} << 20 : std::size_t{16} << 20;
    const std::string threads = std::to_string(searchthreads());
    const RunResult inmemory =
        runtessolve(dir, {"--dry-run", "--threads", threads, "--max-positions", positions, "room30"});
    ASSERT_EQ(inmemory.status, 2) << inmemory.out << inmemory.err;
    ASSERT_EQ(inmemory.out.substr(0, inmemory.out.find(':')), "Position limit reached");
    const RunResult ondisk = runtessolve(dir, {"--dry-run", "--threads", threads, "--max-positions", positions,
                                               "--max-memory", memory, "--disk", "disk", "room30"});
    EXPECT_EQ(ondisk.status, 2) << ondisk.err;
    EXPECT_EQ(withouttime(ondisk.out), withouttime(inmemory.out));
    EXPECT_EQ(ondisk.err, "");
    expectpeakwithin(ondisk, bound);
    EXPECT_EQ(listdir(dir.path() / "disk"), std::vector<std::string>{});
}

class DiskLevels : public ::testing::TestWithParam<std::string> {};

// Each bundled level solved in 1 MiB on disk: the same moves, count of
// positions and answer file as in memory.
TEST_P(DiskLevels, WriteTheAnswerFileOfTheSearchInMemory)
{
    const std::string name = GetParam();
    TempDir memorydir;
    TempDir diskdir;
    memorydir.write(name + ".TXT", bundledlevel(name));
    diskdir.write(name + ".TXT", bundledlevel(name));
    std::filesystem::create_directory(diskdir.path() / "disk");
    const RunResult inmemory = runtessolve(memorydir, {"--threads", "2", name});
    ASSERT_EQ(inmemory.status, 0) << inmemory.err;
    if (sanitized && inmemory.out.find("Positions explored: ") != std::string::npos &&
        std::stol(inmemory.out.substr(inmemory.out.find("Positions explored: ") + 20)) > 20000)
        GTEST_SKIP() << "too long under the sanitizers";
    const RunResult ondisk = runtessolve(diskdir, {"--threads", "2", "--max-memory", "1M", "--disk", "disk", name});
    EXPECT_EQ(ondisk.status, 0) << ondisk.err;
    EXPECT_EQ(withouttime(ondisk.out), withouttime(inmemory.out));
    EXPECT_EQ(ondisk.err, inmemory.err);
    EXPECT_EQ(diskdir.read(name + ".AWR"), memorydir.read(name + ".AWR"));
    expectpeakwithin(ondisk, std::size_t{1} << 20);
    EXPECT_EQ(listdir(diskdir.path() / "disk"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Bundled, DiskLevels, ::testing::ValuesIn(bundledlevels()),
                         [](const auto& info) { return casename(info.param); });

struct AllCase {
    const char* what;
    std::string name;
    std::string level;
    std::vector<std::string> bounds;
};

void PrintTo(const AllCase& c, std::ostream* os) { *os << c.what; }

class DiskAll : public ::testing::TestWithParam<AllCase> {};

// --all stores from the files on disk what it stores from memory: the same
// positions and links in the same slots, after a win or at a bound.
TEST_P(DiskAll, StoresThePositionsOfTheSearchInMemory)
{
    const AllCase& c = GetParam();
    TempDir memorydir;
    TempDir diskdir;
    memorydir.write(c.name + ".TXT", c.level);
    diskdir.write(c.name + ".TXT", c.level);
    std::filesystem::create_directory(diskdir.path() / "disk");
    std::vector<std::string> args = c.bounds;
    args.insert(args.end(), {"--threads", "2", "--all", c.name});
    const RunResult inmemory = runtessolve(memorydir, args);
    ASSERT_NE(inmemory.out.find("Stored "), std::string::npos) << inmemory.out << inmemory.err;
    args.insert(args.begin(), {"--max-memory", "1M", "--disk", "disk"});
    const RunResult ondisk = runtessolve(diskdir, args);
    EXPECT_EQ(ondisk.status, inmemory.status) << ondisk.err;
    EXPECT_EQ(withouttime(ondisk.out), withouttime(inmemory.out));
    EXPECT_EQ(diskdir.read(c.name + ".AWR"), memorydir.read(c.name + ".AWR"));
    EXPECT_EQ(listdir(diskdir.path() / "disk"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Levels, DiskAll,
    ::testing::Values(AllCase{"05gates", "05gates", bundledlevel("05gates"), {}},
                      AllCase{"12pluses", "12pluses", bundledlevel("12pluses"), {}},
                      AllCase{"the room at a bound", "room30", benchroom(), {"--max-positions", "30000"}}),
    [](const auto& info) { return casename(info.param.what); });

// A small file system of its own for the search's files, mounted while the
// test runs: only root may mount one.
class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path& at) : path_(at)
    {
        std::filesystem::create_directory(path_);
#if !defined(__EMSCRIPTEN__)
        mounted_ = ::geteuid() == 0 && ::mount("tessolve-test", path_.c_str(), "tmpfs", 0, "size=1m,mode=0700") == 0;
#endif
    }
    ~SmallDisk()
    {
#if !defined(__EMSCRIPTEN__)
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
#endif
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::filesystem::path path_;
    bool mounted_ = false;
};

struct FullCase {
    const char* what;
    bool smalldisk;  // a 1 MiB file system, else a bound on the size of a file
    const char* reason;
};

void PrintTo(const FullCase& c, std::ostream* os) { *os << c.what; }

class FullDisk : public ::testing::TestWithParam<FullCase> {};

// 21goo's positions take several MiB on disk: the search on a disk of 1 MiB
// or with files of at most 256 KiB ends with the reason, and the answer file
// that a search in memory wrote before stays as it was.
TEST_P(FullDisk, EndsTheSearchWithTheReasonAndWritesNothing)
{
    const FullCase& c = GetParam();
    TempDir dir;
    dir.write("21goo.TXT", bundledlevel("21goo"));
    ASSERT_EQ(runtessolve(dir, {"21goo"}).status, 0);
    const std::string answers = dir.read("21goo.AWR");
    ASSERT_FALSE(answers.empty());
    SmallDisk disk(dir.path() / "disk");
    if (c.smalldisk && !disk.mounted()) GTEST_SKIP() << "a small file system cannot be mounted here (not root)";
    const std::string diskdir = (dir.path() / "disk").string();
    RunResult r;
    if (c.smalldisk) {
        r = runtessolve(dir, {"--max-memory", "1M", "--disk", diskdir, "21goo"});
    } else {
        r = runprogram({"/bin/sh", "-c", "ulimit -f 256 && exec \"$0\" \"$@\"", TESSOLVE_PATH, "--max-memory", "1M",
                        "--disk", diskdir, "21goo"},
                       {.cwd = dir.path(), .timeout = std::chrono::seconds(0)});
    }
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("tessolve: " + diskdir + "/tessolve-", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(": cannot write: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(dir.read("21goo.AWR"), answers);
    EXPECT_EQ(listdir(dir.path() / "disk"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Ways, FullDisk,
                         ::testing::Values(FullCase{"a small disk", true, "No space left on device"},
                                           FullCase{"a bound on file sizes", false, "File too large"}),
                         [](const auto& info) { return casename(info.param.what); });

struct SignalCase {
    const char* what;
    int sig;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.what; }

class DiskSignals : public ::testing::TestWithParam<SignalCase> {};

// The room never ends: once its files are on disk the run is interrupted,
// and they go with it.
TEST_P(DiskSignals, LeaveTheDirectoryEmpty)
{
    const SignalCase& c = GetParam();
    TempDir dir;
    dir.write("room30.TXT", benchroom());
    const std::filesystem::path diskdir = dir.path() / "disk";
    std::filesystem::create_directory(diskdir);
    Child run({TESSOLVE_PATH, "--dry-run", "--threads", "2", "--max-memory", "2M", "--disk", "disk", "room30"},
              {.cwd = dir.path()});
    ASSERT_TRUE(run.started());
    awaitrunfiles(run, diskdir);
    ASSERT_FALSE(newrunfiles(diskdir).empty()) << "the search made no files";
    run.sendsignal(c.sig);
    const RunResult r = run.wait(std::chrono::seconds(30));
    EXPECT_EQ(r.status, 128 + c.sig) << r.err;
    EXPECT_EQ(listdir(diskdir), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, DiskSignals,
                         ::testing::Values(SignalCase{"interrupt", SIGINT}, SignalCase{"terminate", SIGTERM},
                                           SignalCase{"hang up", SIGHUP}, SignalCase{"user signal", SIGUSR1}),
                         [](const auto& info) { return casename(info.param.what); });

// A run killed outright (SIGKILL) removes nothing. The next run in the
// same directory removes what it left, whether it goes on disk itself or
// not, and only that: the files of a run alive at the time (this test's
// own) and the user's files under the names runs give theirs stay as they
// were.
TEST(DiskKill, TheNextRunRemovesWhatAKilledRunLeftAndNothingElse)
{
    TempDir dir;
    dir.write("room30.TXT", benchroom());
    dir.write("05gates.TXT", bundledlevel("05gates"));
    const std::filesystem::path diskdir = dir.path() / "disk";
    std::filesystem::create_directory(diskdir);
    const std::vector<unsigned char> users = {'t', 'h', 'e', ' ', 'u', 's', 'e', 'r', '\'', 's', 0, 0xff, '\n'};
    const std::vector<std::string> userfiles = {"tessolve-99999-3.run", "tessolve-99999/tessolve-99999-3.run",
                                                "tessolve-Ab12Cd"};
    std::filesystem::create_directory(diskdir / "tessolve-99999");
    for (const std::string& f : userfiles) writefile((diskdir / f).string(), users);
    // The run that is alive, with a file written.
    std::string error;
    auto alive = RunDirectory::open(diskdir.string(), error);
    ASSERT_TRUE(alive) << error;
    auto alivefile = alive->create(4096);
    ASSERT_TRUE(alivefile);
    const std::vector<std::uint8_t> alivebytes(10000, 0x5a);
    ASSERT_TRUE(alivefile->append(alivebytes.data(), alivebytes.size()) && alivefile->flush());
    const std::vector<std::string> before = listdir(diskdir);

    Child killed({TESSOLVE_PATH, "--dry-run", "--threads", "2", "--max-memory", "2M", "--disk", "disk", "room30"},
                 {.cwd = dir.path()});
    ASSERT_TRUE(killed.started());
    awaitrunfiles(killed, diskdir, before);
    ASSERT_FALSE(newrunfiles(diskdir, before).empty()) << "the search made no files";
    killed.sendsignal(SIGKILL);
    EXPECT_EQ(killed.wait(std::chrono::seconds(30)).status, 128 + SIGKILL);
    ASSERT_FALSE(newrunfiles(diskdir, before).empty()) << "the killed run's files went with it";

    const RunResult next = runtessolve(dir, {"--dry-run", "--disk", "disk", "05gates"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.err, "");
    EXPECT_EQ(listdir(diskdir), before);
    for (const std::string& f : userfiles) EXPECT_EQ(readfile((diskdir / f).string()), users) << f;
    EXPECT_EQ(listdir(alive->path()), (std::vector<std::string>{alivefile->name(), runmarkname}));
    std::vector<std::uint8_t> back(alivebytes.size());
    EXPECT_TRUE(alivefile->readat(0, back.data(), back.size()));
    EXPECT_EQ(back, alivebytes);
    alivefile.reset();
    alive.reset();
    EXPECT_EQ(listdir(diskdir),
              (std::vector<std::string>{"tessolve-99999", "tessolve-99999-3.run", "tessolve-Ab12Cd"}));
}

struct PlaceCase {
    const char* what;
    const char* disk;
    const char* message;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.what; }

class DiskPlaces : public ::testing::TestWithParam<PlaceCase> {};

// A directory that cannot hold the files is refused before the search.
TEST_P(DiskPlaces, ThatAreNoDirectoryAreRefused)
{
    const PlaceCase& c = GetParam();
    TempDir dir;
    dir.write("05gates.TXT", bundledlevel("05gates"));
    dir.write("afile", "text");
    const RunResult r = runtessolve(dir, {"--dry-run", "--disk", c.disk, "05gates"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message);
}

INSTANTIATE_TEST_SUITE_P(Places, DiskPlaces,
                         ::testing::Values(PlaceCase{"missing", "nothere",
                                                     "tessolve: nothere: No such file or directory\n"},
                                           PlaceCase{"a file", "afile", "tessolve: afile: Not a directory\n"}),
                         [](const auto& info) { return casename(info.param.what); });

}  // namespace
}  // namespace tess::testing
