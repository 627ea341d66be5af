// The temporary file. A named temporary file is marked with an extended
// attribute that holds its own name and is locked while it is written: a
// user's copy of it (cp -a keeps attributes) has another name, and a save
// that is still writing holds the lock, so neither is taken for litter.
#include "files/tempfile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <random>
#include <string_view>

#include "files/attribute.hpp"
#include "files/posixio.hpp"

namespace tess {

namespace {

constexpr const char* tempmark = "user.tessik.temporary";
constexpr std::size_t templetters = 6;
constexpr int nametries = 100;

// A fresh temporary name for a file beside `target`.
std::string tempname(const std::string& target)
{
    static constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 draw{std::random_device{}() ^ static_cast<unsigned>(::getpid())};
    std::string name = filenameof(target) + tempinfix;
    for (std::size_t k = 0; k < templetters; ++k) name += letters[draw() % letters.size()];
    return name;
}

// Where a file system keeps no attributes the file goes unmarked, and so
// is never taken away by a later save: litter rather than a loss.
void mark(int fd, const std::string& name) { (void)setattribute(fd, tempmark, name); }

bool marked(int fd, const std::string& name)
{
    std::string value;
    return getattribute(fd, tempmark, value, name.size() + 1) == Attribute::done && value == name;
}

// The unnamed file's own name in /proc, through which linkat names it
// without the privilege that AT_EMPTY_PATH needs.
std::string procname(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

void syncdirectory(const std::string& file)
{
    int d = ::open(directoryof(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return;
    // The new file is already in place; a directory that cannot be flushed
    // cannot bring the old one back, so this is as far as a save can go.
    (void)::fsync(d);
    ::close(d);
}

TempFile::~TempFile() { discard(); }

void TempFile::discard()
{
    if (!placed_ && !name_.empty()) ::unlink(joinpath(directory_, name_).c_str());
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    name_.clear();
}

int TempFile::open(const std::string& target, mode_t mode, Placing placing)
{
    discard();
    placed_ = false;
    directory_ = directoryof(target);
    // A file that will replace another needs a temporary name; it would be
    // made and written unnamed only to find at the end that the name does
    // not fit.
    long longest = ::pathconf(directory_.c_str(), _PC_NAME_MAX);
    if (placing == Placing::replace && filenameof(target).size() + std::string_view(tempinfix).size() + templetters >
                                           static_cast<std::size_t>(longest > 0 ? longest : 255))
        return ENAMETOOLONG;
        // The web build's descriptors are not the system's, so its /proc names
        // none of them.
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd_ = ::open(directory_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        // A file system without unnamed files says so in one of these ways;
        // any other failure (a directory that takes no file) is the answer.
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) return errno;
    }
#endif
    if (fd_ < 0) {
        for (int tries = 0; fd_ < 0; ++tries) {
            std::string name = tempname(target);
            fd_ =
                ::open(joinpath(directory_, name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd_ >= 0) {
                name_ = name;
                break;
            }
            if (errno != EEXIST || tries == nametries) return errno;
        }
        mark(fd_, name_);
    }
    // The lock says that a save is writing the file, for as long as it does.
    (void)lockexclusive(fd_);
    if (::fchmod(fd_, mode) != 0) {
        int e = errno;
        discard();
        return e;
    }
    return 0;
}

int TempFile::write(std::span<const std::uint8_t> bytes) { return writefull(fd_, bytes); }

int TempFile::flush() { return ::fsync(fd_) == 0 ? 0 : errno; }

int TempFile::replace(const std::string& target)
{
    if (name_.empty()) {
        // An unnamed file gets a temporary name first, marked before it has
        // it: rename takes names only.
        for (int tries = 0;; ++tries) {
            std::string name = tempname(target);
            mark(fd_, name);
            if (::linkat(AT_FDCWD, procname(fd_).c_str(), AT_FDCWD, joinpath(directory_, name).c_str(),
                         AT_SYMLINK_FOLLOW) == 0) {
                name_ = name;
                break;
            }
            if (errno != EEXIST || tries == nametries) return errno;
        }
    }
    if (::rename(joinpath(directory_, name_).c_str(), target.c_str()) != 0) return errno;
    placed_ = true;
    // The file is the target now; its mark named what it no longer is.
    (void)removeattribute(fd_, tempmark);
    syncdirectory(target);
    return 0;
}

int TempFile::linkas(const std::string& path)
{
    int r = name_.empty() ? ::linkat(AT_FDCWD, procname(fd_).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW)
                          : ::link(joinpath(directory_, name_).c_str(), path.c_str());
    int e = r == 0 ? 0 : errno;
    // A file system without hard links (which has no unnamed files either)
    // takes a rename, over no file that is there when it looks.
    struct stat st;
    const bool nolinks = e == EPERM || e == EOPNOTSUPP || e == EMLINK || e == ENOSYS;
    if (nolinks && !name_.empty() && ::lstat(path.c_str(), &st) == 0)
        e = EEXIST;
    else if (nolinks && !name_.empty() && errno == ENOENT)
        e = ::rename(joinpath(directory_, name_).c_str(), path.c_str()) == 0 ? 0 : errno;
    else if (e == 0 && !name_.empty())
        ::unlink(joinpath(directory_, name_).c_str());
    if (e != 0) return e;
    name_.clear();
    placed_ = true;
    (void)removeattribute(fd_, tempmark);
    syncdirectory(path);
    return 0;
}

int writenewfile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    TempFile temp;
    int e = temp.open(path, newfilemode(), TempFile::Placing::link);
    if (e == 0) e = temp.write(bytes);
    if (e == 0) e = temp.flush();
    if (e == 0) e = temp.linkas(path);
    return e;
}

void removestaletemps(const std::string& target)
{
    std::string directory = directoryof(target);
    std::string prefix = filenameof(target) + tempinfix;
    DIR* d = ::opendir(directory.c_str());
    if (d == nullptr) return;
    const uid_t me = ::geteuid();
    while (const dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.size() != prefix.size() + templetters || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), templetter)) continue;
        int fd = ::openat(::dirfd(d), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st;
        // Locked by this check, the file cannot be taken up by a save that
        // starts meanwhile: saves make new files, never reopen old ones.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me && marked(fd, name) &&
            lockexclusive(fd) == 0)
            ::unlinkat(::dirfd(d), name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(d);
}

}  // namespace tess
