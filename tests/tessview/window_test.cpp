// tessview in a real window: a private X server (Xvfb) at twice the
// picture's size, a screenshot of the window taken with xwd and read here,
// compared with the PNG picture of the same level scaled by 2, then a key
// sent with xdotool ends the run with exit code 0; and a solution stepped
// through with the keys, each step compared with its stored position. Every wait has a time
// limit, and nothing reads the test's own standard input.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "files/answerfile.hpp"
#include "files/levelfile.hpp"
#include "picture/positions.hpp"
#include "rules/level.hpp"
#include "tessview/screens.hpp"
#include "tests/tessview/viewertest.hpp"

namespace tess::viewer {
namespace {

using testing::Child;
using testing::leveltext;
using testing::RunOptions;
using testing::runprogram;
using testing::TempDir;

using namespace std::chrono_literals;

// Upper bounds only, for a machine busy with other tests: each wait ends as
// soon as what it waits for is there.
constexpr std::chrono::milliseconds waitms = 60s;

// An image as 0xRRGGBB values, row by row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
};

std::uint32_t field(const std::string& bytes, std::size_t at)
{
    const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// The X window dump format: a header of big-endian 32-bit fields, the
// window name, the colour table, then the pixels in the server's layout.
// TrueColor pixels of 24 or 32 bits are enough here.
Image readxwd(const std::string& bytes)
{
    Image image;
    if (bytes.size() < 100) return image;
    const std::uint32_t headersize = field(bytes, 0);
    const std::uint32_t version = field(bytes, 4);
    const std::uint32_t format = field(bytes, 8);
    const std::uint32_t width = field(bytes, 16);
    const std::uint32_t height = field(bytes, 20);
    const std::uint32_t byteorder = field(bytes, 28);
    const std::uint32_t bitsperpixel = field(bytes, 44);
    const std::uint32_t bytesperline = field(bytes, 48);
    const std::uint32_t redmask = field(bytes, 56);
    const std::uint32_t greenmask = field(bytes, 60);
    const std::uint32_t bluemask = field(bytes, 64);
    const std::uint32_t ncolours = field(bytes, 76);
    EXPECT_EQ(version, 7u);
    EXPECT_EQ(format, 2u) << "ZPixmap";
    if ((bitsperpixel != 32 && bitsperpixel != 24) || width > 10000 || height > 10000) {
        ADD_FAILURE() << "pixels of " << bitsperpixel << " bits";
        return image;
    }
    const std::size_t start = headersize + static_cast<std::size_t>(ncolours) * 12;
    if (bytes.size() < start + static_cast<std::size_t>(bytesperline) * height) {
        ADD_FAILURE() << "short window dump";
        return image;
    }
    const auto channel = [](std::uint32_t pixel, std::uint32_t mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return (pixel >> shift) & mask & 0xFF;
    };
    const std::size_t size = bitsperpixel / 8;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = start + static_cast<std::size_t>(y) * bytesperline + x * size;
            std::uint32_t pixel = 0;
            for (std::size_t i = 0; i < size; ++i) {
                const std::uint32_t b = static_cast<unsigned char>(bytes[at + i]);
                pixel |= byteorder == 0 ? b << (8 * i) : b << (8 * (size - 1 - i));
            }
            image.rgb.push_back(channel(pixel, redmask) << 16 | channel(pixel, greenmask) << 8 |
                                channel(pixel, bluemask));
        }
    return image;
}

Image readpng(const std::filesystem::path& path)
{
    Image image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        ADD_FAILURE() << png.message;
        return image;
    }
    png.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << png.message;
        return image;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    for (std::size_t p = 0; p + 2 < rgb.size(); p += 3)
        image.rgb.push_back(std::uint32_t{rgb[p]} << 16 | std::uint32_t{rgb[p + 1]} << 8 | rgb[p + 2]);
    return image;
}

// Pixels of the shot that differ from the picture scaled by `scale`, in the
// picture's rows above `rows`.
long differences(const Image& shot, const Image& picture, int scale, int rows = screenheight)
{
    if (shot.width != picture.width * scale || shot.height != picture.height * scale) return -1;
    long n = 0;
    for (int y = 0; y < std::min(shot.height, rows * scale); ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.rgb[static_cast<std::size_t>(y * shot.width + x)] !=
                picture.rgb[static_cast<std::size_t>((y / scale) * picture.width + x / scale)])
                ++n;
    return n;
}

std::string firstline(const std::string& text) { return text.substr(0, text.find('\n')); }

bool windowtools()
{
    const auto tools = {"Xvfb", "xwd", "xdotool"};
    return std::all_of(tools.begin(), tools.end(), [](const char* tool) { return testing::onpath(tool); });
}

