// The level file: opened without blocking, read in one go of at most 4000
// bytes, and widened to CR LF line ends when it holds no CR anywhere. The
// lock is flock's, which goes with the open file and ends when it is closed,
// also when the program is killed.
#include "files/levelfile.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "rules/level.hpp"

namespace tess {

namespace {

// Reads into out until it is full or the file ends; what came before a read
// error is kept, unless nothing came at all.
std::optional<std::size_t> readupto(int fd, std::span<unsigned char> out)
{
    std::size_t got = 0;
    while (got < out.size()) {
        ssize_t r = ::read(fd, out.data() + got, out.size() - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && got == 0) return std::nullopt;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

bool holdscr(std::span<const unsigned char> bytes)
{
    return std::find(bytes.begin(), bytes.end(), textcr) != bytes.end();
}

// Whether a CR follows further on in a regular file whose first bytes held
// none. Other files (devices) are judged by what was read.
bool crfollows(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::array<unsigned char, 8192> chunk;
    for (;;) {
        ssize_t r = ::read(fd, chunk.data(), chunk.size());
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        if (holdscr({chunk.data(), static_cast<std::size_t>(r)})) return true;
    }
}

}  // namespace

LevelFile::~LevelFile()
{
    if (fd >= 0) ::close(fd);
}

bool LevelFile::open(const std::string& path, bool readonly)
{
    if (fd >= 0) ::close(fd);
    fd = ::open(path.c_str(), (readonly ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC);
    openerror = fd < 0 ? errno : 0;
    // A directory opens for reading, but it is no level.
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        fd = -1;
        openerror = EISDIR;
    }
    return fd >= 0;
}

std::optional<std::size_t> LevelFile::readtext(std::span<unsigned char> out)
{
    if (fd < 0) return std::nullopt;
    std::array<unsigned char, levelsize> raw;
    std::span<unsigned char> room{raw.data(), std::min(raw.size(), out.size())};
    std::optional<std::size_t> n = readupto(fd, room);
    if (!n) return std::nullopt;
    std::span<const unsigned char> text{raw.data(), *n};
    if (holdscr(text) || (*n == room.size() && crfollows(fd))) {
        std::copy(text.begin(), text.end(), out.begin());
        return *n;
    }
    return widenlinefeeds(text, out);
}

bool LevelFile::read(Board& b)
{
    std::array<unsigned char, levelsize> text;
    std::optional<std::size_t> n = readtext(text);
    if (!n) return false;
    setleveltext(b, {text.data(), *n});
    return true;
}

LevelLock LevelFile::lock()
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LevelLock::locked;
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? LevelLock::busy : LevelLock::nolocks;
    }
}

bool readlevelfile(Board& b, const std::string& path)
{
    LevelFile f;
    return f.open(path) && f.read(b);
}

bool readleveltext(Board& b, const std::string& path)
{
    LevelFile f;
    if (!f.open(path, true)) {
        errno = f.error();
        return false;
    }
    return f.read(b);
}

}  // namespace tess
