// The files of a search kept on disk: made under names of their own,
// readable by the user alone, read back as written whatever the sizes of
// the buffers and the pieces, gone when they are destroyed or when
// removerunfiles runs, and a write that fails kept as the directory's one
// reason, after which nothing more is written.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/runfile.hpp"
#include "tests/support/readonly.hpp"
#include "tests/support/sizelimit.hpp"
#include "tests/support/tempdir.hpp"

namespace tess {
namespace {

using testing::listdir;
using testing::TempDir;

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

TEST(RunFiles, AreMadeUnderNamesOfTheirOwnForTheUserAloneAndRemovedWhenDone)
{
    TempDir dir;
    auto d = opened(dir);
    ASSERT_TRUE(d);
    auto a = d->create(4096);
    auto b = d->create(4096);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->name(), b->name());
    ASSERT_EQ(listdir(dir.path()).size(), 2u);
    for (const std::string& name : listdir(dir.path())) {
        struct stat st {};
        ASSERT_EQ(::stat(dir.at(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
    }
    a.reset();
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{b->name()});
    b.reset();
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{});
}

TEST(RunFiles, AreReadBackAsWrittenWhateverTheSizesOfBuffersAndPieces)
{
    struct Case {
        std::size_t writebuffer;
        std::size_t piece;  // bytes of each append
        std::size_t readbuffer;
        std::size_t want;   // bytes asked for at each step
    };
    const Case cases[] = {
        {4096, 1, 4096, 1},
        {4096, 1000, 4096, 4096},      // appends that straddle the buffer's end
        {4096, 10000, 5000, 777},      // appends longer than the buffer go straight out
        {1 << 20, 333, 4096, 4000},    // reads that straddle the reader's buffer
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
    removerunfiles();
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{});
    // Destroyed after that, they remove nothing of anyone else's.
    dir.write(a->name(), "another program's file");
    a.reset();
    b.reset();
    EXPECT_EQ(listdir(dir.path()).size(), 1u);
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
        return !(laterfailed && failure.rfind("cannot write " + dir.path().string() + "/" + f->name() + ": ", 0) == 0 &&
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
        {dir.at("nothere"), "cannot use " + dir.at("nothere") + ": No such file or directory"},
        {dir.at("afile"), "cannot use " + dir.at("afile") + ": Not a directory"},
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
        EXPECT_EQ(error.rfind("cannot make files in " + dir.at("locked") + ": ", 0), 0u) << error;
        return;
    }
    EXPECT_EQ(d->create(4096), nullptr);
    EXPECT_EQ(d->failure().rfind("cannot make a file in " + dir.at("locked") + ": ", 0), 0u) << d->failure();
}

}  // namespace
}  // namespace tess
