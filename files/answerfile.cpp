// The answer file on disk. Loading reads the image straight into the area
// and refuses anything that could not have been written by this program for
// this level. Saving goes through a temporary file renamed over the old one,
// because writing in place would leave a truncated, damaged file behind
// whenever a write fails part way (a full disk), and the next start would
// then refuse it.
#include "files/answerfile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "graph/answers.hpp"
#include "rules/level.hpp"

namespace tess {

namespace {

// Fills the area from the file; false for a read error or a file longer than
// the area. `got` is the number of bytes read.
bool readimage(int fd, PosStore& s, std::size_t& got)
{
    s.area.fill(0);
    ++s.edits;
    got = 0;
    while (got < areasize) {
        ssize_t r = ::read(fd, s.area.data() + got, std::min(answerpiece, areasize - got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) return true;
        got += static_cast<std::size_t>(r);
    }
    std::uint8_t extra;
    for (;;) {
        ssize_t r = ::read(fd, &extra, 1);
        if (r < 0 && errno == EINTR) continue;
        return r == 0;
    }
}

// Reads the image from fd, closes it and checks it, as a whole and against
// the level of b: its position 0 must be the level's start. Every program
// that reads an answer file comes through here, so all of them take and
// refuse the same files. The index is rebuilt for an image that passes; b
// is left as parselevel and relabelpieces make it.
bool readchecked(int fd, PosStore& s, Board& b)
{
    std::size_t got = 0;
    bool readok = readimage(fd, s, got);
    ::close(fd);
    if (!readok || !validanswers(s, got) || !startmatches(s, b)) return false;
    rebuildindex(s);
    return true;
}

// A short or failed write of any piece fails the whole image.
bool writeimage(int fd, const std::uint8_t* data, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        std::size_t piece = std::min(answerpiece, length - done);
        ssize_t r = ::write(fd, data + done, piece);
        if (r < 0 && errno == EINTR) continue;
        if (r != static_cast<ssize_t>(piece)) return false;
        done += piece;
    }
    return true;
}

// A file that a save creates gets this mode less the umask, as any file a
// program makes.
constexpr mode_t newfilemode = 0666;

// Step one of a save: open for writing without truncating, creating the file
// with newfilemode. `created` names the file that this call made, so that a
// failed save can take it away again instead of leaving an empty file that
// the next start would refuse as damaged.
struct SaveTarget {
    int fd = -1;
    std::string created;  // empty when the file was there before
};

// Where the symbolic link `link` points, taken from the link's own directory
// when it is relative; empty when `link` is no link.
std::string linktarget(const std::string& link)
{
    std::array<char, PATH_MAX> buffer;
    ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
    std::string target(buffer.data(), static_cast<std::size_t>(n));
    std::size_t slash = link.rfind('/');
    if (target[0] == '/' || slash == std::string::npos) return target;
    return link.substr(0, slash + 1) + target;
}

SaveTarget openforsave(const std::string& path)
{
    SaveTarget t;
    std::string name = path;
    // A symbolic link to a file not there yet is followed one link at a
    // time, so that the file made at the end of it is known by its name.
    for (int links = 0; links <= 40; ++links) {
        // Not blocking: a pipe under the answer name must not hang the program.
        t.fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (t.fd >= 0 || errno != ENOENT) return t;
        t.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newfilemode);
        if (t.fd >= 0) {
            t.created = name;
            return t;
        }
        if (errno != EEXIST) return t;
        std::string next = linktarget(name);
        if (!next.empty()) name = next;
    }
    errno = ELOOP;
    return t;
}

// The file that the name finally stands for, symbolic links followed; empty
// when it cannot be found.
std::string resolvedpath(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string result(real);
    std::free(real);
    return result;
}

void syncdirectory(const std::string& file)
{
    std::size_t slash = file.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : file.substr(0, std::max<std::size_t>(slash, 1));
    int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return;
    // The new file is already in place; a directory that cannot be flushed
    // cannot bring the old one back, so this is as far as the save can go.
    (void)::fsync(d);
    ::close(d);
}

enum class TempSave { saved, failed, notemp };

// Steps two and four: the image into a temporary file beside `target`, with
// target's mode, flushed, then renamed over it.
TempSave savethroughtemp(int fd, const std::string& target, const std::uint8_t* data, std::size_t length)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) return TempSave::failed;
    // Only a regular file is replaced; a rename over a device or a pipe would
    // put a plain file in its place.
    if (!S_ISREG(st.st_mode) || target.empty()) return TempSave::notemp;
    std::string temp = target + ".XXXXXX";
    int t = ::mkstemp(temp.data());
    // Only a directory that takes no new file (or a name with no room for
    // the temporary one) sends the save in place; a full disk or any other
    // failure fails the save, since writing in place would then destroy the
    // previous file without a complete one to follow.
    if (t < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ENAMETOOLONG))
        return TempSave::notemp;
    if (t < 0) return TempSave::failed;
    bool ok = ::fchmod(t, st.st_mode & 07777) == 0 && writeimage(t, data, length) && ::fsync(t) == 0;
    ok = ::close(t) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return TempSave::failed;
    }
    syncdirectory(target);
    return TempSave::saved;
}

