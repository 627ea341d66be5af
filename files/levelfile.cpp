// The level file: opened without blocking, read in one go of at most 4000
// bytes, and widened to CR LF line ends when it holds no CR anywhere. The
// lock is flock's, which goes with the open file and ends when it is closed,
// also when the program is killed.
#include "files/levelfile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "files/posixio.hpp"
#include "rules/level.hpp"

namespace tess {

namespace {

// Reads into out until it is full or the file ends; what came before a read
// error is kept, unless nothing came at all.
std::optional<std::size_t> readupto(int fd, std::span<unsigned char> out)
{
    std::size_t got = 0;
    if (int e = readfull(fd, out, got); e != 0 && got == 0) {
        errno = e;
        return std::nullopt;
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
        std::size_t got = 0;
        int e = readfull(fd, chunk, got);
        if (holdscr({chunk.data(), got})) return true;
        if (e != 0 || got < chunk.size()) return false;
    }
}

}  // namespace

int mixedlineend(std::span<const unsigned char> text, bool anycr)
{
    if (!anycr) return 0;
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != textlf) continue;
        if (i == 0 || text[i - 1] != textcr) return line;
        ++line;
    }
    return 0;
}

namespace {

// The line-end rule over the first bytes of a file, once it is known whether
// the file holds a CR anywhere.
std::size_t fitlineends(std::span<const unsigned char> text, bool anycr, std::span<unsigned char> out)
{
    if (anycr) {
        std::copy(text.begin(), text.end(), out.begin());
        return text.size();
    }
    return widenlinefeeds(text, out);
}

}  // namespace

std::size_t leveltextof(std::span<const unsigned char> file, std::span<unsigned char> out)
{
    std::span<const unsigned char> text =
        file.first(std::min({file.size(), out.size(), static_cast<std::size_t>(levelsize)}));
    return fitlineends(text, holdscr(file), out);
}

void setlevelbytes(Board& b, std::span<const unsigned char> file)
{
    std::array<unsigned char, levelsize> text;
    setleveltext(b, {text.data(), leveltextof(file, text)});
}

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
    const bool anycr = holdscr(text) || (*n == room.size() && crfollows(fd));
    mixed = mixedlineend(text, anycr);
    return fitlineends(text, anycr, out);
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
    int e = lockexclusive(fd);
    if (e == 0) return LevelLock::locked;
    return e == EWOULDBLOCK ? LevelLock::busy : LevelLock::nolocks;
}

namespace {

// The level files that an answer file's name belongs to: its stem with
// every case of ".txt".
void levelnamesof(const std::string& answerpath, std::vector<std::string>& paths)
{
    const std::string awr = ".AWR";
    std::string stem = answerpath;
    if (stem.size() >= awr.size() && stem.compare(stem.size() - awr.size(), awr.size(), awr) == 0)
        stem.resize(stem.size() - awr.size());
    const std::string upper = ".TXT", lower = ".txt";
    for (unsigned mix = 0; mix < 8; ++mix) {
        std::string name = stem + ".";
        for (unsigned k = 0; k < 3; ++k) name += ((mix >> k) & 1) != 0 ? lower[k + 1] : upper[k + 1];
        paths.push_back(name);
    }
}

// The paths whose files the lock of answerpath covers: the level path, the
// answer file's stem with every case of ".txt", and the answer file; and the
// same for every name its links lead through. A save through a link writes
// the file at its end, which is also the answer file of the level named
// there, so that level's runs must wait too, even before the file exists.
std::vector<std::string> lockpaths(const std::string& levelpath, const std::string& answerpath)
{
    std::vector<std::string> paths{levelpath};
    levelnamesof(answerpath, paths);
    paths.push_back(answerpath);
    for (const std::string& hop : linkhops(answerpath)) {
        levelnamesof(hop, paths);
        paths.push_back(hop);
    }
    return paths;
}

struct LockFile {
    int fd;
    dev_t dev;
    ino_t ino;
};

// An open descriptor of path for its lock, when path names a regular file
// (links followed) that can be opened; -1 otherwise. Nothing else is opened:
// a device or a pipe under one of the names is no level and no answer file.
int openforlock(const std::string& path, struct stat& st)
{
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

AnswerLock::~AnswerLock() { release(); }

void AnswerLock::release()
{
    for (int fd : fds) ::close(fd);
    fds.clear();
}

LevelLock AnswerLock::take(const std::string& levelpath, const std::string& answerpath)
{
    release();
    std::vector<LockFile> files;
    for (const std::string& path : lockpaths(levelpath, answerpath)) {
        struct stat st {};
        int fd = openforlock(path, st);
        if (fd < 0) continue;
        // A file with two names (a link, or a file system that ignores case)
        // is locked once: a second lock of it would be refused by the first.
        bool known = std::any_of(files.begin(), files.end(),
                                 [&](const LockFile& f) { return f.dev == st.st_dev && f.ino == st.st_ino; });
        if (known) {
            ::close(fd);
            continue;
        }
        files.push_back({fd, st.st_dev, st.st_ino});
    }
    // The same order in every program, so that of two runs after the same
    // files the first to come gets them all.
    std::sort(files.begin(), files.end(),
              [](const LockFile& a, const LockFile& b) { return a.dev != b.dev ? a.dev < b.dev : a.ino < b.ino; });
    bool busy = false;
    bool anylocked = false;
    for (const LockFile& f : files) {
        fds.push_back(f.fd);
        if (busy) continue;
        int e = lockexclusive(f.fd);
        anylocked = anylocked || e == 0;
        // A file system without locks: that file is used without one.
        busy = e == EWOULDBLOCK;
    }
    if (busy) {
        release();
        return LevelLock::busy;
    }
    return anylocked ? LevelLock::locked : LevelLock::nolocks;
}

bool readlevelfile(Board& b, const std::string& path)
{
    LevelFile f;
    return f.open(path) && f.read(b);
}

bool readleveltext(Board& b, const std::string& path, int* mixedline)
{
    LevelFile f;
    if (!f.open(path, true)) {
        errno = f.error();
        return false;
    }
    if (!f.read(b)) return false;
    if (mixedline != nullptr) *mixedline = f.mixedline();
    return true;
}

}  // namespace tess
