// The level file on disk: the text as the programs read it (a file without
// any CR has its LF line ends read as CR LF, a file with one is read as it
// stands, 4000 bytes at most either way), the lock that one program holds
// at a time, and where a failed save keeps the graph.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "files/answerfile.hpp"
#include "files/levelfile.hpp"
#include "files/rescue.hpp"
#include "tests/graph/testgraph.hpp"
#include "tests/support/tempdir.hpp"

namespace tess::testing {
namespace {

std::string leveltextin(const Board& b)
{
    std::string text(b.level.begin(), b.level.end());
    return text.substr(0, text.find_last_not_of('!') + 1);
}

std::string levelread(const std::string& path)
{
    auto b = std::make_unique<Board>();
    if (!readlevelfile(*b, path)) return "<not read>";
    return leveltextin(*b);
}

// The text of a level file handed over as its bytes.
std::string levelofbytes(const std::string& file)
{
    auto b = std::make_unique<Board>();
    setlevelbytes(*b, {reinterpret_cast<const unsigned char*>(file.data()), file.size()});
    return leveltextin(*b);
}

TEST(LevelFile, LineEndsAreReadAsTheRuleSays)
{
    std::string longlf;
    while (longlf.size() < 5000) longlf += "#   #\n";
    std::string widened;
    while (widened.size() < 4000) widened += "#   #\r\n";
    widened.resize(4000);
    std::string lfthencr = longlf + "\r";  // a CR behind the first 4000 bytes

    struct Case {
        const char* what;
        std::string file;
        std::string text;  // as read, up to the "!" filling behind it
    };
    const Case cases[] = {
        {"LF alone", "####\n#@.#\n####\n!\n2,2\n!\n", "####\r\n#@.#\r\n####\r\n!\r\n2,2\r\n!\r\n"},
        {"CR LF", "####\r\n#@.#\r\n####\r\n", "####\r\n#@.#\r\n####\r\n"},
        {"one CR among LFs", "####\n#@.#\r\n####\n", "####\n#@.#\r\n####\n"},
        {"LF alone past 4000 bytes", longlf, widened},
        {"a CR after 4000 bytes of LF lines", lfthencr, lfthencr.substr(0, 4000)},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("lvl.TXT", c.file);
        std::string text = levelread(dir.at("lvl.TXT"));
        EXPECT_EQ(text.size(), c.text.size());
        EXPECT_TRUE(text == c.text);
        // A front end handed the file's bytes reads the same text.
        std::string given = levelofbytes(c.file);
        EXPECT_EQ(given.size(), c.text.size());
        EXPECT_TRUE(given == c.text);
    }
}

TEST(LevelFile, OneHolderOfTheLockAtATime)
{
    TempDir dir;
    dir.write("lvl.TXT", "####\r\n");
    auto first = std::make_unique<LevelFile>();
    LevelFile second;
    ASSERT_TRUE(first->open(dir.at("lvl.TXT")));
    ASSERT_TRUE(second.open(dir.at("lvl.TXT")));
    EXPECT_EQ(first->lock(), LevelLock::locked);
    EXPECT_EQ(second.lock(), LevelLock::busy);
    // Reading goes on while another holds the lock.
    auto b = std::make_unique<Board>();
    EXPECT_TRUE(second.read(*b));
    first.reset();
    EXPECT_EQ(second.lock(), LevelLock::locked);
}

TEST(LevelFile, OpenFailureKeepsTheReason)
{
    TempDir dir;
    LevelFile f;
    EXPECT_FALSE(f.open(dir.at("missing.TXT")));
    EXPECT_EQ(f.error(), ENOENT);
    auto b = std::make_unique<Board>();
    EXPECT_FALSE(f.read(*b));
}

// A store of two positions of the 10 x 10 level, and its image.
std::unique_ptr<PosStore> twopositions()
{
    auto s = std::make_unique<PosStore>();
    auto b = testing::tenbyten();
    testing::fillchain(*s, *b, 2);
    return s;
}

TEST(RescueAnswers, TakesTheFirstFreeNameBesideTheLevel)
{
    TempDir dir;
    auto s = twopositions();
    dir.write("maze1.AWR-1", "taken");
    // A link under the next name is not followed: its target stays as it is.
    dir.write("target", "not this");
    ASSERT_EQ(::symlink("target", dir.at("maze1.AWR-2").c_str()), 0);

    std::string why;
    EXPECT_EQ(rescueanswers(*s, dir.at("maze1"), &why), dir.at("maze1.AWR-3")) << why;
    EXPECT_EQ(testing::readfile(dir.at("maze1.AWR-3")), testing::imageof(*s));
    EXPECT_EQ(testing::readfile(dir.at("maze1.AWR-1")), (std::vector<unsigned char>{'t', 'a', 'k', 'e', 'n'}));
    EXPECT_EQ(testing::readfile(dir.at("target")).size(), 8u);
    EXPECT_EQ(rescueanswers(*s, dir.at("maze1")), dir.at("maze1.AWR-4"));
}

TEST(RescueAnswers, GoesToTmpdirWhenTheLevelsDirectoryTakesNothing)
{
    TempDir dir;
    TempDir tmp;
    auto s = twopositions();
    const char* before = std::getenv("TMPDIR");
    std::string saved = before != nullptr ? before : "";
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    std::string kept = rescueanswers(*s, dir.at("gone/maze1"));
    ::setenv("TMPDIR", "relative", 1);  // not a directory to trust: /tmp
    std::string fallback = rescueanswers(*s, dir.at("gone/maze1"));
    if (before != nullptr)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");

    EXPECT_EQ(kept, tmp.at("maze1.AWR-1"));
    EXPECT_EQ(testing::readfile(kept), testing::imageof(*s));
    EXPECT_EQ(fallback.rfind("/tmp/maze1.AWR-", 0), 0u) << fallback;
    EXPECT_EQ(testing::readfile(fallback), testing::imageof(*s));
    ::unlink(fallback.c_str());
}

TEST(RescueAnswers, NoteSaysWhereTheGraphIs)
{
    EXPECT_EQ(rescuenote("levels/a.AWR-1", "levels/a"),
              "levels/a.AWR-1: the graph was kept here; rename it to levels/a.AWR to use it");
    EXPECT_EQ(rescuenote("", "levels/a"), "levels/a.AWR: the graph could not be kept");
    EXPECT_EQ(rescuenote("", "levels/a", "/tmp/a.AWR-1: File too large"),
              "levels/a.AWR: the graph could not be kept (/tmp/a.AWR-1: File too large)");
}

}  // namespace
}  // namespace tess::testing
