// Output files written whole: a new file, a file replaced (its mode kept), a
// link followed, a device or a pipe written as it stands, and the writes
// that fail, which leave the previous file, or none, and no temporary file
// behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "files/outputfile.hpp"
#include "tests/support/sizelimit.hpp"
#include "tests/support/tempdir.hpp"

namespace tess::testing {
namespace {

const std::string picture(5'000, 'Z');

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
    EXPECT_EQ(writeoutput(dir.at("shot.png"), picture), 0);
    ::umask(mask);
    EXPECT_EQ(dir.read("shot.png"), picture);
    EXPECT_EQ(modeof(dir.at("shot.png")), 0644u);
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{"shot.png"});
}

TEST(OutputFile, ReplacedFileKeepsItsMode)
{
    TempDir dir;
    dir.write("shot.png", std::string(90'000, '1'));
    ::chmod(dir.at("shot.png").c_str(), 0640);
    EXPECT_EQ(writeoutput(dir.at("shot.png"), picture), 0);
    EXPECT_EQ(dir.read("shot.png"), picture);
    EXPECT_EQ(modeof(dir.at("shot.png")), 0640u);
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{"shot.png"});
}

TEST(OutputFile, SymbolicLinkIsFollowedAndStaysALink)
{
    TempDir dir;
    std::filesystem::create_directory(dir.at("pictures"));
    dir.write("pictures/real.png", "old");
    ASSERT_EQ(::symlink("pictures/real.png", dir.at("shot.png").c_str()), 0);
    EXPECT_EQ(writeoutput(dir.at("shot.png"), picture), 0);
    EXPECT_EQ(dir.read("pictures/real.png"), picture);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.at("shot.png")));
    EXPECT_EQ(listdir(dir.at("pictures")), std::vector<std::string>{"real.png"});
}

TEST(OutputFile, DeviceOrPipeIsWrittenAsItStands)
{
    EXPECT_EQ(writeoutput("/dev/null", picture), 0);
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // A pipe that is read, also by a name that links to it: the picture
    // goes through it, and nothing is made beside it.
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.at("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("pipe", dir.at("shot.png").c_str()), 0);
    const int reader = ::open(dir.at("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(writeoutput(dir.at("shot.png"), picture), 0);
    std::string got(picture.size() + 1, '\0');
    EXPECT_EQ(::read(reader, got.data(), got.size()), static_cast<ssize_t>(picture.size()));
    got.resize(picture.size());
    EXPECT_EQ(got, picture);
    ::close(reader);
    EXPECT_EQ(listdir(dir.path()), (std::vector<std::string>{"pipe", "shot.png"}));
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
        EXPECT_NE(writeoutput(dir.at(c.name), picture), 0);
        EXPECT_EQ(listdir(dir.path()), (std::vector<std::string>{"folder.png", "pipe.png"}));
        EXPECT_TRUE(std::filesystem::is_empty(dir.at("folder.png")));
    }
}

// The write as another user where the test runs as root, who may write any
// file: 0 or the errno of the refusal, 125 when that user cannot be taken.
int writeas(uid_t user, const std::string& path, const std::string& bytes)
{
    if (::geteuid() != 0) return writeoutput(path, bytes);
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(125);
        ::_exit(writeoutput(path, bytes));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OutputFile, AFileThatMayNotBeWrittenIsNotReplaced)
{
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    dir.write("open.png", "open");
    ::chmod(dir.at("open.png").c_str(), 0666);
    const uid_t nobody = 65534;
    const int open = writeas(nobody, dir.at("open.png"), picture);
    if (open == 125) GTEST_SKIP() << "the user nobody cannot be taken here";
    EXPECT_EQ(open, 0);
    EXPECT_EQ(dir.read("open.png"), picture);

    dir.write("kept.png", "kept");
    ::chmod(dir.at("kept.png").c_str(), 0444);
    EXPECT_EQ(writeas(nobody, dir.at("kept.png"), picture), EACCES);
    EXPECT_EQ(dir.read("kept.png"), "kept");
    EXPECT_EQ(listdir(dir.path()), (std::vector<std::string>{"kept.png", "open.png"}));
}

// A file size limit of 1,000 bytes stops the write part way.
bool refusedpastlimit(const std::string& path, const std::string& bytes)
{
    return testing::refusedpastlimit(1'000, [&] { return writeoutput(path, bytes) == 0; });
}

TEST(OutputFile, WriteFailingPartWayLeavesThePreviousFileOrNone)
{
    TempDir dir;
    EXPECT_TRUE(refusedpastlimit(dir.at("new.png"), picture));
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{});

    dir.write("old.png", "the old one");
    EXPECT_TRUE(refusedpastlimit(dir.at("old.png"), picture));
    EXPECT_EQ(dir.read("old.png"), "the old one");
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{"old.png"});
}

}  // namespace
}  // namespace tess::testing
