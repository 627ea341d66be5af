// The answer file on disk. Loading reads the image straight into the area
// and refuses anything that could not have been written by this program for
// this level. Saving goes through a temporary file renamed over the old one,
// because writing in place would leave a truncated, damaged file behind
// whenever a write fails part way (a full disk), and the next start would
// then refuse it. Where the directory takes no temporary file, the rescue
// file holds a complete copy for the time of the write in place.
#include "files/answerfile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "files/checksum.hpp"
#include "files/messages.hpp"
#include "files/posixio.hpp"
#include "files/rescue.hpp"
#include "files/stopsignals.hpp"
#include "files/tempfile.hpp"
#include "graph/answerrules.hpp"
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
        const std::size_t want = std::min(answerpiece, areasize - got);
        std::size_t piece = 0;
        if (readfull(fd, {s.area.data() + got, want}, piece) != 0) return false;
        got += piece;
        if (piece < want) return true;  // the file ended
    }
    std::array<std::uint8_t, 1> extra;
    std::size_t more = 0;
    return readfull(fd, extra, more) == 0 && more == 0;
}

// Checks the image of `length` bytes in the area, as a whole and against
// the level of b: its position 0 must be the level's start. Every program
// that reads an answer file, from the disk or as bytes, comes through here,
// so all of them take and refuse the same files. The index is rebuilt for an
// image that passes; b is left as parselevel and relabelpieces make it.
bool checkedimage(PosStore& s, Board& b, std::size_t length)
{
    if (!validanswers(s, length) || !startmatches(s, b) || !followsrules(s, b)) return false;
    rebuildindex(s);
    return true;
}

// Reads the image from fd, closes it and checks it.
bool readchecked(int fd, PosStore& s, Board& b)
{
    std::size_t got = 0;
    bool readok = readimage(fd, s, got) && checksumholds(fd, {s.area.data(), got});
    ::close(fd);
    return readok && checkedimage(s, b, got);
}

// A failed write of any piece fails the whole image, with errno saying
// what stopped it.
bool writeimage(int fd, const std::uint8_t* data, std::size_t length)
{
    for (std::size_t done = 0; done < length; done += answerpiece) {
        if (int e = writefull(fd, {data + done, std::min(answerpiece, length - done)}); e != 0) {
            errno = e;
            return false;
        }
    }
    return true;
}

// A file that a save creates gets this mode less the umask, as any file a
// program makes.
constexpr mode_t createmode = 0666;

// Step one of a save: open for writing without truncating, creating the file
// with createmode. `created` names the file that this call made, so that a
// failed save can take it away again instead of leaving an empty file that
// the next start would refuse as damaged.
struct SaveTarget {
    int fd = -1;
    std::string created;  // empty when the file was there before
};

// The symbolic link's own text, and where it points, taken from the link's
// own directory when it is relative; both empty when `link` is no link.
struct LinkText {
    std::string text;
    std::string target;
};

LinkText readlinktext(const std::string& link)
{
    std::array<char, PATH_MAX> buffer;
    ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
    LinkText l;
    l.text.assign(buffer.data(), static_cast<std::size_t>(n));
    std::size_t slash = link.rfind('/');
    l.target = l.text[0] == '/' || slash == std::string::npos ? l.text : link.substr(0, slash + 1) + l.text;
    return l;
}

// Why a symbolic link that leads to no file is not followed.
std::string danglingnote(const std::string& path)
{
    LinkText l = readlinktext(path);
    struct stat st;
    // The first hop may itself be a link, of a chain that ends nowhere.
    bool hop = !l.target.empty() && ::lstat(l.target.c_str(), &st) == 0;
    return problemat(path, "a symbolic link to " + l.text +
                               (hop ? ", which leads to no file" : ", which does not exist") + "; it is not followed");
}

// A name that stands for no file is created as itself only: a symbolic link
// that leads nowhere is not followed, since a link planted in a shared
// directory would otherwise make the program create a file wherever it
// points. A link to an existing file is followed as the user who made it
// wants.
SaveTarget openforsave(const std::string& path, std::string& why)
{
    SaveTarget t;
    // A second round only where a file appeared between the two opens.
    for (int round = 0; round < 2; ++round) {
        // Not blocking: a pipe under the answer name must not hang the program.
        t.fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (t.fd >= 0 || errno != ENOENT) return t;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            why = danglingnote(path);
            errno = ENOENT;
            return t;
        }
        // O_EXCL creates nothing through a link made in the meantime.
        t.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createmode);
        if (t.fd >= 0) {
            t.created = path;
            return t;
        }
        if (errno != EEXIST) return t;
    }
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

enum class TempSave { saved, failed, notemp };

// What failed, as the programs say it: the file and the reason.
std::string cannotwrite(const std::string& path, int error) { return systemproblem("write", path, error); }

// Steps two and four: the image into a temporary file beside `target`, with
// target's mode, flushed, then renamed over it.
TempSave savethroughtemp(int fd, const std::string& path, const std::string& target,
                         std::span<const std::uint8_t> image, std::string& why)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        why = cannotwrite(path, errno);
        return TempSave::failed;
    }
    // Only a regular file is replaced; a rename over a device or a pipe would
    // put a plain file in its place.
    if (!S_ISREG(st.st_mode) || target.empty()) return TempSave::notemp;
    removestaletemps(target);
    TempFile temp;
    int e = temp.open(target, st.st_mode & 07777, TempFile::Placing::replace);
    // Only a directory that takes no new file (or a name with no room for
    // the temporary one) sends the save in place; a full disk or any other
    // failure fails the save, since writing in place would then destroy the
    // previous file without a complete one to follow.
    if (e == EACCES || e == EPERM || e == EROFS || e == ENAMETOOLONG) return TempSave::notemp;
    if (e == 0) e = temp.write(image);
    // A checksum that cannot be set leaves none, which is read without the check.
    if (e == 0) stampchecksum(temp.fd(), image);
    if (e == 0) e = temp.flush();
    if (e == 0) e = temp.replace(target);
    if (e != 0) {
        why = cannotwrite(path, e);
        return TempSave::failed;
    }
    return TempSave::saved;
}

