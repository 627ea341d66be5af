// A solution walked from the start: the animated GIF of a bundled level's
// solution decoded frame by frame (the count, the palette, the loop, the
// delays, every frame drawn over the one before and equal to the stored
// position it shows, each frame only the rectangle that changed), the GIF of
// the way to a stored position, a GIF that cannot be written, and the keys
// that step through the solution in the window, run in-process with a screen
// that presses them.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "files/answerfile.hpp"
#include "files/levelfile.hpp"
#include "picture/panel.hpp"
#include "picture/positions.hpp"
#include "rules/level.hpp"
#include "rules/movesearch.hpp"
#include "tessview/tessview.hpp"
#include "tests/tessview/viewertest.hpp"

namespace tess::viewer {
namespace {

using testing::readpicture;
using testing::RunOptions;
using testing::runprogram;
using testing::RunResult;
using testing::TempDir;

constexpr std::size_t abovebars = 444 * screenwidth;  // the pixels above the bottom bars

RunResult run(const std::filesystem::path& cwd, const std::filesystem::path& program, std::vector<std::string> args)
{
    args.insert(args.begin(), program.string());
    RunOptions options;
    options.cwd = cwd;
    options.unsetenv = {"DISPLAY", "WAYLAND_DISPLAY"};
    return runprogram(args, options);
}

// A bundled level copied into dir and solved there by the built solver.
void solved(const TempDir& dir, const std::string& name)
{
    dir.write(name + ".TXT", testing::bundledlevel(name));
    const RunResult solve = run(dir.path(), testing::tessolvepath(), {name});
    ASSERT_EQ(solve.status, 0) << solve.out << solve.err;
}

std::vector<int> picture(const TempDir& dir, std::vector<std::string> args)
{
    std::filesystem::remove(dir.path() / "shown.png");
    args.insert(args.begin(), {"--png", "shown.png"});
    const RunResult shown = run(dir.path(), testing::tessviewpath(), args);
    EXPECT_EQ(shown.status, 0) << shown.out;
    return readpicture(dir.path() / "shown.png");
}

// The shortest solution in NAME.AWR: its positions from 0 to the win, and
// the pushes of each of its moves, found again with the move search.
struct Solution {
    std::vector<std::int32_t> path;
    std::vector<std::size_t> pushes;  // of the move to path[k], k from 1
};

Solution solutionof(const TempDir& dir, const std::string& name)
{
    auto b = std::make_unique<tess::Board>();
    auto s = std::make_unique<tess::PosStore>();
    const std::string path = (dir.path() / name).string();
    EXPECT_TRUE(tess::readlevelfile(*b, path + ".TXT"));
    tess::measurelevel(*b);
    EXPECT_EQ(tess::loadanswers(*s, *b, path), tess::AnswerLoad::loaded);
    Solution solution{pathto(*s, bestwon(*s)), {0}};
    auto search = std::make_unique<tess::MoveSearch>();
    auto to = std::make_unique<tess::Board>(*b);
    for (std::size_t k = 1; k < solution.path.size(); ++k) {
        tess::loadboard(*s, *b, solution.path[k - 1]);
        tess::loadboard(*s, *to, solution.path[k]);
        const bool won = tess::iswon(*s, solution.path[k]);
        const auto route = tess::findmove(*search, *b, solution.path[k - 1] == 0, *to, won);
        EXPECT_TRUE(route.has_value()) << "move " << k;
        solution.pushes.push_back(route ? route->pushes.size() : 0);
    }
    return solution;
}

// The bottom bars as the panel draws them with this status.
std::vector<int> bars(std::string_view t, std::string_view u, std::string_view status)
{
    auto g = testing::blankscreen();
    setupscreen(*g, t, u, status);
    return {g->pixels.begin() + static_cast<std::ptrdiff_t>(abovebars), g->pixels.end()};
}

std::vector<int> above(const std::vector<int>& p)
{
    return {p.begin(), p.begin() + static_cast<std::ptrdiff_t>(abovebars)};
}
std::vector<int> below(const std::vector<int>& p)
{
    return {p.begin() + static_cast<std::ptrdiff_t>(abovebars), p.end()};
}

// A GIF decoded with giflib, each frame drawn over the picture before it.
struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int delay = -1;  // hundredths of a second
    int disposal = -1;
    bool localcolours = false;
    std::vector<int> canvas;  // the whole picture after this frame, colour numbers
};

struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::vector<Rgb> colours;
    bool loopsforever = false;
    std::vector<GifFrame> frames;
};

