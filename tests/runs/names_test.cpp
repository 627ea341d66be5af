// The four programs on the names of levels: NAME, NAME.TXT or NAME.txt with
// or without a directory, a level that may only be read, the levels of an
// installed prefix played and solved as the user's copies, --levels; and
// what each says for a refused option or a file it cannot open or write.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/casename.hpp"
#include "tests/support/leveltext.hpp"
#include "tests/support/process.hpp"
#include "tests/support/readonly.hpp"
#include "tests/support/tempdir.hpp"

namespace tess::testing {
namespace {

namespace fs = std::filesystem;

// Launches the four built programs and compares their exit status, standard output, standard error
// and the files they leave behind. The launches go through the two run functions down to
// runprogram; the fixture adds copies of the programs in a made-up prefix and a data directory of
// its own. Fresh temporary directories keep the tests apart, but within a test the order of runs
// matters: tessolve or tessex first writes the answer file that later runs read or that is
// compared at the end. Tests that depend on read-only files skip themselves where write permission
// can't be taken away.
const std::string solvable = "#####|#@ .#|#####";  // one move to the win
const std::string escape = "\x1b";

// name serves both as the file name under bin in the installed prefix and as the prefix expected
// in messages, so it has to match what the program calls itself; path is the built binary.
struct Program {
    const char* name;
    const char* path;
};
const Program tessex{"tessex", TESSEX_PATH};
const Program tessolve{"tessolve", TESSOLVE_PATH};
const Program tessview{"tessview", TESSVIEW_PATH};
const Program tessgraph{"tessgraph", TESSGRAPH_PATH};
// For checks that must hold whatever the program, and for filling the installed prefix.
const Program programs[] = {tessex, tessolve, tessview, tessgraph};

// Each element of args stays an argument of its own behind the program's path, so an empty string
// arrives as an empty argument; the cases of an empty level name depend on that.
RunResult run(const std::string& program, const std::vector<std::string>& args, RunOptions options)
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return runprogram(argv, options);
}

// The inner call picks the overload above because p.path is a const char*, which converts to
// std::string but not to Program. Tests that have to set environment variables call that overload
// themselves.
RunResult run(const Program& p, const std::vector<std::string>& args, const TempDir& dir, std::string input = "")
{
    return run(p.path, args, {.cwd = dir.path(), .input = std::move(input)});
}

// A level saved with LF line ends and a lower-case extension, in a
// directory below the one the programs run in.
TEST(Names, EveryProgramTakesALevelSavedOnLinux)
{
    TempDir dir;
    fs::create_directory(dir.path() / "sub");
    dir.write("sub/mine.txt", lfonly(leveltext(solvable)));

    // Escape is the only key sent, so the answer file expected below comes from a session without
    // a move. It is removed afterwards so that the solver starts from the level alone and the
    // later programs read the solver's file.
    RunResult played = run(tessex, {"sub/mine.txt"}, dir, escape);
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.err, "");
    EXPECT_TRUE(dir.exists("sub/mine.AWR"));
    fs::remove(dir.path() / "sub/mine.AWR");

    RunResult solved = run(tessolve, {"sub/mine"}, dir);
    EXPECT_EQ(solved.status, 0) << solved.err;
    // rfind with position 0 can match only at the very start, so this tests a prefix; a line
    // further down would not satisfy it.
    EXPECT_EQ(solved.out.rfind("Solution: 1 move\n", 0), 0u) << solved.out;
    EXPECT_NE(solved.out.find("\nSaved sub/mine.AWR.\n"), std::string::npos) << solved.out;

    // tessgraph counts from the answer file and fails without one, so this run has to come after
    // tessolve's.
    RunResult counted = run(tessgraph, {"--json", "sub/mine.txt"}, dir);
    EXPECT_EQ(counted.status, 0) << counted.err;
    EXPECT_NE(counted.out.find("\"won\":1"), std::string::npos) << counted.out;

    // The picture's name is taken relative to the working directory, not to the level: it is
    // looked for as mine.png, not sub/mine.png.
    RunResult drawn = run(tessview, {"--png", "mine.png", "sub/mine"}, dir);
    EXPECT_EQ(drawn.status, 0) << drawn.out << drawn.err;
    EXPECT_TRUE(dir.exists("mine.png"));
    RunResult won = run(tessview, {"--won", "--png", "won.png", "sub/mine.txt"}, dir);
    EXPECT_EQ(won.status, 0) << won.out << won.err;
    // The same level is drawn at its start and at the won position, so equal bytes would mean that
    // --won had no effect.
    EXPECT_NE(dir.read("won.png"), dir.read("mine.png"));
}

