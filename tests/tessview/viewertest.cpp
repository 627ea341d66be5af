// The helpers of viewertest.hpp.
#include "tests/tessview/viewertest.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

extern char** environ;

namespace viewer::testing {

std::string leveltext(std::string_view rows, std::string_view sliders)
{
    std::string text;
    for (char c : rows) text += c == '|' ? std::string("\r\n") : std::string(1, c);
    text += "\r\n!\r\n";
    for (char c : sliders) text += c == '|' ? std::string("\r\n") : std::string(1, c);
    if (!sliders.empty()) text += "\r\n!\r\n";
    return text;
}

std::unique_ptr<Level> loadlevel(std::string_view text)
{
    auto lv = std::make_unique<Level>();
    setleveltext(*lv, text);
    determinexy(*lv);
    const std::string_view failure = copyleveltoboard(*lv);
    EXPECT_TRUE(failure.empty()) << failure;
    return lv;
}

std::unique_ptr<Graphics> blankscreen()
{
    auto g = std::make_unique<Graphics>();
    g->pixels.fill(black);
    return g;
}

void expectpixels(const Graphics& g, const std::vector<Pixel>& expected)
{
    for (const Pixel& p : expected)
        EXPECT_EQ(static_cast<int>(getpixel(g, p.x, p.y)), p.colour) << "pixel (" << p.x << ", " << p.y << ")";
}

namespace {

// The letter of each colour number, as the pictures write them.
constexpr std::string_view colourletters = "kngcrmbwdLGCRMYW";

int colourof(char letter)
{
    if (letter == '.') return darkgray;
    if (letter == '?') return -1;
    const auto at = colourletters.find(letter);
    return at == std::string_view::npos ? -2 : static_cast<int>(at);
}

}  // namespace

void expectpicture(const Graphics& g, int x0, int y0, const std::vector<std::string_view>& rows)
{
    int wrong = 0;
    std::string report;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string actual;
        bool rowwrong = false;
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const int want = colourof(rows[r][c]);
            ASSERT_NE(want, -2) << "unknown letter " << rows[r][c];
            const int got = getpixel(g, x0 + static_cast<int>(c), y0 + static_cast<int>(r));
            actual += got == darkgray && rows[r][c] == '.' ? '.' : colourletters[static_cast<std::size_t>(got)];
            if (want >= 0 && got != want) {
                ++wrong;
                rowwrong = true;
            }
        }
        report += "  \"" + actual + "\"" + (rowwrong ? "   <- \"" + std::string(rows[r]) + "\"" : "") + "\n";
    }
    EXPECT_EQ(wrong, 0) << "picture at (" << x0 << ", " << y0 << "), as drawn:\n" << report;
}

int pixelsnotof(const Graphics& g, int x1, int y1, int x2, int y2, int colour)
{
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (getpixel(g, x, y) != colour) ++n;
    return n;
}

