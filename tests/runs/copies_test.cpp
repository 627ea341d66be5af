// Whole runs of tessex and tessolve on levels they may not write beside,
// which they play as copies in the user's levels: a copy serves only the
// level whose bytes it holds, so that another level of the same name gets a
// copy of its own; a copy is made whole, answer file and level, or not at
// all; and a level that can be neither written nor copied is refused at the
// start with the reason, by root as by anyone, so that the installed levels
// are never written and no session is played that could not be saved.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/readonly.hpp"
#include "tests/support/runharness.hpp"
#include "tests/support/smallfs.hpp"

namespace tess::testing {
namespace {

namespace fs = std::filesystem;

const std::string title = "Tessik Vantorel v1.0\n\n";
const std::string prompt = title + "Enter name of file to analyze: ";

std::string textof(const fs::path& path)
{
    std::vector<unsigned char> bytes = readfile(path.string());
    return {bytes.begin(), bytes.end()};
}

void puttext(const fs::path& path, const std::string& text) { writefile(path.string(), {text.begin(), text.end()}); }

// What a solving run says about the solution, without the time it took and
// the file it saved to.
std::string solvedtext(std::string out)
{
    for (const char* line : {"Time: ", "Saved "}) {
        std::size_t at = out.find(line);
        if (at != std::string::npos) out.erase(at, out.find('\n', at) + 1 - at);
    }
    return out;
}

RunResult run(const std::string& program, const std::vector<std::string>& args, const RunOptions& options)
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return runprogram(argv, options);
}

// Everything below a directory, by its path there, and what each file holds:
// for a path that is no directory, nothing.
std::vector<std::string> tree(const fs::path& top)
{
    std::vector<std::string> found;
    std::error_code e;
    if (!fs::is_directory(top, e)) return found;
    for (fs::recursive_directory_iterator it(top, e), end; !e && it != end; it.increment(e)) {
        std::string entry = fs::relative(it->path(), top).string();
        if (it->is_regular_file(e)) entry += " " + textof(it->path());
        found.push_back(entry);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Levels in read-only directories of a directory that every user may enter,
// and a data directory that every user may write. Permissions do not stop
// root, so as root the programs run as the user nobody.
class ReadOnlyLevels : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        fs::create_directory(data);
        fs::permissions(data, fs::perms::all);
        if (runas(TESSOLVE_PATH, {"--version"}).status >= 125)
            GTEST_SKIP() << "the user nobody cannot run the built programs here";
    }

    // sub/foo.TXT holding text, with foo.AWR holding answers when given;
    // both and their directory read-only.
    void readonlylevel(const std::string& sub, const std::string& text, const std::string* answers = nullptr) const
    {
        const fs::path d = dir.path() / sub;
        fs::create_directory(d);
        puttext(d / "foo.TXT", text);
        if (answers != nullptr) puttext(d / "foo.AWR", *answers);
        for (const auto& f : fs::directory_iterator(d))
            fs::permissions(f.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    }

    RunResult runas(const std::string& program, const std::vector<std::string>& args, std::string input = "") const
    {
        return run(program, args,
                   {.cwd = dir.path(),
                    .input = std::move(input),
                    .setenv = {"XDG_DATA_HOME=" + data},
                    .uid = ::geteuid() == 0 ? 65534 : -1});
    }

    std::string copied(const std::string& file) const { return data + "/tessik/levels/" + file; }

    TempDir dir;
    std::string data = dir.at("data");
};

TEST_F(ReadOnlyLevels, ACopyServesOnlyTheLevelItWasMadeFrom)
{
    const std::string first = bundledlevel("01first");
    const std::string gates = bundledlevel("05gates");
    const std::string doorway = bundledlevel("02doorway");
    ASSERT_FALSE(first.empty() || gates.empty() || doorway.empty());
    readonlylevel("roA", first);
    readonlylevel("roB", gates);
    readonlylevel("roC", doorway);

    // What each level gives in a directory of the user's own.
    TempDir own;
    own.write("a.TXT", first);
    own.write("b.TXT", gates);
    own.write("c.TXT", doorway);
    const RunResult ownfirst = run(TESSOLVE_PATH, {"a"}, {.cwd = own.path()});
    const RunResult owngates = run(TESSOLVE_PATH, {"b"}, {.cwd = own.path()});
    const RunResult owngatesagain = run(TESSOLVE_PATH, {"b"}, {.cwd = own.path()});
    const RunResult owndoorway = run(TESSEX_PATH, {"c"}, {.cwd = own.path(), .input = Escape});
    ASSERT_EQ(ownfirst.status, 0);
    ASSERT_EQ(owngates.status, 0);
    ASSERT_EQ(owndoorway.status, 0);

    RunResult a = runas(TESSOLVE_PATH, {"roA/foo"});
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.err, "tessolve: roA/foo.TXT: working on its copy " + copied("foo.TXT") + "\n");
    EXPECT_EQ(solvedtext(a.out), solvedtext(ownfirst.out));
    const std::string firstanswers = textof(copied("foo.AWR"));

    // The copy of that name holds another level: this one gets a copy of
    // its own beside it, and finds it the next time.
    for (const RunResult* expected : {&owngates, &owngatesagain}) {
        RunResult b = runas(TESSOLVE_PATH, {"roB/foo"});
        EXPECT_EQ(b.status, 0) << b.err;
        EXPECT_EQ(b.err, "tessolve: roB/foo.TXT: working on its copy " + copied("foo-2.TXT") + "\n");
        EXPECT_EQ(solvedtext(b.out), solvedtext(expected->out));
        EXPECT_NE(b.out.find("\nSaved " + copied("foo-2.AWR") + ".\n"), std::string::npos) << b.out;
    }
    EXPECT_EQ(textof(copied("foo-2.TXT")), gates);
    EXPECT_EQ(textof(copied("foo.TXT")), first);
    EXPECT_EQ(textof(copied("foo.AWR")), firstanswers);

    // A graph without its level under the next name (a save's rescue file,
    // say) is no one's to take: the third level's copy goes past it.
    puttext(copied("foo-3.AWR"), "kept");
    RunResult c = runas(TESSEX_PATH, {"roC/foo"}, Escape);
    EXPECT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(c.err, "tessex: roC/foo.TXT: working on its copy " + copied("foo-4.TXT") + "\n");
    EXPECT_TRUE(c.out == owndoorway.out);
    EXPECT_EQ(textof(copied("foo-3.AWR")), "kept");

    // Each level goes on from its own copy and its graph.
    TempDir ownagain;
    ownagain.write("b.TXT", gates);
    ownagain.write("b.AWR", textof(copied("foo-2.AWR")));
    const RunResult expected = run(TESSEX_PATH, {"b"}, {.cwd = ownagain.path(), .input = Escape});
    RunResult played = runas(TESSEX_PATH, {"roB/foo"}, Escape);
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.err, "tessex: roB/foo.TXT: working on its copy " + copied("foo-2.TXT") + "\n");
    EXPECT_TRUE(played.out == expected.out);
    RunResult firstagain = runas(TESSEX_PATH, {"roA/foo"}, Escape);
    EXPECT_EQ(firstagain.err, "tessex: roA/foo.TXT: working on its copy " + copied("foo.TXT") + "\n");