Decoded readgif(const std::filesystem::path& path)
{
    Decoded d;
    int failure = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &failure);
    if (gif == nullptr) return d;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &failure);
        return d;
    }
    d.ok = true;
    d.width = gif->SWidth;
    d.height = gif->SHeight;
    if (gif->SColorMap != nullptr)
        for (int c = 0; c < gif->SColorMap->ColorCount; ++c)
            d.colours.push_back(
                {gif->SColorMap->Colors[c].Red, gif->SColorMap->Colors[c].Green, gif->SColorMap->Colors[c].Blue});
    std::vector<int> canvas(static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height), -1);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // The loop: NETSCAPE2.0, then the sub-block 1 with the count 0.
        for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            const ExtensionBlock& next = image.ExtensionBlocks[e + 1];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0" && next.ByteCount == 3 &&
                next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0)
                d.loopsforever = true;
        }
        GifFrame f;
        f.left = image.ImageDesc.Left;
        f.top = image.ImageDesc.Top;
        f.width = image.ImageDesc.Width;
        f.height = image.ImageDesc.Height;
        f.localcolours = image.ImageDesc.ColorMap != nullptr;
        GraphicsControlBlock control{};
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
            f.delay = control.DelayTime;
            f.disposal = control.DisposalMode;
        }
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                if (f.top + y < d.height && f.left + x < d.width)
                    canvas[static_cast<std::size_t>((f.top + y) * d.width + f.left + x)] =
                        image.RasterBits[y * f.width + x];
        f.canvas = canvas;
        d.frames.push_back(std::move(f));
    }
    DGifCloseFile(gif, &failure);
    return d;
}

// True when the frame's rectangle is the smallest one that holds every pixel
// in which its picture differs from the one before.
bool tight(const std::vector<int>& before, const GifFrame& f)
{
    int left = screenwidth, right = -1, top = screenheight, bottom = -1;
    for (int y = 0; y < screenheight; ++y)
        for (int x = 0; x < screenwidth; ++x) {
            const auto p = static_cast<std::size_t>(y * screenwidth + x);
            if (before[p] == f.canvas[p]) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (right < 0) return f.width == 1 && f.height == 1;
    return f.left == left && f.top == top && f.width == right - left + 1 && f.height == bottom - top + 1;
}

void expectexactpalette(const Decoded& d)
{
    ASSERT_EQ(d.colours.size(), palette.size());
    for (std::size_t c = 0; c < palette.size(); ++c) {
        EXPECT_EQ(d.colours[c].r, palette[c].r) << c;
        EXPECT_EQ(d.colours[c].g, palette[c].g) << c;
        EXPECT_EQ(d.colours[c].b, palette[c].b) << c;
    }
}

// The bundled level of the animation in docs/tessview.md, one push a step:
// the frames of move k say "Move k of 31", there is one for each push, and
// the last of them is the stored position the move reaches.
TEST(SolutionGif, BundledLevelPushByPushFromTheStartToTheWin)
{
    TempDir dir;
    solved(dir, "18box");
    const RunResult made =
        run(dir.path(), testing::tessviewpath(), {"--solution", "--gif", "18box.gif", "18box", "18", "BOX"});
    ASSERT_EQ(made.status, 0) << made.out;
    EXPECT_EQ(made.out, "");
    const Solution solution = solutionof(dir, "18box");
    ASSERT_EQ(solution.path.size(), 32u);
    std::vector<std::size_t> moveof{0};  // the move each frame belongs to
    for (std::size_t k = 1; k < solution.pushes.size(); ++k) moveof.resize(moveof.size() + solution.pushes[k], k);

    EXPECT_EQ(dir.read("18box.gif").substr(0, 6), "GIF89a");
    const Decoded d = readgif(dir.path() / "18box.gif");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, screenwidth);
    EXPECT_EQ(d.height, screenheight);
    expectexactpalette(d);
    EXPECT_TRUE(d.loopsforever);
    ASSERT_EQ(d.frames.size(), moveof.size());

    const GifFrame& first = d.frames.front();
    EXPECT_EQ(std::make_tuple(first.left, first.top, first.width, first.height),
              std::make_tuple(0, 0, screenwidth, screenheight));
    const std::vector<int> level = picture(dir, {"18box", "18", "BOX"});
    EXPECT_TRUE(above(first.canvas) == above(level));
    const std::vector<int> won = picture(dir, {"--won", "18box", "18", "BOX"});
    EXPECT_TRUE(above(d.frames.back().canvas) == above(won));

    for (std::size_t i = 0; i < d.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const GifFrame& f = d.frames[i];
        EXPECT_FALSE(f.localcolours);
        EXPECT_EQ(f.disposal, DISPOSE_DO_NOT);
        EXPECT_EQ(f.delay, i + 1 == d.frames.size() ? 200 : 25);
        EXPECT_TRUE(below(f.canvas) == bars("18", "BOX", "Move " + std::to_string(moveof[i]) + " of 31"));
        if (i > 0) {
            EXPECT_TRUE(tight(d.frames[i - 1].canvas, f));
            EXPECT_FALSE(above(f.canvas) == above(d.frames[i - 1].canvas));
        }
        if (i + 1 == d.frames.size() || moveof[i + 1] != moveof[i]) {
            const std::string position = std::to_string(solution.path[moveof[i]]);
            EXPECT_TRUE(above(f.canvas) == above(picture(dir, {"--position", position, "18box", "18", "BOX"})));
        }
    }
    ::testing::Test::RecordProperty("bytes", std::to_string(std::filesystem::file_size(dir.path() / "18box.gif")));
}