TempDir::TempDir()
{
    std::random_device seed;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("tessview-test-" + std::to_string(seed()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    ADD_FAILURE() << "no temporary directory";
}

TempDir::~TempDir()
{
    std::error_code ignored;
    if (!path_.empty()) {
        // A test may leave a read-only file or directory behind.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(path_, ignored);
    }
}

void TempDir::write(const std::string& name, std::string_view bytes) const
{
    std::ofstream file(path_ / name, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << name;
}

namespace {

using Clock = std::chrono::steady_clock;

int msleft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

Child::Child(const std::vector<std::string>& argv, const RunOptions& options)
{
    // Everything the child needs is prepared before fork.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const auto& u : options.unsetenv) drop = drop || u == name;
        for (const auto& s : options.setenv) drop = drop || s.substr(0, s.find('=')) == name;
        if (!drop) env.push_back(entry);
    }
    for (const auto& s : options.setenv) env.push_back(s);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    const std::string cwd = options.cwd.string();

    int in[2] = {-1, -1};
    int out[2];
    int err[2];
    const bool feed = options.inputpipe || !options.input.empty();
    if ((feed && ::pipe(in) != 0) || ::pipe(out) != 0 || ::pipe(err) != 0) {
        ADD_FAILURE() << "pipe";
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        if (feed) {
            ::dup2(in[0], 0);
        } else {
            const int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, 0);
        }
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        for (int fd = 3; fd < 1024; ++fd) ::close(fd);
        if (options.uid >= 0) {
            const auto id = static_cast<uid_t>(options.uid);
            if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) ::_exit(125);
        }
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::execve(argp[0], argp.data(), envp.data());
        ::execvpe(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    outfd_ = out[0];
    errfd_ = err[0];
    if (feed) {
        ::close(in[0]);
        // Test inputs are short; a pipe takes them whole.
        const ssize_t written = ::write(in[1], options.input.data(), options.input.size());
        EXPECT_EQ(written, static_cast<ssize_t>(options.input.size()));
        ::close(in[1]);
    }
    if (pid_ < 0) ADD_FAILURE() << "fork";
}

Child::~Child()
{
    // A program left running gets the chance to clean up (an X server
    // removes its lock file) before it is killed.
    if (pid_ > 0 && !reaped_) terminate(2000);
    if (outfd_ >= 0) ::close(outfd_);
    if (errfd_ >= 0) ::close(errfd_);
}

bool Child::pump(int timeoutms)
{
    pollfd fds[2] = {{outfd_, POLLIN, 0}, {errfd_, POLLIN, 0}};
    if (outfd_ < 0 && errfd_ < 0) return false;
    if (::poll(fds, 2, timeoutms) <= 0) return true;
    for (int f = 0; f < 2; ++f) {
        if (fds[f].fd < 0 || (fds[f].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        char buffer[65536];
        const ssize_t got = ::read(fds[f].fd, buffer, sizeof buffer);
        if (got > 0) {
            (f == 0 ? out_ : err_).append(buffer, static_cast<std::size_t>(got));
        } else {
            ::close(fds[f].fd);
            (f == 0 ? outfd_ : errfd_) = -1;
        }
    }
    return outfd_ >= 0 || errfd_ >= 0;
}

std::string Child::readline(int timeoutms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutms);
    while (out_.find('\n') == std::string::npos && msleft(deadline) > 0)
        if (!pump(msleft(deadline))) break;
    const auto end = out_.find('\n');
    if (end == std::string::npos) return {};
    std::string line = out_.substr(0, end);
    out_.erase(0, end + 1);
    return line;
}

RunResult Child::wait(int timeoutms)
{
    RunResult result;
    if (pid_ <= 0) return result;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutms);
    while (!reaped_) {
        if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
            reaped_ = true;
            break;
        }
        if (msleft(deadline) == 0) {
            result.timedout = true;
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
            reaped_ = true;
            break;
        }
        if (!pump(std::min(msleft(deadline), 50))) ::usleep(10000);
    }
    // What the program wrote before it ended; a pipe that something else
    // still holds open is not waited for long.
    const auto drained = Clock::now() + std::chrono::milliseconds(1000);
    while (msleft(drained) > 0 && pump(msleft(drained))) {
    }
    result.out = out_;
    result.err = err_;
    if (!result.timedout && WIFEXITED(status_)) result.exitcode = WEXITSTATUS(status_);
    return result;
}

RunResult Child::terminate(int timeoutms)
{
    if (pid_ > 0 && !reaped_) ::kill(pid_, SIGTERM);
    return wait(timeoutms);
}

RunResult runprogram(const std::vector<std::string>& argv, const RunOptions& options)
{
    Child child(argv, options);
    return child.wait(options.timeoutms);
}

std::filesystem::path tessviewpath()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / "tessview";
}

bool onpath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0) return true;
    return false;
}

}  // namespace viewer::testing