// The extension is looked for as NAME.TXT first, then NAME.txt, then any
// other spelling; the answer file lies beside the level found.
TEST(Names, TheSpellingsOfTheExtension)
{
    // played must be spelled exactly as one of files, since that comparison decides which file
    // gets the level that can be won.
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::string given;
        std::string played;  // the file whose answer file is written
    };
    const Case cases[] = {
        {"upper case before lower", {"a.TXT", "a.txt"}, "a", "a.TXT"},
        {"lower case alone", {"a.txt"}, "a", "a.txt"},
        {"mixed case alone", {"a.tXt"}, "a", "a.tXt"},
        {"the name as given first", {"a.TXT", "a.txt"}, "a.txt", "a.txt"},
        {"another spelling of a name given with one", {"a.Txt"}, "a.TXT", "a.Txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, or a spelling or an a.AWR left by the case before could
        // decide the result.
        TempDir dir;
        // Only the file that should be played holds a level that can be
        // won: the other is a wall without a piece.
        for (const std::string& f : c.files) dir.write(f, leveltext(f == c.played ? solvable : "###|###"));
        // The answer file is a.AWR whichever spelling was opened, so the exit status tells them
        // apart. With a.TXT and a.txt present and "a.txt" given, a.TXT holds only walls, and
        // opening it could not end in a solution. This needs a file system that distinguishes
        // upper and lower case.
        RunResult r = run(tessolve, {c.given}, dir);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(dir.exists("a.AWR"));
    }
}

// Read, never written: the level and its answer file may be read-only,
// and so may their directory.
TEST(Names, AReadOnlyLevelIsShownCountedAndSolved)
{
    TempDir dir;
    fs::create_directory(dir.path() / "ro");
    dir.write("ro/lvl.TXT", leveltext(solvable));
    // Solved while the directory can still be written, because the answer file goes beside the
    // level; the runs after the guards need it.
    ASSERT_EQ(run(tessolve, {"ro/lvl"}, dir).status, 0);
    const std::string answers = dir.read("ro/lvl.AWR");
    // The guards are declared after dir and so are destroyed before it, the folder's first. If one
    // of them did not take hold the rest would prove nothing, hence the skip.
    Unwritable level(dir.at("ro/lvl.TXT"));
    Unwritable graph(dir.at("ro/lvl.AWR"));
    Unwritable folder(dir.at("ro"));
    if (!level.ok || !graph.ok || !folder.ok) GTEST_SKIP() << "no file can be made read-only here";

    RunResult keys = run(tessolve, {"--keys", "ro/lvl"}, dir);
    EXPECT_EQ(keys.status, 0) << keys.err;
    EXPECT_FALSE(keys.out.empty());
    // An empty standard error also shows that no copy was made, since a program that works on a
    // copy says so there.
    RunResult dry = run(tessolve, {"--dry-run", "ro/lvl"}, dir);
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out.rfind("Solution: 1 move\n", 0), 0u) << dry.out;
    EXPECT_EQ(dry.err, "");

    RunResult counted = run(tessgraph, {"--json", "ro/lvl"}, dir);
    EXPECT_EQ(counted.status, 0) << counted.err;
    EXPECT_NE(counted.out.find("\"won\":1"), std::string::npos);

    RunResult drawn = run(tessview, {"--won", "--png", "won.png", "ro/lvl"}, dir);
    EXPECT_EQ(drawn.status, 0) << drawn.out << drawn.err;
    EXPECT_TRUE(dir.exists("won.png"));

    // The full listing catches any extra file, not just a changed one. won.png is not in it
    // because it was written to the working directory, one level up.
    EXPECT_EQ(listdir(dir.path() / "ro"), (std::vector<std::string>{"lvl.AWR", "lvl.TXT"}));
    EXPECT_EQ(dir.read("ro/lvl.AWR"), answers);
}

