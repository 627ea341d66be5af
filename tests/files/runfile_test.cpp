// The files of a search kept on disk: made under names of their own,
// readable by the user alone, read back as written whatever the sizes of
// the buffers and the pieces, gone when they are destroyed or when
// removerunfiles runs, and a write that fails kept as the directory's one
// reason, after which nothing more is written.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "files/runfile.hpp"
#include "tests/support/readonly.hpp"
#include "tests/support/sizelimit.hpp"
#include "tests/support/tempdir.hpp"

namespace tess::testing {
namespace {

namespace fs = std::filesystem;

std::string readtext(const std::string& path)
{
    const auto bytes = testing::readfile(path);
    return std::string(bytes.begin(), bytes.end());
}

std::unique_ptr<RunDirectory> opened(const TempDir& dir)
{
    std::string error;
    auto d = RunDirectory::open(dir.path().string(), error);
    EXPECT_TRUE(d) << error;
    return d;
}

// Bytes that differ from one offset to the next, so that a piece read from
// the wrong place shows.
std::vector<std::uint8_t> pattern(std::size_t n, std::size_t from = 0)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t k = 0; k < n; ++k) v[k] = static_cast<std::uint8_t>((from + k) * 131 + (from + k) / 251);
    return v;
}

mode_t modeof(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(RunFiles, AreMadeUnderNamesOfTheirOwnForTheUserAloneAndRemovedWhenDone)
{
    TempDir dir;
    auto d = opened(dir);
    ASSERT_TRUE(d);
    // The run's own directory, and its mark in it.
    ASSERT_EQ(listdir(dir.path()).size(), 1u);
    EXPECT_EQ(d->path(), dir.at(listdir(dir.path())[0]));
    EXPECT_EQ(modeof(d->path()), 0700u);
    EXPECT_EQ(readtext(d->path() + "/" + runmarkname), runmarktext);
    auto a = d->create(4096);
    auto b = d->create(4096);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->name(), b->name());
    ASSERT_EQ(listdir(d->path()).size(), 3u);
    for (const std::string& name : listdir(d->path())) EXPECT_EQ(modeof(d->path() + "/" + name), 0600u) << name;
    a.reset();
    EXPECT_EQ(listdir(d->path()), (std::vector<std::string>{b->name(), runmarkname}));
    b.reset();
    EXPECT_EQ(listdir(d->path()), std::vector<std::string>{runmarkname});
    d.reset();
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{});
}

TEST(RunFiles, AreReadBackAsWrittenWhateverTheSizesOfBuffersAndPieces)
{
    struct Case {
        std::size_t writebuffer;
        std::size_t piece;  // bytes of each append
        std::size_t readbuffer;
        std::size_t want;  // bytes asked for at each step
    };
    const Case cases[] = {
        {4096, 1, 4096, 1},
        {4096, 1000, 4096, 4096},    // appends that straddle the buffer's end
        {4096, 10000, 5000, 777},    // appends longer than the buffer go straight out
        {1 << 20, 333, 4096, 4000},  // reads that straddle the reader's buffer
    };
    const std::size_t total = 50'000;
    for (const Case& c : cases) {
        SCOPED_TRACE("buffer " + std::to_string(c.writebuffer) + ", pieces of " + std::to_string(c.piece) +
                     ", reads of " + std::to_string(c.want));
        TempDir dir;
        auto d = opened(dir);
        ASSERT_TRUE(d);
        auto f = d->create(c.writebuffer);
        ASSERT_TRUE(f);
        for (std::size_t at = 0; at < total; at += c.piece) {
            const auto bytes = pattern(std::min(c.piece, total - at), at);
            ASSERT_TRUE(f->append(bytes.data(), bytes.size()));
        }
        EXPECT_EQ(f->size(), total);
        EXPECT_EQ(d->bytes(), total);
        ASSERT_TRUE(f->flush());
        // The whole file, and a range from amid it.
        for (std::uint64_t from : {std::uint64_t{0}, std::uint64_t{12345}}) {
            RunReader r(*f, from, total, c.readbuffer);
            std::vector<std::uint8_t> got;
            while (!r.done()) {
                ASSERT_TRUE(r.ensure(c.want));
                ASSERT_GT(r.have(), 0u);
                EXPECT_EQ(r.offset(), from + got.size());
                const std::size_t n = std::min(r.have(), c.want);
                got.insert(got.end(), r.at(), r.at() + n);
                r.skip(n);
            }
            EXPECT_EQ(got, pattern(total - from, from)) << "from " << from;
        }
        f.reset();
        EXPECT_EQ(d->bytes(), 0u);
    }
}

