// Output files written whole: a new file, a file replaced (its mode kept), a
// link followed, a device written as it stands, and the writes that fail,
// which leave the previous file, or none, and no temporary file behind.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/outputfile.hpp"
#include "tests/support/sizelimit.hpp"
#include "tests/support/tempdir.hpp"

namespace tess {
namespace {

using testing::listdir;
using testing::readfile;
using testing::TempDir;
using testing::writefile;

using Bytes = std::vector<unsigned char>;

const Bytes picture(5'000, 0x5A);

mode_t modeof(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(OutputFile, NewFileIsWrittenWholeWithTheUmasksMode)
{
    TempDir dir;
    const mode_t mask = ::umask(022);
    EXPECT_TRUE(writeoutputfile(dir.at("shot.png"), picture));
    ::umask(mask);
    EXPECT_EQ(readfile(dir.at("shot.png")), picture);
    EXPECT_EQ(modeof(dir.at("shot.png")), 0644u);
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{"shot.png"});
}

TEST(OutputFile, ReplacedFileKeepsItsMode)
{
    TempDir dir;
    writefile(dir.at("shot.png"), Bytes(90'000, 1));
    ::chmod(dir.at("shot.png").c_str(), 0640);
    EXPECT_TRUE(writeoutputfile(dir.at("shot.png"), picture));
    EXPECT_EQ(readfile(dir.at("shot.png")), picture);
    EXPECT_EQ(modeof(dir.at("shot.png")), 0640u);
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{"shot.png"});
}

TEST(OutputFile, SymbolicLinkIsFollowedAndStaysALink)
{
    TempDir dir;
    std::filesystem::create_directory(dir.at("pictures"));
    writefile(dir.at("pictures/real.png"), Bytes(3, 1));
    ASSERT_EQ(::symlink("pictures/real.png", dir.at("shot.png").c_str()), 0);
    EXPECT_TRUE(writeoutputfile(dir.at("shot.png"), picture));
    EXPECT_EQ(readfile(dir.at("pictures/real.png")), picture);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.at("shot.png")));
    EXPECT_EQ(listdir(dir.at("pictures")), std::vector<std::string>{"real.png"});
}

TEST(OutputFile, DeviceIsWrittenAsItStands)
{
    EXPECT_TRUE(writeoutputfile("/dev/null", picture));
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(OutputFile, NamesThatTakeNoFileChangeNothing)
{
    struct Case {
        const char* what;
        std::string name;
    };
    TempDir dir;
    std::filesystem::create_directory(dir.at("folder.png"));
    ASSERT_EQ(::mkfifo(dir.at("pipe.png").c_str(), 0600), 0);
    for (const Case& c : {Case{"a directory", "folder.png"}, Case{"a directory that is not there", "no/such/x.png"},
                          Case{"a pipe nobody reads", "pipe.png"}}) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(writeoutputfile(dir.at(c.name), picture));
        EXPECT_EQ(listdir(dir.path()), (std::vector<std::string>{"folder.png", "pipe.png"}));
        EXPECT_TRUE(std::filesystem::is_empty(dir.at("folder.png")));
    }
}

// A file size limit of 1,000 bytes stops the write part way.
bool refusedpastlimit(const std::string& path, const Bytes& bytes)
{
    return testing::refusedpastlimit(1'000, [&] { return writeoutputfile(path, bytes); });
}

TEST(OutputFile, WriteFailingPartWayLeavesThePreviousFileOrNone)
{
    TempDir dir;
    EXPECT_TRUE(refusedpastlimit(dir.at("new.png"), picture));
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{});

    writefile(dir.at("old.png"), Bytes(10, 7));
    EXPECT_TRUE(refusedpastlimit(dir.at("old.png"), picture));
    EXPECT_EQ(readfile(dir.at("old.png")), Bytes(10, 7));
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{"old.png"});
}

}  // namespace
}  // namespace tess