// A level that may not be written, with its graph beside it: tessex plays
// a copy, which takes the graph along.
TEST(Names, AReadOnlyLevelIsPlayedAsACopyWithItsGraph)
{
    TempDir dir;
    TempDir user;
    dir.write("lvl.TXT", leveltext(solvable));
    ASSERT_EQ(run(tessolve, {"lvl"}, dir).status, 0);
    const std::string answers = dir.read("lvl.AWR");
    TempDir own;
    own.write("lvl.TXT", dir.read("lvl.TXT"));
    own.write("lvl.AWR", answers);
    RunResult expected = run(tessex, {"lvl"}, own, escape);
    ASSERT_EQ(expected.status, 0);

    Unwritable level(dir.at("lvl.TXT"));
    if (!level.ok) GTEST_SKIP() << "no file can be made read-only here";
    const std::string copy = user.at("data/tessik/levels/lvl");
    RunResult r =
        run(TESSEX_PATH, {"lvl"}, {.cwd = dir.path(), .input = escape, .setenv = {"XDG_DATA_HOME=" + user.at("data")}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "tessex: lvl.TXT: working on its copy " + copy + ".TXT\n");
    EXPECT_TRUE(r.out == expected.out);
    EXPECT_EQ(readfile(copy + ".AWR"), readfile(own.at("lvl.AWR")));
    EXPECT_EQ(dir.read("lvl.AWR"), answers);
}

// A prefix as cmake --install lays it out, the programs beside its
// read-only levels; the user's levels are a directory of the test's own.
class Installed : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(prefix.path() / "bin");
        fs::create_directories(levels);
        for (const Program& p : programs) fs::copy_file(p.path, prefix.path() / "bin" / p.name);
        for (const char* name : {"01first", "02doorway"}) {
            std::string text = bundledlevel(name);
            ASSERT_FALSE(text.empty()) << name;
            writefile((levels / (std::string(name) + ".TXT")).string(), {text.begin(), text.end()});
            fs::permissions(levels / (std::string(name) + ".TXT"),
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        guard = std::make_unique<Unwritable>(levels.string());
        if (!guard->ok) GTEST_SKIP() << "no directory can be made read-only here";
    }

    // The copy in the prefix, not the built binary. Apart from this path, nothing passed to the
    // program names the prefix, so it has to find the installed levels from where it lies.
    std::string bin(const Program& p) const { return (prefix.path() / "bin" / p.name).string(); }
    RunResult runinstalled(const Program& p, const std::vector<std::string>& args, std::string input = "") const
    {
        return run(bin(p), args, {.cwd = here.path(), .input = std::move(input), .setenv = {"XDG_DATA_HOME=" + data}});
    }
    // An empty file name gives the directory itself with a slash at its end.
    std::string copied(const std::string& file) const { return data + "/tessik/levels/" + file; }

    // The order of these members matters: levels is built from prefix and data from user, so each
    // must follow its source. guard is last and is thus destroyed first, while the directory it
    // guards still exists.
    TempDir prefix;
    TempDir here;  // where the programs run: empty
    TempDir user;
    fs::path levels = prefix.path() / "share/tessik/levels";
    // Only the path is made here, not the directory; a test may rely on it being absent until a
    // program makes a copy.
    std::string data = user.at("data");
    std::unique_ptr<Unwritable> guard;
};

TEST_F(Installed, TessexPlaysACopyOfAnInstalledLevel)
{
    // What a session on a copy of the level in a directory of the user's
    // own shows.
    TempDir own;
    own.write("01first.TXT", bundledlevel("01first"));
    const std::string keys = std::string("\xe0\x50") + "\r" + "\xe0\x4d" + "\r" + escape;
    RunResult expected = run(tessex, {"01first"}, own, keys);
    ASSERT_EQ(expected.status, 0);

    const std::string note =
        "tessex: " + (levels / "01first.TXT").string() + ": working on its copy " + copied("01first.TXT") + "\n";
    RunResult named = runinstalled(tessex, {"01first"}, keys);
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.err, note);
    EXPECT_TRUE(named.out == expected.out);
    EXPECT_EQ(readfile(copied("01first.TXT")), readfile((levels / "01first.TXT").string()));
    EXPECT_EQ(readfile(copied("01first.AWR")), readfile(own.at("01first.AWR")));
    EXPECT_TRUE(listdir(here.path()).empty());
    struct stat st {};
    ASSERT_EQ(::stat(copied("01first.TXT").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u);

    // The prompt finds it too.
    fs::remove_all(data);
    TempDir ownprompted;
    ownprompted.write("01first.TXT", bundledlevel("01first"));
    RunResult expectedprompted = run(tessex, {}, ownprompted, "01first\n" + keys);
    RunResult prompted = runinstalled(tessex, {}, "01first\n" + keys);
    EXPECT_EQ(prompted.status, 0) << prompted.err;
    EXPECT_EQ(prompted.err, note);
    EXPECT_TRUE(prompted.out == expectedprompted.out);
    EXPECT_EQ(readfile(copied("01first.AWR")), readfile(ownprompted.at("01first.AWR")));

    // The next session finds the copy among the user's levels and goes on
    // from its graph.
    RunResult next = runinstalled(tessex, {"01first"}, escape);
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.err, "");
    EXPECT_EQ(readfile(copied("01first.AWR")), readfile(ownprompted.at("01first.AWR")));
    EXPECT_EQ(listdir(levels), (std::vector<std::string>{"01first.TXT", "02doorway.TXT"}));
    EXPECT_TRUE(listdir(here.path()).empty());
}

