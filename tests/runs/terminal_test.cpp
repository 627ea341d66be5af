// tessex in a real terminal: an 80 x 25 tmux pane on a private server. The
// level name is typed, a piece picked, pushed with the arrow keys and
// dropped, the screen read back as the terminal shows it, and Escape ends
// the run with the graph saved and the terminal's settings as they were.
// Then what a terminal alone is shown: the held piece, the window resized,
// Ctrl-Z and fg in an interactive shell.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto patience = 60s;

// A tmux server of our own, its socket and configuration in the run
// directory; killed with everything in it at the end.
class Tmux {
public:
    explicit Tmux(const TempDir& dir) : socket(dir.at("tmux.sock")), config(dir.at("tmux.conf"))
    {
        // The status line off: the pane is the whole 80 x 25 window.
        dir.write("tmux.conf", "set -g status off\n");
    }
    ~Tmux() { run({"kill-server"}); }
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // Runs one tmux command; its standard output, and false when it failed.
    bool run(const std::vector<std::string>& args, std::string* out = nullptr) const
    {
        std::vector<std::string> argv{"tmux", "-S", socket, "-f", config};
        argv.insert(argv.end(), args.begin(), args.end());
        RunResult r = runprogram(argv, {.unsetenv = {"TMUX"}, .timeout = patience});
        if (out != nullptr) *out = r.out;
        return r.status == 0;
    }

    std::string screen() const
    {
        std::string s;
        run({"capture-pane", "-p", "-t", "tess"}, &s);
        return s;
    }
    // The screen with its attributes as SGR sequences.
    std::string coloured() const
    {
        std::string s;
        run({"capture-pane", "-e", "-p", "-t", "tess"}, &s);
        return s;
    }