TEST(RunFiles, AreAllRemovedByRemoveRunFiles)
{
    TempDir dir;
    auto d = opened(dir);
    ASSERT_TRUE(d);
    auto a = d->create(4096);
    auto b = d->create(4096);
    ASSERT_TRUE(a && b);
    const std::string name = a->name();
    const std::string rundir = d->path();
    removerunfiles();
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{});
    // Destroyed after that, they remove nothing of anyone else's, even
    // under the same names.
    dir.write(name, "another program's file");
    std::filesystem::create_directory(rundir);
    testing::writefile(rundir + "/" + name, {'x'});
    a.reset();
    b.reset();
    d.reset();
    EXPECT_EQ(dir.read(name), "another program's file");
    EXPECT_EQ(listdir(rundir), std::vector<std::string>{name});
}

TEST(RunFiles, AFailedWriteIsTheDirectorysOneReason)
{
    TempDir dir;
    std::string failure;
    bool laterfailed = false;
    // The child's files may not grow past 64 KiB.
    const bool refused = testing::refusedpastlimit(64 << 10, [&] {
        auto d = opened(dir);
        if (!d) return true;
        auto f = d->create(4096);
        const auto bytes = pattern(100'000);
        const bool ok = f->append(bytes.data(), bytes.size()) && f->flush();
        if (ok) return true;
        laterfailed = !f->append(bytes.data(), 10) && !f->flush() && !d->create(4096);
        failure = d->failure();
        // The child reports through its exit status alone.
        return !(laterfailed && failure.rfind(d->path() + "/" + f->name() + ": cannot write: ", 0) == 0 &&
                 failure.find("File too large") != std::string::npos);
    });
    EXPECT_TRUE(refused);
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{});
}

TEST(RunDirectories, ThatCannotHoldFilesAreRefusedWithTheReason)
{
    TempDir dir;
    dir.write("afile", "text");
    std::filesystem::create_directory(dir.path() / "locked");
    testing::Unwritable locked(dir.at("locked"));
    struct Case {
        std::string path;
        std::string error;
    };
    std::vector<Case> cases = {
        {dir.at("nothere"), dir.at("nothere") + ": No such file or directory"},
        {dir.at("afile"), dir.at("afile") + ": Not a directory"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(RunDirectory::open(c.path, error), nullptr) << c.path;
        EXPECT_EQ(error, c.error);
    }
    // A directory that may not be written: refused at once, or (where the
    // check cannot tell, as for root) at its first file.
    if (!locked.ok) return;
    std::string error;
    auto d = RunDirectory::open(dir.at("locked"), error);
    if (!d) {
        EXPECT_EQ(error.rfind(dir.at("locked") + ": cannot make files in it: ", 0), 0u) << error;
        return;
    }
    EXPECT_EQ(d->create(4096), nullptr);
    EXPECT_EQ(d->failure().rfind(dir.at("locked"), 0), 0u) << d->failure();
    EXPECT_NE(d->failure().find(": cannot make a file in it: "), std::string::npos) << d->failure();
}

// Every entry under root by its path from there: a directory as "/", a
// symbolic link as "-> TARGET", a file as its bytes.
std::map<std::string, std::string> tree(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(e.path(), root).string();
        if (e.is_symlink())
            entries[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_directory())
            entries[name] = "/";
        else
            entries[name] = readtext(e.path().string());
    }
    return entries;
}

// A run's directory as a run leaves it, with the mark's text given and the
// files named.
void makerundir(const fs::path& at, const std::string& mark, const std::vector<std::string>& files)
{
    fs::create_directory(at);
    fs::permissions(at, fs::perms::owner_all);
    if (!mark.empty()) testing::writefile((at / runmarkname).string(), {mark.begin(), mark.end()});
    for (const std::string& f : files) testing::writefile((at / f).string(), {'r', 'u', 'n', '\n'});
}

struct SweepCase {
    const char* what;
    // Fills the directory (and `elsewhere`, outside it); a descriptor the
    // test holds open while the next run starts, or -1.
    std::function<int(const TempDir& dir, const TempDir& elsewhere)> setup;
    std::vector<std::string> gone;  // what the next run removes
    bool asroot = false;            // can be set up by root alone
};