TEST_F(Installed, ACopyIsPlayedEvenWhereTheInstalledLevelsMayBeWritten)
{
    // As for root, who may write anywhere: the installed levels are left
    // as they are all the same.
    guard.reset();
    fs::permissions(levels, fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(levels / "01first.TXT", fs::perms::owner_write, fs::perm_options::add);
    RunResult r = runinstalled(tessex, {"01first"}, escape);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "tessex: " + (levels / "01first.TXT").string() + ": working on its copy " + copied("01first.TXT") + "\n");
    EXPECT_TRUE(fs::exists(copied("01first.AWR")));
    EXPECT_EQ(listdir(levels), (std::vector<std::string>{"01first.TXT", "02doorway.TXT"}));
}

TEST_F(Installed, TessolveSolvesACopyAndReadsTheInstalledLevelWhereItWritesNothing)
{
    RunResult dry = runinstalled(tessolve, {"--dry-run", "02doorway"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.err, "");
    EXPECT_FALSE(fs::exists(data));

    RunResult solved = runinstalled(tessolve, {"02doorway"});
    EXPECT_EQ(solved.status, 0) << solved.err;
    EXPECT_EQ(solved.err, "tessolve: " + (levels / "02doorway.TXT").string() + ": working on its copy " +
                              copied("02doorway.TXT") + "\n");
    EXPECT_NE(solved.out.find("\nSaved " + copied("02doorway.AWR") + ".\n"), std::string::npos) << solved.out;

    // The viewer and the graph find the copy, with its answer file, first.
    RunResult counted = runinstalled(tessgraph, {"--json", "02doorway"});
    EXPECT_EQ(counted.status, 0) << counted.err;
    RunResult drawn = runinstalled(tessview, {"--won", "--png", here.at("won.png"), "02doorway"});
    EXPECT_EQ(drawn.status, 0) << drawn.out << drawn.err;
}

// An XDG_DATA_HOME that is not an absolute path is ignored: the user's
// levels are then under $HOME.
TEST_F(Installed, ARelativeDataHomeIsIgnored)
{
    RunResult r = run(bin(tessolve), {"01first"},
                      {.cwd = here.path(), .setenv = {"XDG_DATA_HOME=data", "HOME=" + user.path().string()}});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string home = user.at(".local/share/tessik/levels/01first");
    EXPECT_EQ(r.err, "tessolve: " + (levels / "01first.TXT").string() + ": working on its copy " + home + ".TXT\n");
    EXPECT_TRUE(fs::exists(home + ".AWR"));
    EXPECT_TRUE(listdir(here.path()).empty());
}

TEST_F(Installed, LevelsListsWhatTheNamesFind)
{
    here.write("mine.txt", leveltext(solvable));
    here.write("notes", "not a level");
    fs::create_directories(copied(""));
    std::string first = bundledlevel("01first");
    writefile(copied("01first.TXT"), {first.begin(), first.end()});
    const std::string listing =
        "mine       .\n"
        "01first    " +
        copied("").substr(0, copied("").size() - 1) + "\n" + "02doorway  " + levels.string() + "\n";
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        RunResult r = runinstalled(p, {"--levels"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, listing);
        EXPECT_EQ(r.err, "");
    }
}

// A refused command line: one line that says what is wrong, the hint, and
// status 2, whatever the program.
TEST(CommandLines, ARefusedOneSaysWhatIsWrongInOneLine)
{
    struct Case {
        Program program;
        std::vector<std::string> args;
        std::string problem;
    };
    // An abbreviation that fits several options is refused, while one that fits a single option is
    // reported by its full name: --rad=x gives the message for --radius. tessgraph still reads -q
    // as an option after the level name; tessview takes what follows NAME as parameters, so its -q
    // stands alone. tessex has no case for a missing name because it then asks for one.
    const Case cases[] = {
        {tessex, {"--bogus"}, "unknown option --bogus"},
        {tessolve, {"--bogus", "lvl"}, "unknown option --bogus"},
        {tessview, {"--bogus", "lvl"}, "unknown option --bogus"},
        {tessgraph, {"--bogus", "lvl"}, "unknown option --bogus"},
        {tessex, {"-q"}, "unknown option -q"},
        {tessolve, {"-q", "lvl"}, "unknown option -q"},
        {tessview, {"-q"}, "unknown option -q"},
        {tessgraph, {"lvl", "-q"}, "unknown option -q"},
        {tessex, {"--help=all"}, "option --help takes no value"},
        {tessolve, {"--keys=1", "lvl"}, "option --keys takes no value"},
        {tessview, {"--won=1", "lvl"}, "option --won takes no value"},
        {tessgraph, {"--json=1", "lvl"}, "option --json takes no value"},
        {tessolve, {"--max", "9", "lvl"}, "option --max is ambiguous"},
        {tessview, {"--s", "lvl"}, "option --s is ambiguous"},
        {tessgraph, {"--d", "x", "lvl"}, "option --d is ambiguous"},
        {tessolve, {"lvl", "--threads"}, "--threads needs a whole number from 1 to 256"},
        {tessolve, {"--threads=none", "lvl"}, "--threads needs a whole number from 1 to 256"},
        {tessview, {"--position"}, "--position needs a value"},
        {tessview, {"--delay=0", "--solution", "lvl"}, "--delay needs milliseconds from 1 to 655350"},
        {tessgraph, {"lvl", "--depth"}, "--depth needs a value"},
        {tessgraph, {"--rad=x", "--around", "0", "--dot", "-", "lvl"}, "--radius needs a whole number from 0 to 65535"},
        {tessex, {""}, "the level name is empty"},
        {tessolve, {""}, "the level name is empty"},
        {tessview, {""}, "the level name is empty"},
        {tessgraph, {""}, "the level name is empty"},
        {tessview, {"--png", "", "lvl"}, "--png needs a file name"},
        {tessview, {"--gif=", "--won", "lvl"}, "--gif needs a file name"},
        {tessgraph, {"--svg=", "lvl"}, "--svg needs a file name"},
        {tessex, {"a", "b"}, "only one level name"},
        {tessolve, {}, "no level name"},
        {tessgraph, {}, "no level name"},
    };
    TempDir dir;
    // The level exists and can be won, so a refusal can't be put down to the file.
    dir.write("lvl.TXT", leveltext(solvable));
    for (const Case& c : cases) {
        std::string shown;
        // The quotes make an empty argument visible in the trace.
        for (const std::string& a : c.args) shown += " '" + a + "'";
        SCOPED_TRACE(c.program.name + shown);
        RunResult r = run(c.program, c.args, dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        const std::string name = c.program.name;
        EXPECT_EQ(r.err, name + ": " + c.problem + "\nTry '" + name + " --help'.\n");
    }
    // No refused run may leave a file behind, neither an answer file nor a picture.
    EXPECT_EQ(listdir(dir.path()), std::vector<std::string>{"lvl.TXT"});
}

// The options are read alike: a value after "=" or as the next argument,
// an abbreviation, "--" before a name that looks like an option; the
// viewer's parameters after NAME are taken as they are.
TEST(CommandLines, OptionsAreReadAlike)
{
    TempDir dir;
    dir.write("lvl.TXT", leveltext(solvable));
    // Without "--" in front, this name would be read as an option.
    dir.write("-odd.TXT", leveltext(solvable));
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        RunResult version = run(p, {"--vers"}, dir);
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, std::string(p.name) + " " + TESS_VERSION + "\n");
        RunResult help = run(p, {"--he"}, dir);
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find("--levels"), std::string::npos);
    }
    // The solver runs here are all dry, since later lines need the answer files to be absent:
    // tessgraph must fail on -odd, and lvl.AWR must not exist at the end.
    EXPECT_EQ(run(tessolve, {"--max-positions=10", "--dry-run", "lvl"}, dir).status, 0);
    EXPECT_EQ(run(tessolve, {"lvl", "--max-pos", "10", "--dry"}, dir).status, 0);
    EXPECT_EQ(run(tessolve, {"--dry-run", "--", "-odd"}, dir).status, 0);
    EXPECT_EQ(run(tessgraph, {"--dot=-", "--", "-odd"}, dir).status, 1);  // no answer file
    // Help would also end with status 0, so only the picture proves that --help after the level
    // name was not taken as an option.
    RunResult viewed = run(tessview, {"--png=a.png", "lvl", "-5", "--help"}, dir);
    EXPECT_EQ(viewed.status, 0) << viewed.out << viewed.err;
    EXPECT_TRUE(dir.exists("a.png"));
    EXPECT_EQ(run(tessview, {"--pn", "b.png", "--", "-odd"}, dir).status, 0);
    EXPECT_TRUE(dir.exists("b.png"));
    EXPECT_FALSE(dir.exists("lvl.AWR"));
}

