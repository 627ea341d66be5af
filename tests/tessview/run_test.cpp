// The whole run of the viewer: parameters and defaults, the three prompts,
// the level file and every message with its exit code, first in-process
// with a screen that records what it is asked to do, then as the built
// program in a temporary directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "picture/panel.hpp"
#include "picture/renderer.hpp"
#include "tessview/tessview.hpp"
#include "tests/tessview/viewertest.hpp"

namespace tess::viewer {
namespace {

using testing::leveltext;
using testing::readpicture;
using testing::RunOptions;
using testing::runprogram;
using testing::TempDir;

// A screen that opens with a given result and size, and notes what the
// run does with it.
class RecordingScreen final : public Screen {
public:
    int result = graphicsok;
    int width = 640;
    int height = 480;
    bool shows = true;
    std::vector<std::string> calls;
    std::ostringstream* out = nullptr;
    std::size_t outputatclose = 0;  // what had been written when it closed

    int open(int& maxx, int& maxy) override
    {
        calls.push_back("open");
        maxx = width - 1;
        maxy = height - 1;
        return result;
    }
    bool waitkey(const Graphics&) override
    {
        calls.push_back("waitkey");
        return shows;
    }
    void close() override
    {
        calls.push_back("close");
        if (out != nullptr) outputatclose = out->str().size();
    }
};

const std::string smalllevel = leveltext("####|#AB#|#.@#|####", "2,2");

std::string grid(int columns, int rows)
{
    std::string text;
    for (int r = 0; r < rows; ++r) text += std::string(static_cast<std::size_t>(columns), '#') + "\r\n";
    return text;
}

class Run : public ::testing::Test {
protected:
    TempDir dir;
    RecordingScreen screen;
    std::unique_ptr<Viewer> view = std::make_unique<Viewer>();
    std::ostringstream out;

    std::string file(const std::string& name) const { return (dir.path() / name).string(); }

    int run(const std::vector<std::string>& params, const std::string& input = "")
    {
        std::istringstream in(input);
        screen.out = &out;
        return runviewer(*view, params, screen, in, out);
    }
};

TEST_F(Run, OneParameterTakesTheDefaults)
{
    dir.write("LEVEL1.TXT", smalllevel);
    EXPECT_EQ(run({file("LEVEL1")}), 0);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(view->t, "1");
    EXPECT_EQ(view->u, "NAMELESS");
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"open", "waitkey", "close"}));
}

TEST_F(Run, ParametersInOrderAndFurtherOnesIgnored)
{
    dir.write("L.TXT", smalllevel);
    EXPECT_EQ(run({file("L"), "12"}), 0);
    EXPECT_EQ(view->t, "12");
    EXPECT_EQ(view->u, "NAMELESS");
    EXPECT_EQ(run({file("L"), "3", "The Name", "extra", "more"}), 0);
    EXPECT_EQ(view->t, "3");
    EXPECT_EQ(view->u, "The Name");
}

TEST_F(Run, LongParametersKeep255Characters)
{
    dir.write("L.TXT", smalllevel);
    EXPECT_EQ(run({file("L"), std::string(300, '7'), std::string(256, 'n')}), 0);
    EXPECT_EQ(view->t, std::string(255, '7'));
    EXPECT_EQ(view->u, std::string(255, 'n'));
}

TEST_F(Run, WithoutParametersItAsksThreeTimes)
{
    dir.write("ASKED.TXT", smalllevel);
    EXPECT_EQ(run({}, file("ASKED") + "\n42\nDeep Water\n"), 0);
    EXPECT_EQ(out.str(), "Filename (don't add .TXT): Level number: Level name: ");
    EXPECT_EQ(view->s, file("ASKED"));
    EXPECT_EQ(view->t, "42");
    EXPECT_EQ(view->u, "Deep Water");
    // Answers ended by CR LF lose the CR too.
    EXPECT_EQ(run({}, file("ASKED") + "\r\n5\r\nX\r\n"), 0);
    EXPECT_EQ(view->t, "5");
    EXPECT_EQ(view->u, "X");
}