    EXPECT_EQ(listdir(copied("")), (std::vector<std::string>{"foo-2.AWR", "foo-2.TXT", "foo-3.AWR", "foo-4.AWR",
                                                             "foo-4.TXT", "foo.AWR", "foo.TXT"}));
    for (const char* sub : {"roA", "roB", "roC"})
        EXPECT_EQ(listdir(dir.path() / sub), std::vector<std::string>{"foo.TXT"});
}

// How tessex, named and at its prompt, and tessolve refuse a level that
// they could not save: error is the line after the program's name.
void expectrefused(
    const std::function<RunResult(const std::string&, const std::vector<std::string>&, const std::string&)>& runit,
    const std::string& name, const std::string& error)
{
    RunResult named = runit(TESSEX_PATH, {name}, "");
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.out, title);
    EXPECT_EQ(named.err, "tessex: " + error + "\n");
    RunResult prompted = runit(TESSEX_PATH, {}, name + "\n");
    EXPECT_EQ(prompted.status, 1);
    EXPECT_EQ(prompted.out, prompt + bailouttext("Can't save"));
    EXPECT_EQ(prompted.err, "tessex: " + error + "\n");
    RunResult solved = runit(TESSOLVE_PATH, {name}, "");
    EXPECT_EQ(solved.status, 2);
    EXPECT_EQ(solved.out, "");
    EXPECT_EQ(solved.err, "tessolve: " + error + "\n");
}

