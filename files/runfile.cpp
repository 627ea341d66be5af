// The run files. Every file made is listed in a fixed table of its
// directory's descriptor and its name, and every run's directory in one of
// its own descriptor, the user's directory's and its name there, which
// removerunfiles() walks with nothing but unlinkat, so that a signal
// handler may call it.
//
// A run takes the lock on its mark before it writes the mark's text, so a
// mark that reads whole is locked for as long as its run lives: a lock
// that can be taken on it is a dead run's.
#include "files/runfile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "files/messages.hpp"
#include "files/posixio.hpp"

namespace tess {

namespace {

constexpr int maxrunfiles = 4096;
constexpr int maxrundirs = 64;
constexpr std::size_t maxnamebytes = 48;
// A run's directory is this and mkdtemp's six letters; its files are this,
// the process id, "-", a count and ".run".
constexpr std::string_view runprefix = "tessolve-";
constexpr char rundirtemplate[] = "tessolve-XXXXXX";

struct Listed {
    std::atomic<int> dirfd{-1};  // -1: free
    char name[maxnamebytes] = {};
};

struct ListedDir {
    std::atomic<int> fd{-1};  // the run's directory; -1: free
    int parentfd = -1;
    char name[maxnamebytes] = {};
};

Listed listed[maxrunfiles];
std::atomic<int> listedend{0};  // no slot from here on was ever taken
ListedDir listeddirs[maxrundirs];
// Serialises the taking of slots only; removerunfiles() must not wait for it, since a signal may
// arrive while it is held.
std::mutex listing;

// Has removerunfiles run at exit, once; called with `listing` held.
void removeatexit()
{
    static const bool atexitonce = [] { return std::atexit(removerunfiles) == 0; }();
    (void)atexitonce;
}

// A slot for the name, or -1 where every slot is taken.
int listfile(int dirfd, const std::string& name)
{
    std::lock_guard<std::mutex> hold(listing);
    removeatexit();
    for (int k = 0; k < maxrunfiles; ++k) {
        if (listed[k].dirfd.load() != -1) continue;
        std::memcpy(listed[k].name, name.c_str(), name.size() + 1);
        listed[k].dirfd.store(dirfd);
        if (k >= listedend.load()) listedend.store(k + 1);
        return k;
    }
    return -1;
}

void unlist(int slot)
{
    if (slot < 0) return;
    // The exchange hands the descriptor to one caller only, so this and removerunfiles() never
    // both unlink for the same listing.
    const int dirfd = listed[slot].dirfd.exchange(-1);
    if (dirfd >= 0) ::unlinkat(dirfd, listed[slot].name, 0);
}

int listrundir(int fd, int parentfd, const std::string& name)
{
    std::lock_guard<std::mutex> hold(listing);
    removeatexit();
    for (int k = 0; k < maxrundirs; ++k) {
        if (listeddirs[k].fd.load() != -1) continue;
        std::memcpy(listeddirs[k].name, name.c_str(), name.size() + 1);
        listeddirs[k].parentfd = parentfd;
        listeddirs[k].fd.store(fd);
        return k;
    }
    return -1;
}

// Removes the mark and the directory (once its files are gone) of the slot
// that holds the directory fd, if it still does.
void removerundir(ListedDir& d, int fd)
{
    if (fd < 0 || !d.fd.compare_exchange_strong(fd, -1)) return;
    ::unlinkat(fd, runmarkname, 0);
    ::unlinkat(d.parentfd, d.name, AT_REMOVEDIR);
}

// A descriptor that closes itself.
bool alldigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool rundirname(std::string_view n)
{
    return n.size() == sizeof rundirtemplate - 1 && n.substr(0, runprefix.size()) == runprefix &&
           std::all_of(n.begin() + static_cast<std::ptrdiff_t>(runprefix.size()), n.end(), templetter);
}

// A name as create() gives a file.
bool runfilename(std::string_view n)
{
    constexpr std::string_view suffix = ".run";
    if (n.size() < runprefix.size() + suffix.size() || n.substr(0, runprefix.size()) != runprefix ||
        n.substr(n.size() - suffix.size()) != suffix)
        return false;
    const std::string_view middle = n.substr(runprefix.size(), n.size() - runprefix.size() - suffix.size());
    const std::size_t dash = middle.find('-');
    return dash != std::string_view::npos && alldigits(middle.substr(0, dash)) && alldigits(middle.substr(dash + 1));
}

// The names in the directory at fd, read through a descriptor of their own.
std::vector<std::string> entries(int fd)
{
    std::vector<std::string> names;
    const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return names;
    DIR* d = ::fdopendir(own);
    if (d == nullptr) {
        ::close(own);
        return names;
    }
    while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    return names;
}

// The mark at fd holds its text and nothing more.
bool markreadswhole(int fd)
{
    std::array<std::uint8_t, runmarktext.size() + 1> text;
    std::size_t got = 0;
    (void)readfull(fd, text, got, 0);
    return std::string_view(reinterpret_cast<const char*>(text.data()), got) == runmarktext;
}

// Where `name` in the user's directory is the directory of a dead run of
// this user's, removes its run files, its mark and, when nothing else is
// left in it, the directory. Nothing is followed through a symbolic link.
void removeifdead(int parentfd, const char* name)
{
    const Descriptor dir(::openat(parentfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!dir.open() || ::fstat(dir.get(), &st) != 0 || st.st_uid != ::geteuid()) return;
    const Descriptor mark(::openat(dir.get(), runmarkname, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat ms {};
    if (!mark.open() || ::fstat(mark.get(), &ms) != 0 || !S_ISREG(ms.st_mode)) return;
    if (lockexclusive(mark.get()) != 0 || !markreadswhole(mark.get())) return;
    for (const std::string& n : entries(dir.get())) {
        struct stat fs {};
        if (runfilename(n) && ::fstatat(dir.get(), n.c_str(), &fs, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(fs.st_mode))
            ::unlinkat(dir.get(), n.c_str(), 0);
    }
    ::unlinkat(dir.get(), runmarkname, 0);
    // The directory looked into, not one put in its place meanwhile.
    struct stat now {};
    if (::fstatat(parentfd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
        ::unlinkat(parentfd, name, AT_REMOVEDIR);
}

// What runs that were killed left in the user's directory. A failure here
// costs only the room the dead run's files hold, so the run goes on.
void removedeadruns(int parentfd)
{
    for (const std::string& n : entries(parentfd))
        if (rundirname(n)) removeifdead(parentfd, n.c_str());
}

}  // namespace

void removerunfiles()
{
    const int end = listedend.load();
    for (int k = 0; k < end; ++k) {
        const int dirfd = listed[k].dirfd.exchange(-1);
        if (dirfd >= 0) ::unlinkat(dirfd, listed[k].name, 0);
    }
    for (ListedDir& d : listeddirs) removerundir(d, d.fd.load());
}

std::unique_ptr<RunDirectory> RunDirectory::open(const std::string& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = systemproblem("open", path, errno);
        return nullptr;
    }
    std::unique_ptr<RunDirectory> d(new RunDirectory);
    d->parentfd_ = fd;
    if (::faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        error = systemproblem("make files in it", path, errno);
        return nullptr;
    }
    removedeadruns(fd);
    if (const int e = d->makerun(path); e != 0) {
        error = systemproblem("make files in it", path, e);
        return nullptr;
    }
    return d;
}

int RunDirectory::makerun(const std::string& parent)
{
    std::string made = parent + (parent.back() == '/' ? "" : "/") + rundirtemplate;
    if (::mkdtemp(made.data()) == nullptr) return errno;
    const std::string name = made.substr(made.size() - (sizeof rundirtemplate - 1));
    fd_ = ::openat(parentfd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int opened = fd_ >= 0 ? 0 : errno;
    if (opened == 0) slot_ = listrundir(fd_, parentfd_, name);
    if (slot_ < 0) {
        // Not listed: removed here, as nothing else will.
        ::unlinkat(parentfd_, name.c_str(), AT_REMOVEDIR);
        return opened != 0 ? opened : EMFILE;
    }
    path_ = made;
    // From here on the directory goes with the run on every way out.
    lockfd_ = ::openat(fd_, runmarkname, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockfd_ < 0) return errno;
    if (int e = lockexclusive(lockfd_, true); e != 0) return e;
    return writefull(lockfd_, bytesof(runmarktext), 0);
}

RunDirectory::~RunDirectory()
{
    if (slot_ >= 0) removerundir(listeddirs[slot_], fd_);
    for (int fd : {lockfd_, fd_, parentfd_})
        if (fd >= 0) ::close(fd);
}

std::string RunDirectory::failure() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return failure_;
}

void RunDirectory::fail(const std::string& what, const std::string& name, int error)
{
    std::lock_guard<std::mutex> hold(mutex_);
    if (!failure_.empty()) return;
    std::string where = path_;
    if (!name.empty()) where += (where.empty() || where.back() != '/' ? "/" : "") + name;
    failure_ = systemproblem(what, where, error);
    broken_.store(true);
}

std::unique_ptr<RunFile> RunDirectory::create(std::size_t buffer)
{
    if (failed()) return nullptr;
    for (int tries = 0; tries < 1000; ++tries) {
        const std::string name = "tessolve-" + std::to_string(::getpid()) + "-" + std::to_string(++counter_) + ".run";
        const int slot = listfile(fd_, name);
        if (slot < 0) {
            fail("make a file in it", "", EMFILE);
            return nullptr;
        }
        const int fd = ::openat(fd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) return std::unique_ptr<RunFile>(new RunFile(*this, fd, name, slot, buffer));
        const int error = errno;
        // Not ours: the name stays listed by no one.
        listed[slot].dirfd.store(-1);
        if (error != EEXIST) {
            fail("make a file in it", "", error);
            return nullptr;
        }
    }
    fail("make a file in it", "", EEXIST);
    return nullptr;
}

RunFile::RunFile(RunDirectory& dir, int fd, std::string name, int slot, std::size_t buffer)
    : dir_(dir), fd_(fd), name_(std::move(name)), slot_(slot)
{
    buffer_.reserve(std::max<std::size_t>(buffer, 4096));
}

// Bytes still in the buffer are dropped, not flushed, because the file itself goes away here.
RunFile::~RunFile()
{
    dir_.bytes_ -= size();
    ::close(fd_);
    unlist(slot_);
}

bool RunFile::writeout(const std::uint8_t* bytes, std::size_t n)
{
    if (dir_.failed()) return false;
    if (int e = writefull(fd_, {bytes, n}, static_cast<off_t>(written_)); e != 0) {
        dir_.fail("write", name_, e);
        return false;
    }
    written_ += n;
    return true;
}

bool RunFile::append(const std::uint8_t* bytes, std::size_t n)
{
    if (dir_.failed()) return false;
    dir_.bytes_ += n;
    // The capacity is the fixed limit, as no insert goes past it. With 4096 of room and 4000 held,
    // appending 200 first writes out the 4000, then buffers the 200.
    const std::size_t room = buffer_.capacity();
    if (buffer_.size() + n <= room) {
        buffer_.insert(buffer_.end(), bytes, bytes + n);
        return true;
    }
    if (!flush()) return false;
    // A piece as large as the buffer goes straight to the file, in order because the buffer was
    // just flushed.
    if (n >= room) return writeout(bytes, n);
    buffer_.insert(buffer_.end(), bytes, bytes + n);
    return true;
}

bool RunFile::flush()
{
    if (buffer_.empty()) return !dir_.failed();
    const bool ok = writeout(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
}

bool RunFile::readat(std::uint64_t offset, std::uint8_t* out, std::size_t n) const
{
    std::size_t got = 0;
    int e = readfull(fd_, {out, n}, got, static_cast<off_t>(offset));
    // A file that ends before the bytes a run wrote to it has lost them.
    if (e == 0 && got < n) e = EIO;
    if (e != 0) {
        dir_.fail("read", name_, e);
        return false;
    }
    return true;
}

RunReader::RunReader(const RunFile& file, std::uint64_t from, std::uint64_t to, std::size_t buffer)
    : file_(file), next_(from), to_(std::max(from, to)), buffer_(std::max<std::size_t>(buffer, 4096))
{
}

// True does not promise n bytes: fewer are left at the end of the range, or when n exceeds the
// buffer, so the caller must check what is there. False means a read error, and stays so.
bool RunReader::ensure(std::size_t n)
{
    if (failed_) return false;
    if (end_ - start_ >= n || next_ == to_) return true;
    // What is left moves to the front, and the rest of the buffer is filled.
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
    // With 4096 of buffer and 6 bytes kept, at most 4090 are read, or fewer where the range ends
    // sooner.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - end_, to_ - next_));
    if (!file_.readat(next_, buffer_.data() + end_, want)) {
        failed_ = true;
        return false;
    }
    end_ += want;
    next_ += want;
    return true;
}

}  // namespace tess