// A private X server twice the picture's size and a bit, so that the window
// is scaled by 2. Xvfb picks a free display number and tells it on its
// output.
class Display {
public:
    explicit Display(const TempDir& dir)
        : server_({"Xvfb", "-displayfd", "1", "-screen", "0", "1400x1000x24", "-nolisten", "tcp"}, quiet(dir))
    {
        const std::string number = server_.readline(waitms);
        EXPECT_FALSE(number.empty()) << "Xvfb gave no display number";
        options_ = quiet(dir);
        options_.setenv = {"DISPLAY=:" + number};
        options_.unsetenv = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
        options_.timeout = 20s;
    }
    ~Display() { server_.terminate(5s); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    const RunOptions& options() const { return options_; }

    // Looks for the tessview window until it shows the picture above `rows`:
    // it may still be coming up, be found before it is mapped, or still show
    // the picture before. Returns the pixels that differ, -1 for a shot of
    // the wrong size, -2 when there was no window.
    long waitfor(const Image& picture, int rows = screenheight)
    {
        const auto deadline = std::chrono::steady_clock::now() + waitms;
        long wrong = -2;
        while (wrong != 0 && std::chrono::steady_clock::now() < deadline) {
            window_ =
                firstline(runprogram({"xdotool", "search", "--onlyvisible", "--name", "^tessview$"}, options_).out);
            if (!window_.empty()) {
                shot_ = readxwd(runprogram({"xwd", "-silent", "-id", window_}, options_).out);
                wrong = differences(shot_, picture, 2, rows);
            }
            if (wrong != 0) std::this_thread::sleep_for(100ms);
        }
        return wrong;
    }

    // A key typed on the keyboard, not one sent to the window: a sent key
    // release could find the window already gone. Without a window manager
    // the keyboard follows the pointer.
    void type(const std::string& key)
    {
        const auto pointer = runprogram({"xdotool", "mousemove", "--window", window_, "20", "20"}, options_);
        EXPECT_EQ(pointer.status, 0) << pointer.err;
        const auto typed = runprogram({"xdotool", "key", key}, options_);
        EXPECT_EQ(typed.status, 0) << typed.err;
    }

    const Image& shot() const { return shot_; }

private:
    static RunOptions quiet(const TempDir& dir)
    {
        RunOptions options;
        options.cwd = dir.path();
        return options;
    }

    Child server_;
    RunOptions options_;
    std::string window_;
    Image shot_;
};

// The picture of the built tessview with these options and parameters.
Image pictureof(const TempDir& dir, std::vector<std::string> args)
{
    args.insert(args.begin(), {testing::tessviewpath().string(), "--png", "picture.png"});
    RunOptions quiet;
    quiet.cwd = dir.path();
    const auto png = runprogram(args, quiet);
    EXPECT_EQ(png.status, 0) << png.out << png.err;
    return readpng(dir.path() / "picture.png");
}

TEST(Window, ShowsThePictureScaledAndEndsOnAKey)
{
    if (!windowsupported) GTEST_SKIP() << "built without a window back end";
    if (!windowtools()) GTEST_SKIP() << "Xvfb, xwd or xdotool is not installed";

    TempDir dir;
    dir.write("SHOWN.TXT", leveltext("#######|#AA  .#|#B=*,@#|#B$:&+#|#%/\"CC#|#######", "6,5"));
    const Image picture = pictureof(dir, {"SHOWN", "5", "Shown"});
    ASSERT_EQ(picture.width, 640);

    Display display(dir);
    Child viewer({testing::tessviewpath().string(), "SHOWN", "5", "Shown"}, display.options());
    const long wrong = display.waitfor(picture);
    ASSERT_NE(wrong, -2) << "no tessview window";
    EXPECT_EQ(wrong, 0) << "window " << display.shot().width << " x " << display.shot().height;

    display.type("space");
    const auto end = viewer.wait(waitms);
    EXPECT_FALSE(end.timedout) << "tessview did not end on the key";
    EXPECT_EQ(end.status, 0) << end.out << end.err;
    EXPECT_EQ(end.out, "");
}

// The solution of a bundled level stepped through with the keys; above the
// bottom bars each step shows the stored position of its move, and after
// End the won position.
TEST(Window, KeysStepThroughTheSolution)
{
    if (!windowsupported) GTEST_SKIP() << "built without a window back end";
    if (!windowtools()) GTEST_SKIP() << "Xvfb, xwd or xdotool is not installed";

    TempDir dir;
    dir.write("05gates.TXT", testing::bundledlevel("05gates"));
    RunOptions quiet;
    quiet.cwd = dir.path();
    const auto solve = runprogram({testing::tessolvepath().string(), "05gates"}, quiet);
    ASSERT_EQ(solve.status, 0) << solve.out;

    // The positions of the solution: each one's parent is the one before.
    auto b = std::make_unique<tess::Board>();
    auto s = std::make_unique<tess::PosStore>();
    const std::string name = (dir.path() / "05gates").string();
    ASSERT_TRUE(tess::readlevelfile(*b, name + ".TXT"));
    tess::measurelevel(*b);
    ASSERT_EQ(tess::loadanswers(*s, *b, name), tess::AnswerLoad::loaded);
    const std::vector<std::int32_t> path = pathto(*s, bestwon(*s));
    ASSERT_EQ(path.size(), 4u);
    std::vector<Image> positions;
    for (std::int32_t p : path) positions.push_back(pictureof(dir, {"--position", std::to_string(p), "05gates", "5"}));
    const Image won = pictureof(dir, {"--won", "05gates", "5"});

    Display display(dir);
    Child viewer({testing::tessviewpath().string(), "--solution", "--steps", "moves", "05gates", "5"},
                 display.options());
    constexpr int bars = 444;
    ASSERT_EQ(display.waitfor(positions[0], bars), 0) << "the start";
    struct Step {
        const char* key;
        std::size_t move;
    };
    for (const Step step :
         {Step{"Right", 1}, Step{"space", 2}, Step{"Left", 1}, Step{"End", 3}, Step{"Home", 0}, Step{"End", 3}}) {
        SCOPED_TRACE(step.key);
        display.type(step.key);
        EXPECT_EQ(display.waitfor(positions[step.move], bars), 0) << "move " << step.move;
    }
    EXPECT_EQ(display.waitfor(won, bars), 0);
    display.type("q");
    const auto end = viewer.wait(waitms);
    EXPECT_FALSE(end.timedout) << "tessview did not end on Q";
    EXPECT_EQ(end.status, 0) << end.out << end.err;
}

}  // namespace
}  // namespace tess::viewer