// With --board the frames hold the board alone: a GIF well under half the
// size of the whole screen's, whose frames are the board's part of the whole
// screen's frames and whose last frame is the won position's board picture.
TEST(SolutionGif, BoardAloneIsASmallFileOfTheSameFrames)
{
    TempDir dir;
    solved(dir, "18box");
    ASSERT_EQ(run(dir.path(), testing::tessviewpath(), {"--solution", "--gif", "full.gif", "18box"}).status, 0);
    const RunResult made =
        run(dir.path(), testing::tessviewpath(), {"--solution", "--board", "--gif", "board.gif", "18box"});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    EXPECT_EQ(made.out, "");
    EXPECT_LT(2 * std::filesystem::file_size(dir.path() / "board.gif"),
              std::filesystem::file_size(dir.path() / "full.gif"));

    const Decoded full = readgif(dir.path() / "full.gif");
    const Decoded board = readgif(dir.path() / "board.gif");
    ASSERT_TRUE(full.ok);
    ASSERT_TRUE(board.ok);
    expectexactpalette(board);
    EXPECT_TRUE(board.loopsforever);
    ASSERT_EQ(board.frames.size(), full.frames.size());
    ASSERT_LT(board.width, screenwidth);
    ASSERT_LT(board.height, 444);
    // The board starts 8 pixels before the first cell at (51, 21).
    const auto part = [&](const std::vector<int>& canvas) {
        std::vector<int> out;
        for (int y = 0; y < board.height; ++y)
            for (int x = 0; x < board.width; ++x)
                out.push_back(canvas[static_cast<std::size_t>((13 + y) * screenwidth + 43 + x)]);
        return out;
    };
    for (std::size_t i = 0; i < board.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(board.frames[i].delay, full.frames[i].delay);
        EXPECT_TRUE(board.frames[i].canvas == part(full.frames[i].canvas));
    }

    ASSERT_EQ(run(dir.path(), testing::tessviewpath(), {"--won", "--board", "--png", "won.png", "18box"}).status, 0);
    unsigned width = 0;
    unsigned height = 0;
    const std::vector<int> won = testing::readpicture(dir.path() / "won.png", width, height);
    EXPECT_EQ(width, static_cast<unsigned>(board.width));
    EXPECT_EQ(height, static_cast<unsigned>(board.height));
    EXPECT_TRUE(won == board.frames.back().canvas);

    // Blown up three times, each pixel is a 3 x 3 block of the frame.
    ASSERT_EQ(
        run(dir.path(), testing::tessviewpath(), {"--won", "--board", "--scale", "3", "--gif", "big.gif", "18box"})
            .status,
        0);
    const Decoded big = readgif(dir.path() / "big.gif");
    ASSERT_TRUE(big.ok);
    ASSERT_EQ(big.width, 3 * board.width);
    ASSERT_EQ(big.height, 3 * board.height);
    std::vector<int> blocks;
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            blocks.push_back(won[static_cast<std::size_t>((y / 3) * board.width + x / 3)]);
    EXPECT_TRUE(big.frames.back().canvas == blocks);
}