// The stop signals wait while a save writes in place, so that a program
// asked to stop finishes the write and removes the rescue file first, or,
// when the write fails, still says where the graph was kept.
class HeldSignals {
public:
    HeldSignals()
    {
        sigset_t stops = stopsignals();
        ::pthread_sigmask(SIG_BLOCK, &stops, &before);
    }
    ~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t before{};
};

// Step three, where no temporary file can be made: the image first goes
// whole to the rescue file, and only then in place through fd (which this
// closes), truncated first; the rescue file goes again once the file holds
// the image. A write in place that fails or is killed so leaves the graph
// in the rescue file, and without a rescue file nothing is written in place.
bool saveinplace(int fd, const std::string& path, const PosStore& s, std::string_view name, std::size_t length,
                 SaveFailure& failure)
{
    HeldSignals held;
    failure.rescued = true;
    failure.kept = rescueanswers(s, name, &failure.keptwhy);
    // The old checksum goes first: it would not match the new content.
    if (failure.kept.empty() || !clearchecksum(fd) || ::ftruncate(fd, 0) != 0) {
        if (!failure.kept.empty()) failure.why = cannotwrite(path, errno);
        ::close(fd);
        return false;
    }
    bool written = writeimage(fd, s.area.data(), length) && ::fsync(fd) == 0;
    int e = errno;
    if (written) stampchecksum(fd, {s.area.data(), length});
    if (::close(fd) != 0 && written) {
        written = false;
        e = errno;
    }
    if (!written) {
        failure.why =
            problemat(path, "cannot write in place: " + std::string(std::strerror(e)) + "; it may be left incomplete");
        return false;
    }
    ::unlink(failure.kept.c_str());
    failure = {};
    return true;
}

}  // namespace

std::string answername(std::string_view name) { return std::string(name) + ".AWR"; }

AnswerLoad loadanswers(PosStore& s, Board& b, std::string_view name)
{
    setgeometry(s, b.areawidth, b.areaheight);
    std::string path = answername(name);
    // Not blocking: a pipe under the answer name reads as damaged, not forever.
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // A file that may be read but not written is played all the same: its
    // graph and the session's go to the rescue file when the save fails,
    // never less than the file held.
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno != ENOENT) return AnswerLoad::unreadable;
    }
    if (fd < 0) {
        freshstore(s, b);
        return AnswerLoad::fresh;
    }
    if (!readchecked(fd, s, b)) return AnswerLoad::damaged;
    return AnswerLoad::loaded;
}

AnswerLoad readanswerfile(PosStore& s, const Board& b, const std::string& path)
{
    setgeometry(s, b.areawidth, b.areaheight);
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? AnswerLoad::fresh : AnswerLoad::unreadable;
    // The start is built on a copy: the caller's board stays as it was.
    auto start = std::make_unique<Board>(b);
    return readchecked(fd, s, *start) ? AnswerLoad::loaded : AnswerLoad::damaged;
}

AnswerLoad readanswers(PosStore& s, const Board& b, std::string_view name)
{
    AnswerLoad load = readanswerfile(s, b, answername(name));
    return load == AnswerLoad::unreadable ? AnswerLoad::fresh : load;
}

AnswerLoad takeanswers(PosStore& s, Board& b, std::optional<std::span<const std::uint8_t>> image)
{
    setgeometry(s, b.areawidth, b.areaheight);
    if (!image) {
        freshstore(s, b);
        return AnswerLoad::fresh;
    }
    s.area.fill(0);
    ++s.edits;
    if (image->size() > areasize) return AnswerLoad::damaged;
    std::copy(image->begin(), image->end(), s.area.begin());
    return checkedimage(s, b, image->size()) ? AnswerLoad::loaded : AnswerLoad::damaged;
}

std::span<const std::uint8_t> answerimage(const PosStore& s)
{
    const std::size_t length = answerlength(s);
    if (length > areasize) return {};
    return {s.area.data(), length};
}

bool saveanswers(const PosStore& s, std::string_view name, SaveFailure& failure)
{
    failure = {};
    std::size_t length = answerlength(s);
    if (length > areasize) return false;  // a used slot outside the area: not an image of this store
    std::string path = answername(name);
    SaveTarget t = openforsave(path, failure.why);
    if (t.fd < 0) {
        if (failure.why.empty()) failure.why = cannotwrite(path, errno);
        return false;
    }
    std::string target = resolvedpath(path);
    bool ok = false;
    switch (savethroughtemp(t.fd, path, target, {s.area.data(), length}, failure.why)) {
        case TempSave::saved:
            // Nothing went through this descriptor; the new file is complete.
            ::close(t.fd);
            return true;
        case TempSave::failed: ::close(t.fd); break;
        case TempSave::notemp: ok = saveinplace(t.fd, path, s, name, length, failure); break;
    }
    if (!ok && !t.created.empty()) ::unlink(t.created.c_str());
    return ok;
}

bool saveanswers(const PosStore& s, std::string_view name)
{
    SaveFailure failure;
    return saveanswers(s, name, failure);
}

}  // namespace tess