TEST_F(ReadOnlyLevels, OneThatCannotBeCopiedIsRefusedWithTheReason)
{
    const std::string level = bundledlevel("01first");
    const std::string answers = "any graph";
    readonlylevel("ro", level, &answers);
    const auto runit = [this](const std::string& program, const std::vector<std::string>& args,
                              const std::string& input) { return runas(program, args, input); };

    // An answer file that is there but may not be read: a copy without it
    // would start afresh and hide the graph from then on.
    fs::permissions(dir.path() / "ro/foo.AWR", fs::perms::none);
    {
        SCOPED_TRACE("the answer file may not be read");
        expectrefused(runit, "ro/foo", "ro/foo.AWR: cannot read: " + std::string(std::strerror(EACCES)));
        EXPECT_TRUE(listdir(data).empty());
    }
    fs::permissions(dir.path() / "ro/foo.AWR", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::remove(data);
    puttext(data, "not a directory");
    {
        SCOPED_TRACE("the data directory is a file");
        expectrefused(runit, "ro/foo",
                      "ro/foo.TXT: may not be written beside, and no copy can be made in " + data +
                          "/tessik/levels: " + std::strerror(ENOTDIR));
        EXPECT_EQ(textof(data), "not a directory");
    }
    EXPECT_EQ(listdir(dir.path() / "ro"), (std::vector<std::string>{"foo.AWR", "foo.TXT"}));
    EXPECT_EQ(textof(dir.path() / "ro/foo.TXT"), level);
}

// A prefix as cmake --install lays it out, 01first installed with its graph
// and, as root finds them, its levels writable. The programs run as the
// test's own user: whoever may write there, the installed levels stay as
// they are.
class NoRoom;

struct Room {
    std::shared_ptr<void> keep{};  // what holds the room as it is while the programs run
    bool ok = true;                // false where it cannot be made here
    long long filesizelimit = -1;
};

struct NoRoomCase {
    const char* what;
    std::function<Room(const NoRoom&)> make;
    // The line each program says, after its name.
    std::function<std::string(const NoRoom&)> error;
};

void PrintTo(const NoRoomCase& c, std::ostream* os) { *os << c.what; }

class NoRoom : public ::testing::TestWithParam<NoRoomCase> {
protected:
    void SetUp() override
    {
        fs::create_directories(prefix.path() / "bin");
        fs::create_directories(levels);
        fs::copy_file(TESSEX_PATH, prefix.path() / "bin/tessex");
        fs::copy_file(TESSOLVE_PATH, prefix.path() / "bin/tessolve");
        TempDir own;
        own.write("01first.TXT", bundledlevel("01first"));
        ASSERT_EQ(run(TESSOLVE_PATH, {"01first"}, {.cwd = own.path()}).status, 0);
        fs::copy_file(own.path() / "01first.TXT", levels / "01first.TXT");
        fs::copy_file(own.path() / "01first.AWR", levels / "01first.AWR");
    }

public:
    std::string copied(const std::string& file) const { return data + "/tessik/levels/" + file; }
    std::size_t answersize() const { return fs::file_size(levels / "01first.AWR"); }

    TempDir prefix;
    TempDir here;  // where the programs run: empty
    TempDir user;
    fs::path levels = prefix.path() / "share/tessik/levels";
    std::string data = user.at("data");
};

TEST_P(NoRoom, TheLevelIsRefusedAndNothingIsWritten)
{
    const Room room = GetParam().make(*this);
    if (!room.ok) GTEST_SKIP() << "the room cannot be made here (a file system is mounted only by root)";
    const std::vector<std::string> installed = tree(levels);
    const std::vector<std::string> before = tree(data);
    const auto runit = [&](const std::string& program, const std::vector<std::string>& args, const std::string& input) {
        std::string installedprogram = (prefix.path() / "bin" / fs::path(program).filename()).string();
        return run(installedprogram, args,
                   {.cwd = here.path(),
                    .input = input,
                    .setenv = {"XDG_DATA_HOME=" + data},
                    .filesizelimit = room.filesizelimit});
    };
    expectrefused(runit, "01first", GetParam().error(*this));
    EXPECT_EQ(tree(levels), installed);
    EXPECT_EQ(tree(data), before);
    EXPECT_TRUE(listdir(here.path()).empty());
}

std::string nospace(const std::string& path) { return path + ": cannot write: " + std::strerror(ENOSPC); }

// What a level that may not be written beside says when no copy of it can
// be made in the user's levels.
std::string nocopy(const NoRoom& t, int error)
{
    return (t.levels / "01first.TXT").string() + ": may not be written beside, and no copy can be made in " + t.data +
           "/tessik/levels: " + std::strerror(error);
}

const NoRoomCase noroomcases[] = {
    {"the data directory is a file",
     [](const NoRoom& t) {
         puttext(t.data, "not a directory");
         return Room{};
     },
     [](const NoRoom& t) { return nocopy(t, ENOTDIR); }},
    {"the data directory may not be written",
     [](const NoRoom& t) {
         fs::create_directory(t.data);
         auto guard = std::make_shared<Unwritable>(t.data);
         return Room{guard, guard->ok};
     },
     // Root is stopped by the immutable attribute, anyone else by the
     // permissions.
     [](const NoRoom& t) { return nocopy(t, ::geteuid() == 0 ? EPERM : EACCES); }},
    {"room for the level alone",
     [](const NoRoom& t) {
         fs::create_directory(t.data);
         auto small = std::make_shared<SmallFileSystem>(t.data, 1);
         return Room{small, small->ok};
     },
     [](const NoRoom& t) { return nospace(t.copied("01first.AWR")); }},
    {"room for the answer file, not for the level after it",
     [](const NoRoom& t) {
         fs::create_directory(t.data);
         auto small = std::make_shared<SmallFileSystem>(t.data, (t.answersize() + pagesize() - 1) / pagesize());
         return Room{small, small->ok};
     },
     [](const NoRoom& t) { return nospace(t.copied("01first.TXT")); }},
    {"no file may grow past 4 KiB", [](const NoRoom&) { return Room{.filesizelimit = 4096}; },
     [](const NoRoom& t) { return t.copied("01first.AWR") + ": cannot write: " + std::strerror(EFBIG); }},
    {"the answer file beside the level is a directory",
     [](const NoRoom& t) {
         fs::remove(t.levels / "01first.AWR");
         fs::create_directory(t.levels / "01first.AWR");
         return Room{};
     },
     [](const NoRoom& t) { return (t.levels / "01first.AWR").string() + ": cannot read: " + std::strerror(EISDIR); }},
};

INSTANTIATE_TEST_SUITE_P(Runs, NoRoom, ::testing::ValuesIn(noroomcases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace tess::testing