// One move a step: every frame is the stored position its move reaches.
TEST(SolutionGif, MoveByMoveEveryFrameIsAStoredPosition)
{
    TempDir dir;
    solved(dir, "05gates");
    const std::vector<std::int32_t> path = solutionof(dir, "05gates").path;
    ASSERT_EQ(path.size(), 4u);
    const std::string moves = std::to_string(path.size() - 1);
    const RunResult made = run(dir.path(), testing::tessviewpath(),
                               {"--solution", "--steps", "moves", "--delay", "130", "--gif", "g.gif", "05gates", "5"});
    ASSERT_EQ(made.status, 0) << made.out;
    const Decoded d = readgif(dir.path() / "g.gif");
    ASSERT_EQ(d.frames.size(), path.size());
    for (std::size_t k = 0; k < path.size(); ++k) {
        SCOPED_TRACE("move " + std::to_string(k));
        const std::vector<int> stored = picture(dir, {"--position", std::to_string(path[k]), "05gates", "5"});
        EXPECT_TRUE(above(d.frames[k].canvas) == above(stored));
        EXPECT_TRUE(below(d.frames[k].canvas) == bars("5", "NAMELESS", "Move " + std::to_string(k) + " of " + moves));
        EXPECT_EQ(d.frames[k].delay, k + 1 == path.size() ? 200 : 13);
    }
    const RunResult defaultdelay =
        run(dir.path(), testing::tessviewpath(), {"--solution", "--steps", "moves", "--gif", "g.gif", "05gates", "5"});
    ASSERT_EQ(defaultdelay.status, 0) << defaultdelay.out;
    EXPECT_EQ(readgif(dir.path() / "g.gif").frames.front().delay, 60);

    // The way to a stored position that is not won, as far as it goes.
    const RunResult way =
        run(dir.path(), testing::tessviewpath(),
            {"--position", std::to_string(path[2]), "--steps", "moves", "--gif", "w.gif", "05gates", "5"});
    ASSERT_EQ(way.status, 0) << way.out;
    const Decoded w = readgif(dir.path() / "w.gif");
    ASSERT_EQ(w.frames.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_TRUE(above(w.frames[k].canvas) == above(d.frames[k].canvas)) << k;
    EXPECT_TRUE(below(w.frames[2].canvas) == bars("5", "NAMELESS", "Move 2 of 2"));
    EXPECT_EQ(w.frames[2].delay, 200);
}

// Small levels solved by the solver, each frame of the animation drawn as
// the level text it amounts to: the piece seen cell by cell, round a
// corner, and a gate that opens at the drop of the move that marked it.
TEST(SolutionGif, PushesShowThePieceCellByCell)
{
    struct Frame {
        int move;
        std::string looks;  // the rows of the level text the frame amounts to
    };
    struct Case {
        const char* what;
        std::string level;
        std::vector<Frame> frames;
    };
    const std::vector<Case> cases{
        {"one move of three pushes",
         "######|#@  .#|######",
         {{0, "######|#@  .#|######"},
          {1, "######|# @ .#|######"},
          {1, "######|#  @.#|######"},
          {1, "######|#   .#|######"}}},
        {"round a corner",
         "######|#@  ##|### .#|######",
         {{0, "######|#@  ##|### .#|######"},
          {1, "######|# @ ##|### .#|######"},
          {1, "######|#  @##|### .#|######"},
          {1, "######|#   ##|###@.#|######"},
          {1, "######|#   ##|### .#|######"}}},
        {"the gate opens with the move that marks it",
         "######|#@ =.#|######",
         {{0, "######|#@ =.#|######"},
          {1, "######|# @ .#|######"},
          {2, "######|#  @.#|######"},
          {2, "######|#   .#|######"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("SMALL.TXT", testing::leveltext(c.level));
        const RunResult solve = run(dir.path(), testing::tessolvepath(), {"SMALL"});
        ASSERT_EQ(solve.status, 0) << solve.out;
        const RunResult made = run(dir.path(), testing::tessviewpath(), {"--solution", "--gif", "s.gif", "SMALL"});
        ASSERT_EQ(made.status, 0) << made.out;
        const Decoded d = readgif(dir.path() / "s.gif");
        ASSERT_EQ(d.frames.size(), c.frames.size());
        const std::string moves = std::to_string(c.frames.back().move);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            dir.write("LOOKS.TXT", testing::leveltext(c.frames[i].looks));
            EXPECT_TRUE(above(d.frames[i].canvas) == above(picture(dir, {"LOOKS"})));
            EXPECT_TRUE(below(d.frames[i].canvas) ==
                        bars("1", "NAMELESS", "Move " + std::to_string(c.frames[i].move) + " of " + moves));
        }
    }
}

TEST(SolutionGif, AGifThatCannotBeWrittenLeavesNothing)
{
    TempDir dir;
    solved(dir, "02doorway");
    std::filesystem::create_directory(dir.path() / "taken.gif");
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();
    for (const std::string target : {"no/such/dir/x.gif", "taken.gif"}) {
        SCOPED_TRACE(target);
        const RunResult made = run(dir.path(), testing::tessviewpath(), {"--solution", "--gif", target, "02doorway"});
        EXPECT_EQ(made.status, 1);
        EXPECT_EQ(made.out, "Unable to write the picture!\n");
        EXPECT_EQ(listing(), before);
    }
}

// Files may not grow past 512 bytes (ulimit -f 1): the picture and the
// animation fail as on a full disk, with the message and status 1, and
// leave no file, not even a temporary one.
TEST(SolutionGif, PicturesPastTheFileSizeLimitLeaveNothing)
{
    TempDir dir;
    solved(dir, "02doorway");
    const std::vector<std::string> before = testing::listdir(dir.path());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--png", "x.png", "02doorway"}, {"--solution", "--gif", "x.gif", "02doorway"}}) {
        SCOPED_TRACE(args[0]);
        std::vector<std::string> limited = {"-c", "ulimit -f 1; exec \"$0\" \"$@\"", testing::tessviewpath().string()};
        limited.insert(limited.end(), args.begin(), args.end());
        const RunResult made = run(dir.path(), "/bin/sh", limited);
        EXPECT_EQ(made.status, 1);
        EXPECT_EQ(made.out, "Unable to write the picture!\n");
        EXPECT_EQ(testing::listdir(dir.path()), before);
    }
}

// A screen that presses the keys of a script, one for each picture it is
// shown, and notes which move the picture shows and how long it was to wait.
class SteppingScreen final : public Screen {
public:
    std::vector<StepKey> keys;
    std::vector<std::vector<int>> statusbars;  // the bars of "Move k of M" for each k
    std::vector<std::pair<int, int>> shown;    // the move shown and the wait, for each key
    bool closed = false;

    int open(int& maxx, int& maxy) override
    {
        maxx = screenwidth - 1;
        maxy = screenheight - 1;
        return graphicsok;
    }
    bool waitkey(const Graphics&) override { return false; }
    StepKey waitstep(const Graphics& g, int timeoutms) override
    {
        const std::vector<int> seen(g.pixels.begin() + static_cast<std::ptrdiff_t>(abovebars), g.pixels.end());
        const auto k = std::find(statusbars.begin(), statusbars.end(), seen) - statusbars.begin();
        shown.emplace_back(static_cast<int>(k), timeoutms);
        if (shown.size() > keys.size()) return StepKey::quit;
        return keys[shown.size() - 1];
    }
    void close() override { closed = true; }
};

TEST(SolutionWindow, KeysStepPlayAndEnd)
{
    TempDir dir;
    solved(dir, "05gates");
    using K = StepKey;
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::vector<K> keys;
        std::vector<std::pair<int, int>> shown;
    };
    const int play = movedelayms;
    const std::vector<Case> cases{
        {"right, left, home, end, and no step past either end",
         {},
         {K::next, K::next, K::previous, K::first, K::previous, K::last, K::next, K::quit},
         {{0, -1}, {1, -1}, {2, -1}, {1, -1}, {0, -1}, {0, -1}, {3, -1}, {3, -1}}},
        {"P plays to the end at a steady pace, and from the end again from the start",
         {},
         {K::next, K::play, K::timeout, K::timeout, K::play, K::timeout, K::quit},
         {{0, -1}, {1, -1}, {1, play}, {2, play}, {3, -1}, {0, play}, {1, play}}},
        {"P again pauses, a step key stops the play",
         {"130"},
         {K::play, K::play, K::play, K::timeout, K::previous, K::quit},
         {{0, -1}, {0, 130}, {0, -1}, {0, 130}, {1, 130}, {0, -1}}},
        {"the end of the key script ends like Q", {}, {K::next}, {{0, -1}, {1, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto v = std::make_unique<Viewer>();
        SteppingScreen screen;
        for (int k = 0; k <= 3; ++k)
            screen.statusbars.push_back(bars("5", "Gates", "Move " + std::to_string(k) + " of 3"));
        screen.keys = c.keys;
        ShowOptions options;
        options.show = Show::solution;
        options.steps = Steps::moves;
        if (!c.options.empty()) options.delayms = std::stoi(c.options[0]);
        std::istringstream in;
        std::ostringstream out;
        const std::vector<std::string> params{(dir.path() / "05gates").string(), "5", "Gates"};
        EXPECT_EQ(runviewer(*v, params, screen, in, out, options), 0);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(screen.shown, c.shown);
        EXPECT_TRUE(screen.closed);
    }
}

// "-" for the file of --png or --gif is standard output: the same bytes as
// the file of a name, and nothing else there. Without NAME the prompts
// would go before the picture, so it is refused.
TEST(StandardOutput, PictureBytesAreThoseOfTheNamedFile)
{
    TempDir dir;
    solved(dir, "18box");
    const std::vector<std::vector<std::string>> cases = {
        {"--png", "FILE", "18box", "18", "BOX"},
        {"--png", "FILE", "--board", "--scale", "2", "--won", "18box"},
        {"--gif", "FILE", "--solution", "18box"},
        {"--gif", "FILE", "--won", "--steps", "moves", "18box"},
    };
    for (std::vector<std::string> args : cases) {
        SCOPED_TRACE(args[0] + " " + args[2]);
        args[1] = "named";
        const RunResult named = run(dir.path(), testing::tessviewpath(), args);
        ASSERT_EQ(named.status, 0) << named.err;
        args[1] = "-";
        const RunResult out = run(dir.path(), testing::tessviewpath(), args);
        EXPECT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(out.err, "");
        EXPECT_GT(out.out.size(), 6u);
        EXPECT_TRUE(out.out == dir.read("named")) << out.out.size();
        EXPECT_FALSE(dir.exists("-"));
    }
    for (const char* option : {"--png", "--gif"}) {
        const RunResult r = run(dir.path(), testing::tessviewpath(), {"--won", option, "-"});
        EXPECT_EQ(r.status, 2) << option;
        EXPECT_EQ(r.err, "tessview: a picture on standard output needs NAME\nTry 'tessview --help'.\n") << option;
        EXPECT_EQ(r.out, "") << option;
    }
}

}  // namespace
}  // namespace tess::viewer