// The next run in a directory removes what runs that were killed left
// there, and nothing else: a directory counts as a dead run's only where
// it bears the run's mark whole and the mark's lock can be taken; only the
// files named as run files go from it, then the mark and the directory
// once nothing else is left in it.
TEST(RunDirectories, OpeningRemovesWhatDeadRunsLeftAndNothingElse)
{
    const std::string mark(runmarktext);
    const std::string dead = "tessolve-Ab12Cd";
    const std::vector<std::string> runfiles = {"tessolve-4242-1.run", "tessolve-4242-17.run"};
    const std::vector<SweepCase> cases = {
        {"a dead run",
         [&](const TempDir& d, const TempDir&) {
             makerundir(d.path() / dead, mark, runfiles);
             return -1;
         },
         {dead, dead + "/" + runmarkname, dead + "/" + runfiles[0], dead + "/" + runfiles[1]}},
        {"a dead run with the user's files in its directory",
         [&](const TempDir& d, const TempDir& elsewhere) {
             makerundir(d.path() / dead, mark,
                        {runfiles[0], "notes.txt", "tessolve-4242-1.run.old", "tessolve-x-1.run"});
             fs::create_directory(d.path() / dead / runfiles[1]);
             elsewhere.write("kept", "the user's own\n");
             fs::create_symlink(elsewhere.path() / "kept", d.path() / dead / "tessolve-4242-2.run");
             return -1;
         },
         {dead + "/" + runmarkname, dead + "/" + runfiles[0]}},
        {"a run that is alive",
         [&](const TempDir& d, const TempDir&) {
             makerundir(d.path() / dead, mark, runfiles);
             const int fd = ::open((d.path() / dead / runmarkname).c_str(), O_RDONLY | O_CLOEXEC);
             EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
             return fd;
         },
         {}},
        {"a mark cut short",
         [&](const TempDir& d, const TempDir&) {
             makerundir(d.path() / dead, mark.substr(0, 10), runfiles);
             return -1;
         },
         {}},
        {"a mark with more text",
         [&](const TempDir& d, const TempDir&) {
             makerundir(d.path() / dead, mark + "more\n", runfiles);
             return -1;
         },
         {}},
        {"no mark",
         [&](const TempDir& d, const TempDir&) {
             makerundir(d.path() / dead, "", runfiles);
             return -1;
         },
         {}},
        {"a mark that is a directory",
         [&](const TempDir& d, const TempDir&) {
             makerundir(d.path() / dead, "", runfiles);
             fs::create_directory(d.path() / dead / runmarkname);
             return -1;
         },
         {}},
        {"a mark that is a link to a mark",
         [&](const TempDir& d, const TempDir& elsewhere) {
             elsewhere.write(runmarkname, mark);
             makerundir(d.path() / dead, "", runfiles);
             fs::create_symlink(elsewhere.path() / runmarkname, d.path() / dead / runmarkname);
             return -1;
         },
         {}},
        {"a link to a dead run's directory",
         [&](const TempDir& d, const TempDir& elsewhere) {
             makerundir(elsewhere.path() / "run", mark, runfiles);
             fs::create_directory_symlink(elsewhere.path() / "run", d.path() / dead);
             return -1;
         },
         {}},
        {"a dead run's directory under a name of the user's",
         [&](const TempDir& d, const TempDir&) {
             makerundir(d.path() / "mine", mark, runfiles);
             makerundir(d.path() / "tessolve-Ab12C", mark, runfiles);
             return -1;
         },
         {}},
        {"the user's files named as a run names its own",
         [&](const TempDir& d, const TempDir&) {
             d.write("tessolve-99999-3.run", "the user's own\n");
             d.write(dead, "not a directory\n");
             return -1;
         },
         {}},
        {"another user's dead run",
         [&](const TempDir& d, const TempDir&) {
             makerundir(d.path() / dead, mark, runfiles);
             for (const std::string& n :
                  {std::string(), std::string("/") + runmarkname, "/" + runfiles[0], "/" + runfiles[1]})
                 EXPECT_EQ(::lchown((d.path().string() + "/" + dead + n).c_str(), 65534, 65534), 0);
             return -1;
         },
         {},
         true},
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asroot && ::geteuid() != 0) continue;
        TempDir dir;
        TempDir elsewhere;
        const int held = c.setup(dir, elsewhere);
        auto expected = tree(dir.path());
        for (const std::string& g : c.gone) EXPECT_EQ(expected.erase(g), 1u) << g;
        const auto outside = tree(elsewhere.path());
        auto d = opened(dir);
        ASSERT_TRUE(d);
        auto after = tree(dir.path());
        // The new run's own directory and mark.
        const std::string own = fs::relative(d->path(), dir.path()).string();
        EXPECT_EQ(after.erase(own), 1u);
        EXPECT_EQ(after.erase(own + "/" + runmarkname), 1u);
        EXPECT_EQ(after, expected);
        EXPECT_EQ(tree(elsewhere.path()), outside);
        if (held >= 0) ::close(held);
    }
}

}  // namespace
}  // namespace tess::testing