TEST_F(Run, TheMessagesEndTheRunWithExitCodeOne)
{
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    const std::string slider = "\r\n2,2\r\n!\r\n";
    const std::vector<Case> cases{
        {"fits", grid(22, 22) + "!", ""},
        {"toowide", grid(23, 22) + "!", "Level may not be larger than 22x22.\n"},
        {"toohigh", grid(22, 23) + "!", "Level may not be larger than 22x22.\n"},
        // The 23rd line without its CR is not measured.
        {"lastlinewithoutcr", grid(22, 22) + std::string(22, '#') + "!", ""},
        {"lastlinewithcr", grid(22, 22) + std::string(22, '#') + "\r\n!", "Level may not be larger than 22x22.\n"},
        {"sliderfine", grid(5, 5) + "!" + slider, ""},
        {"sliderdefinition", grid(5, 5) + "!\r\n5;3\r\n!", "Error in slider definition.\n"},
        {"sliderrange", grid(5, 5) + "!\r\n50,1\r\n!", "Slider definition out of range\n"},
        {"sliderlinefifty", grid(5, 5) + "!\r\n1,50\r\n!", "Slider definition out of range\n"},
        // The slider lines are read before the size is checked.
        {"sliderbeforesize", grid(30, 30) + "!\r\n1;1\r\n!", "Error in slider definition.\n"},
        // Only 4000 bytes are read: the bad line behind them is never seen.
        {"cutat4000", grid(5, 5) + "!" + std::string(4000, '\n') + "7;7\r\n!", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("CASE.TXT", c.text);
        out.str("");
        screen.calls.clear();
        EXPECT_EQ(run({file("CASE")}), c.message.empty() ? 0 : 1);
        EXPECT_EQ(out.str(), c.message);
        // Every loading error comes before the screen is opened.
        EXPECT_EQ(screen.calls.empty(), !c.message.empty());
    }
}

TEST_F(Run, AFileThatCannotBeOpenedIsNotFound)
{
    EXPECT_EQ(run({file("MISSING")}), 1);
    EXPECT_EQ(out.str(), "File not found!\n");
    EXPECT_TRUE(screen.calls.empty());

    // A directory cannot be read as a level.
    std::filesystem::create_directory(dir.path() / "FOLDER.TXT");
    out.str("");
    EXPECT_EQ(run({file("FOLDER")}), 1);
    EXPECT_EQ(out.str(), "File not found!\n");

    // The name may carry the extension, in any case.
    dir.write("ONCE.TXT", smalllevel);
    out.str("");
    EXPECT_EQ(run({file("ONCE.TXT")}), 0);
    EXPECT_EQ(run({file("ONCE.txt")}), 0);
    EXPECT_EQ(out.str(), "");
}

TEST_F(Run, AReadOnlyFileIsShown)
{
    // Anyone may read it, nobody may write it. Root may write any file, so
    // as root the built program tries it as the user nobody.
    dir.write("LOCKED.TXT", smalllevel);
    using std::filesystem::perms;
    std::filesystem::permissions(dir.path() / "LOCKED.TXT", perms::owner_read | perms::group_read | perms::others_read);
    if (::geteuid() != 0) {
        EXPECT_EQ(run({file("LOCKED")}), 0);
        EXPECT_EQ(out.str(), "");
        return;
    }
    RunOptions nobody;
    nobody.cwd = dir.path();
    nobody.uid = 65534;
    // The directory itself is open to the user nobody.
    std::filesystem::permissions(dir.path(), perms::others_read | perms::others_exec,
                                 std::filesystem::perm_options::add);
    // First the same file writable by all, to see that nobody can run the
    // program there at all.
    std::filesystem::permissions(dir.path() / "LOCKED.TXT",
                                 perms::owner_write | perms::group_write | perms::others_write,
                                 std::filesystem::perm_options::add);
    const auto open = runprogram({testing::tessviewpath().string(), "--png", "/dev/null", "LOCKED"}, nobody);
    if (open.status >= 125) GTEST_SKIP() << "the user nobody cannot run the built program here";
    EXPECT_EQ(open.status, 0) << open.out;
    std::filesystem::permissions(dir.path() / "LOCKED.TXT", perms::owner_read | perms::group_read | perms::others_read);
    const auto result = runprogram({testing::tessviewpath().string(), "--png", "/dev/null", "LOCKED"}, nobody);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
}

TEST_F(Run, ScreenFailures)
{
    dir.write("L.TXT", smalllevel);
    screen.result = nographics;
    EXPECT_EQ(run({file("L")}), 1);
    EXPECT_EQ(out.str(), "Unable to initialize graphics!\n");

    // A 640 x 400 screen is closed before the message is written.
    screen.result = graphicsok;
    screen.height = 400;
    screen.calls.clear();
    out.str("");
    EXPECT_EQ(run({file("L")}), 1);
    EXPECT_EQ(out.str(), "Must be 640x480!\n");
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(screen.outputatclose, 0u);

    // A picture that cannot be put in place is an error, not a success.
    screen.height = 480;
    screen.shows = false;
    out.str("");
    EXPECT_EQ(run({file("L")}), 1);
    EXPECT_EQ(out.str(), "Unable to write the picture!\n");
}

TEST_F(Run, ThePictureIsThePanelWithTheBoardOnIt)
{
    dir.write("L.TXT", smalllevel);
    EXPECT_EQ(run({file("L"), "9", "Nine"}), 0);
    auto expected = testing::blankscreen();
    setupscreen(*expected, "9", "Nine");
    drawcells(*expected, *testing::loadlevel(smalllevel));
    EXPECT_TRUE(view->g.pixels == expected->pixels);
}

// The built program, end to end.

std::vector<std::string> tessview(std::vector<std::string> args)
{
    args.insert(args.begin(), testing::tessviewpath().string());
    return args;
}

TEST(Program, MessagesAndExitCodes)
{
    TempDir dir;
    dir.write("BIG.TXT", grid(23, 3) + "!");
    dir.write("BADSLIDER.TXT", grid(3, 3) + "!\r\n2:2\r\n!");
    dir.write("FARSLIDER.TXT", grid(3, 3) + "!\r\n2,77\r\n!");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::string out;
    };
    const std::string prompts = "Filename (don't add .TXT): Level number: Level name: ";
    const std::vector<Case> cases{
        {"missing", {"NOPE"}, "", "File not found!\n"},
        {"prompted", {}, "NOPE\n1\nX\n", prompts + "File not found!\n"},
        {"nostdin", {}, "", prompts + "File not found!\n"},
        {"toolarge", {"BIG", "2", "Big"}, "", "Level may not be larger than 22x22.\n"},
        {"sliderdefinition", {"BADSLIDER"}, "", "Error in slider definition.\n"},
        {"sliderrange", {"FARSLIDER"}, "", "Slider definition out of range\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.cwd = dir.path();
        options.input = c.input;
        const auto result = runprogram(tessview(c.args), options);
        EXPECT_FALSE(result.timedout);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, c.out);
    }
}