    // Waits until the condition holds for the screen.
    static bool until(const std::function<bool()>& condition)
    {
        auto deadline = Clock::now() + patience;
        while (!condition()) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    // Waits until the pane shows every one of the texts.
    bool shows(const std::vector<std::string>& texts) const
    {
        auto deadline = Clock::now() + patience;
        for (;;) {
            std::string s = screen();
            bool all = true;
            for (const std::string& t : texts) all = all && s.find(t) != std::string::npos;
            if (all) return true;
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(50ms);
        }
    }

    bool keys(const std::vector<std::string>& names) const
    {
        std::vector<std::string> args{"send-keys", "-t", "tess"};
        args.insert(args.end(), names.begin(), names.end());
        return run(args);
    }

private:
    std::string socket;
    std::string config;
};

bool waitforfile(const TempDir& dir, const std::string& name)
{
    auto deadline = Clock::now() + patience;
    while (!dir.exists(name) || dir.read(name).empty()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::vector<std::string> lines(const std::string& screen)
{
    std::vector<std::string> v;
    std::istringstream in(screen);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

TEST(RealTerminal, OneMoveInAnEightyByTwentyFivePane)
{
    TempDir dir;
    dir.write("one.TXT", leveltext("#####|#A  #|#####"));
    Tmux tmux(dir);
    if (!tmux.run({"-V"})) GTEST_SKIP() << "no tmux";

    // The pane's shell notes the terminal settings before and after the run.
    std::string command =
        "stty -g > before; '" + std::string(TESSEX_PATH) + "'; echo $? > status; stty -g > after; exec sleep 600";
    ASSERT_TRUE(
        tmux.run({"new-session", "-d", "-s", "tess", "-x", "80", "-y", "25", "-c", dir.path().string(), command}));
    std::string size;
    tmux.run({"display-message", "-p", "-t", "tess", "#{pane_width}x#{pane_height}"}, &size);
    EXPECT_EQ(size, "80x25\n");

    ASSERT_TRUE(tmux.shows({"Enter name of file to analyze:"})) << tmux.screen();
    ASSERT_TRUE(tmux.keys({"one", "Enter"}));
    // Keys go only once the first screen is up: by then the keys are raw.
    ASSERT_TRUE(tmux.shows({"Position in mem: #0", "(A1)"})) << tmux.screen();
    ASSERT_TRUE(tmux.keys({"Down", "Right", "Enter", "Right", "Enter"}));
    ASSERT_TRUE(tmux.shows({"Moves: 1", "Position in mem: #1"})) << tmux.screen();

    std::vector<std::string> shown = lines(tmux.screen());
    ASSERT_EQ(shown.size(), 25u);
    auto pad = [](std::string board, std::string panel) { return board + std::string(49 - board.size(), ' ') + panel; };
    EXPECT_EQ(shown[0], pad("  ABCDE", "Moves: 1"));
    EXPECT_EQ(shown[1], pad(" 1#####", "Previous move: (B2)-(C2)"));
    EXPECT_EQ(shown[2], pad(" 2# A #", "No explored positions."));
    EXPECT_EQ(shown[3], pad(" 3#####", "Position in mem: #1"));
    EXPECT_EQ(shown[24], pad("", "(C2)"));

    // Back at the start, the move is its link line.
    ASSERT_TRUE(tmux.keys({"BSpace"}));
    ASSERT_TRUE(tmux.shows({"Position in mem: #0"})) << tmux.screen();
    shown = lines(tmux.screen());
    ASSERT_EQ(shown.size(), 25u);
    EXPECT_EQ(shown[1], pad(" 1#####", "Previous move: None"));
    EXPECT_EQ(shown[2], pad(" 2#A  #", "A.(B2)-(C2)"));

    ASSERT_TRUE(tmux.keys({"Escape"}));
    ASSERT_TRUE(waitforfile(dir, "after"));
    EXPECT_EQ(dir.read("status"), "0\n");
    EXPECT_EQ(dir.read("one.AWR").size(), 8192u + 2u * 156u);
    EXPECT_EQ(dir.read("after"), dir.read("before"));
}

// The characters of a captured line that show in reverse video.
std::string reversedtext(const std::string& line)
{
    std::string reversed;
    bool on = false;
    for (std::size_t p = 0; p < line.size(); ++p) {
        if (line[p] == '\x1b' && p + 1 < line.size() && line[p + 1] == '[') {
            std::size_t end = line.find('m', p);
            if (end == std::string::npos) break;
            std::istringstream params(line.substr(p + 2, end - p - 2));
            for (std::string n; std::getline(params, n, ';');) {
                if (n.empty() || n == "0") on = false;
                if (n == "7") on = true;
                if (n == "27") on = false;
            }
            p = end;
        } else if (on) {
            reversed += line[p];
        }
    }
    return reversed;
}

// The screen holds the line alone, every other line empty.
bool onlynotice(const std::string& screen, const std::string& notice)
{
    std::vector<std::string> shown = lines(screen);
    bool empty = true;
    for (std::size_t row = 1; row < shown.size(); ++row) empty = empty && shown[row].empty();
    return !shown.empty() && shown[0] == notice && empty;
}

// The conveniences of a real terminal, seen as the user sees them: the
// held piece in reverse video until the drop, the notice in a window too
// small and the full screen when it grows again, and Ctrl-Z back to an
// interactive shell with the terminal as it was, until fg.
TEST(RealTerminal, HeldPieceSmallWindowAndCtrlZ)
{
    TempDir dir;
    dir.write("one.TXT", leveltext("#####|#A  #|#####"));
    Tmux tmux(dir);
    if (!tmux.run({"-V"})) GTEST_SKIP() << "no tmux";
    if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash";
    ASSERT_TRUE(tmux.run({"new-session", "-d", "-s", "tess", "-x", "80", "-y", "25", "-c", dir.path().string(),
                          "env PS1='[shell]' HISTFILE=/dev/null /bin/bash --norc --noprofile -i"}));
    ASSERT_TRUE(tmux.shows({"[shell]"})) << tmux.screen();
    ASSERT_TRUE(tmux.keys({"stty -g > before", "Enter"}));
    ASSERT_TRUE(waitforfile(dir, "before"));
    ASSERT_TRUE(tmux.keys({"'" + std::string(TESSEX_PATH) + "' one", "Enter"}));
    ASSERT_TRUE(tmux.shows({"Position in mem: #0", "(A1)"})) << tmux.screen();

    auto line = [&](std::size_t row) {
        std::vector<std::string> shown = lines(tmux.coloured());
        return row < shown.size() ? shown[row] : std::string();
    };
    auto pad = [](std::string board, std::string panel) { return board + std::string(49 - board.size(), ' ') + panel; };
    auto fullscreen = [&](const std::string& label) {
        std::vector<std::string> shown = lines(tmux.screen());
        return shown.size() == 25 && shown[0] == pad("  ABCDE", "Moves: 0") &&
               shown[1] == pad(" 1#####", "Previous move: None") &&
               shown[2] == pad(" 2#A  #", "No explored positions.") &&
               shown[3] == pad(" 3#####", "Position in mem: #0") && shown[24] == pad("", label);
    };

    // Picked up: the piece in reverse video, and nothing else.
    ASSERT_TRUE(tmux.keys({"Down", "Right", "Enter"}));
    ASSERT_TRUE(tmux.until([&] { return reversedtext(line(2)) == "A"; })) << tmux.coloured();
    EXPECT_EQ(reversedtext(line(1)) + reversedtext(line(3)), "");

    ASSERT_TRUE(tmux.run({"resize-window", "-t", "tess", "-x", "60", "-y", "20"}));
    ASSERT_TRUE(tmux.until([&] { return onlynotice(tmux.screen(), "Window is 60x20; tessex needs 80x25."); }))
        << tmux.screen();
    ASSERT_TRUE(tmux.run({"resize-window", "-t", "tess", "-x", "80", "-y", "25"}));
    ASSERT_TRUE(tmux.until([&] { return fullscreen("(B2)"); })) << tmux.screen();
    EXPECT_EQ(reversedtext(line(2)), "A");

    // Ctrl-Z: the shell is back, with the terminal's settings as before.
    ASSERT_TRUE(tmux.keys({"C-z"}));
    ASSERT_TRUE(tmux.shows({"Stopped"})) << tmux.screen();
    ASSERT_TRUE(tmux.keys({"stty -g > during", "Enter"}));
    ASSERT_TRUE(waitforfile(dir, "during"));
    EXPECT_EQ(dir.read("during"), dir.read("before"));
    ASSERT_TRUE(tmux.keys({"fg", "Enter"}));
    ASSERT_TRUE(tmux.until([&] { return fullscreen("(B2)") && reversedtext(line(2)) == "A"; })) << tmux.coloured();

    // Pushed and put down: a new position, nothing marked.
    ASSERT_TRUE(tmux.keys({"Right", "Enter"}));
    ASSERT_TRUE(tmux.shows({"Moves: 1", "Position in mem: #1"})) << tmux.screen();
    EXPECT_EQ(lines(tmux.screen()).at(2), pad(" 2# A #", "No explored positions."));
    for (std::size_t row = 0; row < 25; ++row) EXPECT_EQ(reversedtext(line(row)), "") << row;

    ASSERT_TRUE(tmux.keys({"Escape"}));
    ASSERT_TRUE(waitforfile(dir, "one.AWR"));
    ASSERT_TRUE(tmux.keys({"echo $? > status; stty -g > after", "Enter"}));
    ASSERT_TRUE(waitforfile(dir, "after"));
    EXPECT_EQ(dir.read("status"), "0\n");
    EXPECT_EQ(dir.read("after"), dir.read("before"));
    EXPECT_EQ(dir.read("one.AWR").size(), 8192u + 2u * 156u);
}

// Keys pressed while the window is too small are played unseen: back at the
// full size, the screen is the one that a session given the same keys in a
// window of the full size shows, colours and cursor included.
TEST(RealTerminal, KeysInASmallWindowLeaveTheScreenOfTheSameKeysInAFullOne)
{
    TempDir small;
    TempDir full;
    for (const TempDir* d : {&small, &full}) d->write("one.TXT", leveltext("#####|#A  #|#####"));
    Tmux shrunk(small);
    Tmux fresh(full);
    if (!shrunk.run({"-V"})) GTEST_SKIP() << "no tmux";
    const std::string command = "'" + std::string(TESSEX_PATH) + "' one; exec sleep 600";
    for (const auto& [tmux, dir] : {std::pair{&shrunk, &small}, std::pair{&fresh, &full}}) {
        ASSERT_TRUE(tmux->run(
            {"new-session", "-d", "-s", "tess", "-x", "80", "-y", "25", "-c", dir->path().string(), command}));
        ASSERT_TRUE(tmux->shows({"Position in mem: #0", "(A1)"})) << tmux->screen();
    }

    // Picked up at the full size; then, while the window is small, another
    // colour scheme, the piece pushed and put down (a new position), the
    // cursor moved and a wall picked up in vain (the bell).
    const std::vector<std::string> before{"Down", "Right", "Enter"};
    const std::vector<std::string> during{"F1", "Right", "Enter", "Down", "Enter"};
    ASSERT_TRUE(shrunk.keys(before));
    ASSERT_TRUE(shrunk.until([&] { return reversedtext(lines(shrunk.coloured()).at(2)) == "A"; })) << shrunk.coloured();
    ASSERT_TRUE(shrunk.run({"resize-window", "-t", "tess", "-x", "60", "-y", "20"}));
    const std::string notice = "Window is 60x20; tessex needs 80x25.";
    ASSERT_TRUE(shrunk.until([&] { return onlynotice(shrunk.screen(), notice); })) << shrunk.screen();
    ASSERT_TRUE(shrunk.keys(during));
    // The keys are read (the graph grows) with nothing on the screen but
    // the notice.
    ASSERT_TRUE(shrunk.run({"resize-window", "-t", "tess", "-x", "60", "-y", "21"}));
    ASSERT_TRUE(shrunk.until([&] { return onlynotice(shrunk.screen(), "Window is 60x21; tessex needs 80x25."); }))
        << shrunk.screen();
    ASSERT_TRUE(shrunk.run({"resize-window", "-t", "tess", "-x", "80", "-y", "25"}));

    std::vector<std::string> all = before;
    all.insert(all.end(), during.begin(), during.end());
    ASSERT_TRUE(fresh.keys(all));
    auto cursor = [](const Tmux& t) {
        std::string at;
        t.run({"display-message", "-p", "-t", "tess", "#{cursor_x},#{cursor_y}"}, &at);
        return at;
    };
    auto settled = [&](const Tmux& t) {
        std::string s = t.screen();
        return s.find("Position in mem: #1") != std::string::npos && s.find("(C3)") != std::string::npos;
    };
    ASSERT_TRUE(fresh.until([&] { return settled(fresh); })) << fresh.screen();
    ASSERT_TRUE(shrunk.until([&] { return settled(shrunk) && shrunk.coloured() == fresh.coloured(); }))
        << shrunk.coloured() << "\n----\n"
        << fresh.coloured();
    EXPECT_EQ(shrunk.screen(), fresh.screen());
    EXPECT_EQ(cursor(shrunk), cursor(fresh));
}

}  // namespace
}  // namespace tess::testing