// A file that cannot be opened or written is named with the reason, alike
// in every program: "PROG: PATH: REASON". A level name that finds nothing
// names the places it was looked in (the test's own data directory among
// them, so only how the line begins and ends is fixed here).
TEST(CommandLines, AFileThatCannotBeUsedIsNamedWithTheReason)
{
    struct Case {
        Program program;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;          // standard error, or how it begins when errend is given
        std::string errend = {};  // how standard error ends
    };
    const std::string none = ": No such file or directory\n";
    const std::string nowhere = ": no such level in ., ";
    const auto listed = [](const char* program) { return " (" + std::string(program) + " --levels lists them all)\n"; };
    const Case cases[] = {
        {tessex, {"nothere"}, 1, "Tessik Vantorel v1.0\n\n", "tessex: nothere.TXT" + nowhere, listed("tessex")},
        {tessolve, {"nothere.txt"}, 2, "", "tessolve: nothere.txt" + nowhere, listed("tessolve")},
        {tessolve, {"--keys", "no/where"}, 2, "", "tessolve: no/where.TXT" + none},
        {tessgraph, {"nothere"}, 1, "", "tessgraph: nothere.TXT" + nowhere, listed("tessgraph")},
        {tessgraph, {"lvl"}, 1, "", "tessgraph: lvl.AWR" + none},
        {tessgraph, {"--dot", "no/where.dot", "won"}, 1, "", "tessgraph: no/where.dot: cannot write" + none},
        {tessview,
         {"--png", "x.png", "nothere"},
         1,
         "File not found!\n",
         "tessview: nothere.TXT" + nowhere,
         listed("tessview")},
        {tessview, {"--png", "x.png", "folder"}, 1, "File not found!\n", "tessview: folder.TXT: Is a directory\n"},
        {tessview,
         {"--png", "no/where.png", "lvl"},
         1,
         "Unable to write the picture!\n",
         "tessview: no/where.png: cannot write" + none},
        {tessview,
         {"--won", "--gif", "no/where.gif", "won"},
         1,
         "Unable to write the picture!\n",
         "tessview: no/where.gif: cannot write" + none},
    };
    TempDir dir;
    dir.write("lvl.TXT", leveltext(solvable));
    dir.write("won.TXT", leveltext(solvable));
    fs::create_directory(dir.path() / "folder.TXT");
    ASSERT_EQ(run(tessolve, {"won"}, dir).status, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program.name) + " " + c.args.back());
        RunResult r = run(c.program, c.args, dir);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        if (c.errend.empty()) {
            EXPECT_EQ(r.err, c.err);
            continue;
        }
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_TRUE(r.err.ends_with(c.errend)) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
}  // namespace tess::testing