// Step three: the plain write in place, through the descriptor of step one.
bool saveinplace(int fd, const std::uint8_t* data, std::size_t length)
{
    return ::ftruncate(fd, 0) == 0 && writeimage(fd, data, length) && ::fsync(fd) == 0;
}

// The image into a new file at path, never one that is there already;
// complete and flushed, or taken away again.
bool writenewfile(const std::string& path, const std::uint8_t* data, std::size_t length, bool& taken)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newfilemode);
    taken = fd < 0 && errno == EEXIST;
    if (fd < 0) return false;
    bool ok = writeimage(fd, data, length) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(path.c_str());
        return false;
    }
    syncdirectory(path);
    return true;
}

// NAME-N.AWR for the smallest N from 1 that is free, written in full; empty
// when no such file could be written.
std::string rescueinto(const std::string& stem, const std::uint8_t* data, std::size_t length)
{
    for (int n = 1; n <= rescuetries; ++n) {
        std::string path = stem + "-" + std::to_string(n) + ".AWR";
        bool taken = false;
        if (writenewfile(path, data, length, taken)) return path;
        if (!taken) return {};
    }
    return {};
}

}  // namespace

std::string answername(std::string_view name) { return std::string(name) + ".AWR"; }

AnswerLoad loadanswers(PosStore& s, Board& b, std::string_view name)
{
    setgeometry(s, b.areawidth, b.areaheight);
    std::string path = answername(name);
    // Not blocking: a pipe under the answer name reads as damaged, not forever.
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        freshstore(s, b);
        return AnswerLoad::fresh;
    }
    if (!readchecked(fd, s, b)) return AnswerLoad::damaged;
    return AnswerLoad::loaded;
}

AnswerLoad readanswers(PosStore& s, const Board& b, std::string_view name)
{
    setgeometry(s, b.areawidth, b.areaheight);
    std::string path = answername(name);
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return AnswerLoad::fresh;
    // The start is built on a copy: the caller's board stays as it was.
    auto start = std::make_unique<Board>(b);
    return readchecked(fd, s, *start) ? AnswerLoad::loaded : AnswerLoad::damaged;
}

bool saveanswers(const PosStore& s, std::string_view name)
{
    std::size_t length = answerlength(s);
    if (length > areasize) return false;  // a used slot outside the area: not an image of this store
    std::string path = answername(name);
    SaveTarget t = openforsave(path);
    if (t.fd < 0) return false;
    std::string target = resolvedpath(path);
    bool ok = false;
    switch (savethroughtemp(t.fd, target, s.area.data(), length)) {
    case TempSave::saved:
        // Nothing went through this descriptor; the new file is complete.
        ::close(t.fd);
        return true;
    case TempSave::failed: ok = false; break;
    case TempSave::notemp: ok = saveinplace(t.fd, s.area.data(), length); break;
    }
    ok = ::close(t.fd) == 0 && ok;
    if (!ok && !t.created.empty()) ::unlink(t.created.c_str());
    return ok;
}

std::string rescueanswers(const PosStore& s, std::string_view name)
{
    std::size_t length = answerlength(s);
    if (length > areasize) return {};
    std::string stem(name);
    std::string kept = rescueinto(stem, s.area.data(), length);
    if (!kept.empty()) return kept;
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::size_t slash = stem.rfind('/');
    std::string base = slash == std::string::npos ? stem : stem.substr(slash + 1);
    return rescueinto(dir + "/" + base, s.area.data(), length);
}

std::string rescuenote(std::string_view kept, std::string_view name)
{
    if (kept.empty()) return "The graph could not be kept.";
    return "The graph was kept in " + std::string(kept) + "; rename it to " + answername(name) + " to use it.";
}

}  // namespace tess