TEST(Program, WithoutADisplayNoWindowOpens)
{
    TempDir dir;
    dir.write("L.TXT", smalllevel);
    RunOptions options;
    options.cwd = dir.path();
    options.unsetenv = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"};
    const auto result = runprogram(tessview({"L"}), options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Unable to initialize graphics!\n");
    // Nothing from the libraries that looked for a display: the one line
    // says what to do instead.
    EXPECT_EQ(result.err, "tessview: no window can be opened here; --png FILE draws the picture without one\n");
}

std::vector<int> colours(const Graphics& g) { return {g.pixels.begin(), g.pixels.end()}; }

// A level saved by an editor of Linux, with LF line ends alone, is drawn
// as its twin with CR LF: the same picture to the byte.
TEST(Program, LineFeedsAloneDrawTheSamePicture)
{
    const std::string levels[] = {
        smalllevel,
        leveltext("#######|#@ V .#|## V###|#&$ ,*#|#######", "4,2|2,4"),
    };
    for (const std::string& text : levels) {
        SCOPED_TRACE(text);
        TempDir dir;
        dir.write("CRLF.TXT", text);
        dir.write("LF.TXT", tess::testing::lfonly(text));
        RunOptions options;
        options.cwd = dir.path();
        EXPECT_EQ(runprogram(tessview({"--png", "crlf.png", "CRLF"}), options).status, 0);
        EXPECT_EQ(runprogram(tessview({"--png", "lf.png", "LF"}), options).status, 0);
        std::ifstream a(dir.path() / "crlf.png", std::ios::binary);
        std::ifstream b(dir.path() / "lf.png", std::ios::binary);
        const std::string crlfpicture((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        const std::string lfpicture((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(crlfpicture.empty());
        EXPECT_TRUE(lfpicture == crlfpicture) << "the pictures differ";
        // And it is the picture of the level, not of an empty one.
        auto drawn = testing::blankscreen();
        setupscreen(*drawn, "1", "NAMELESS");
        drawcells(*drawn, *testing::loadlevel(text));
        EXPECT_TRUE(readpicture(dir.path() / "lf.png") == colours(*drawn));
    }
}

TEST(Program, PngPictureHasTheExactPalette)
{
    TempDir dir;
    dir.write("SHOW.TXT", smalllevel);
    RunOptions options;
    options.cwd = dir.path();
    options.unsetenv = {"DISPLAY", "WAYLAND_DISPLAY"};
    const auto result = runprogram(tessview({"--png", "show.png", "SHOW", "4", "Shown"}), options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    auto expected = testing::blankscreen();
    setupscreen(*expected, "4", "Shown");
    drawcells(*expected, *testing::loadlevel(smalllevel));
    EXPECT_TRUE(readpicture(dir.path() / "show.png") == colours(*expected));

    // The palette chunk holds the 16 colours in order.
    std::ifstream file(dir.path() / "show.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto plte = bytes.find("PLTE");
    ASSERT_NE(plte, std::string::npos);
    for (std::size_t c = 0; c < palette.size(); ++c) {
        EXPECT_EQ(static_cast<unsigned char>(bytes[plte + 4 + 3 * c]), palette[c].r) << c;
        EXPECT_EQ(static_cast<unsigned char>(bytes[plte + 5 + 3 * c]), palette[c].g) << c;
        EXPECT_EQ(static_cast<unsigned char>(bytes[plte + 6 + 3 * c]), palette[c].b) << c;
    }
}

TEST(Program, PngWithPromptsAndAnUnwritablePicture)
{
    TempDir dir;
    dir.write("ASKED.TXT", smalllevel);
    RunOptions options;
    options.cwd = dir.path();
    options.input = "ASKED\n1\nAsked\n";
    auto result = runprogram(tessview({"--png", "asked.png"}), options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "Filename (don't add .TXT): Level number: Level name: ");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "asked.png"));

    options.input.clear();
    result = runprogram(tessview({"--png", "no/such/dir/x.png", "ASKED"}), options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Unable to write the picture!\n");
}

TEST(Program, Options)
{
    TempDir dir;
    RunOptions options;
    options.cwd = dir.path();
    auto help = runprogram(tessview({"--help"}), options);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: tessview [OPTIONS] [NAME [NUMBER [TITLE]]]\n", 0), 0u) << help.out;

    auto version = runprogram(tessview({"--version"}), options);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tessview " TESS_VERSION "\n");

    auto unknown = runprogram(tessview({"--colour", "L"}), options);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "tessview: unknown option --colour\nTry 'tessview --help'.\n");
    EXPECT_EQ(unknown.out, "");

    auto nofile = runprogram(tessview({"--png"}), options);
    EXPECT_EQ(nofile.status, 2);
    EXPECT_EQ(nofile.err, "tessview: --png needs a file name\nTry 'tessview --help'.\n");

    // "--" ends the options: a level may be named like one.
    dir.write("--odd.TXT", smalllevel);
    auto odd = runprogram(tessview({"--png", "odd.png", "--", "--odd"}), options);
    EXPECT_EQ(odd.status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "odd.png"));
}

// The part of a 640 x 480 picture from (left, top), width x height, each
// pixel a scale x scale block.
std::vector<int> blownup(const std::vector<int>& full, int left, int top, int width, int height, int scale)
{
    std::vector<int> out;
    for (int y = 0; y < height * scale; ++y)
        for (int x = 0; x < width * scale; ++x)
            out.push_back(full[static_cast<std::size_t>((top + y / scale) * 640 + left + x / scale)]);
    return out;
}

// --board keeps the cells the level takes with 8 pixels round them; the
// cells are 19 pixels apart from (51, 21). --scale blows every pixel up
// into a block, with or without --board.
TEST(Program, BoardAndScaleArePartsOfTheFullPictureBlownUp)
{
    TempDir dir;
    RunOptions options;
    options.cwd = dir.path();
    dir.write("15jam.TXT", testing::bundledlevel("15jam"));
    ASSERT_EQ(runprogram(tessview({"--png", "full.png", "15jam"}), options).status, 0);
    const std::vector<int> full = readpicture(dir.path() / "full.png");
    ASSERT_EQ(full.size(), 640u * 480u);

    // The level's columns: the longest line; its lines: those ended.
    const std::string text = testing::bundledlevel("15jam");
    int columns = 0;
    int lines = 0;
    int run = 0;
    for (const char c : text.substr(0, text.find('!'))) {
        if (c == '\r') {
            columns = std::max(columns, run);
            ++lines;
            run = 0;
        } else if (c != '\n') {
            ++run;
        }
    }
    ASSERT_GT(columns, 0);
    ASSERT_GT(lines, 0);

    struct Case {
        std::vector<std::string> args;
        int left, top, width, height, scale;
    };
    const Case cases[] = {
        {{"--board", "--scale", "3"}, 43, 13, 19 * columns + 16, 19 * lines + 16, 3},
        {{"--board"}, 43, 13, 19 * columns + 16, 19 * lines + 16, 1},
        {{"--scale", "2"}, 0, 0, 640, 480, 2},
        {{"--scale", "1"}, 0, 0, 640, 480, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--png", "part.png", "15jam"});
        const auto result = runprogram(tessview(args), options);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "");
        unsigned width = 0;
        unsigned height = 0;
        const std::vector<int> part = readpicture(dir.path() / "part.png", width, height);
        EXPECT_EQ(width, static_cast<unsigned>(c.width * c.scale));
        EXPECT_EQ(height, static_cast<unsigned>(c.height * c.scale));
        EXPECT_TRUE(part == blownup(full, c.left, c.top, c.width, c.height, c.scale));
    }
}

// A scale outside 1 to 8 or not a whole number, and --board or --scale
// where no file is written, are refused before anything is read.
TEST(Program, BoardAndScaleRefusals)
{
    TempDir dir;
    RunOptions options;
    options.cwd = dir.path();
    options.unsetenv = {"DISPLAY", "WAYLAND_DISPLAY"};
    const std::string badscale = "tessview: --scale needs a whole number from 1 to 8\nTry 'tessview --help'.\n";
    const std::string nofile = "tessview: --board goes with --png or --gif\nTry 'tessview --help'.\n";
    const std::string noscalefile = "tessview: --scale goes with --png or --gif\nTry 'tessview --help'.\n";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--scale", "0", "--png", "x.png", "L"}, badscale},
        {{"--scale", "9", "--png", "x.png", "L"}, badscale},
        {{"--scale", "2.5", "--png", "x.png", "L"}, badscale},
        {{"--scale", "-3", "--png", "x.png", "L"}, badscale},
        {{"--scale", "", "--png", "x.png", "L"}, badscale},
        {{"--board", "--scale", "x", "--png", "x.png", "L"}, badscale},
        {{"--board", "L"}, nofile},
        {{"--scale", "2", "--solution", "L"}, noscalefile},
    };
    for (const auto& [args, err] : cases) {
        SCOPED_TRACE(args.front() + " " + args[1]);
        const auto result = runprogram(tessview(args), options);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, err);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.png"));
}

}  // namespace
}  // namespace tess::viewer
