// The run files. Every file made is listed in a fixed table of the
// directory's descriptor and the file's name, which removerunfiles() walks
// with nothing but unlinkat, so that a signal handler may call it.
#include "files/runfile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tess {

namespace {

// Append-only temporary files that vanish with their object, or at exit. RunDirectory holds a
// checked directory descriptor and create() makes files relative to it; RunFile collects appended
// bytes in a buffer and writes them out in order, and RunReader walks a byte range through a
// buffer of its own. The first error sticks to the directory, after which create() and appends on
// its files fail too. A RunDirectory must outlive its files, which refer back to it and are
// unlinked through its descriptor.
constexpr int maxrunfiles = 4096;
// Room for the longest name create() builds: "tessolve-", a pid of ten digits, "-", a counter of
// twenty, ".run" and the NUL make 45 bytes.
constexpr std::size_t maxnamebytes = 48;

struct Listed {
    std::atomic<int> dirfd{-1};  // -1: free
    char name[maxnamebytes] = {};
};

Listed listed[maxrunfiles];
std::atomic<int> listedend{0};  // no slot from here on was ever taken
// Serialises the taking of slots only; removerunfiles() must not wait for it, since a signal may
// arrive while it is held.
std::mutex listing;

// A slot for the name, or -1 where every slot is taken.
int listfile(int dirfd, const std::string& name)
{
    std::lock_guard<std::mutex> hold(listing);
    static const bool atexitonce = [] { return std::atexit(removerunfiles) == 0; }();
    (void)atexitonce;
    for (int k = 0; k < maxrunfiles; ++k) {
        if (listed[k].dirfd.load() != -1) continue;
        // The name goes in before dirfd is stored, so whoever sees a descriptor in the slot also
        // finds the complete name.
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

}  // namespace

void removerunfiles()
{
    const int end = listedend.load();
    for (int k = 0; k < end; ++k) {
        const int dirfd = listed[k].dirfd.exchange(-1);
        if (dirfd >= 0) ::unlinkat(dirfd, listed[k].name, 0);
    }
}

std::unique_ptr<RunDirectory> RunDirectory::open(const std::string& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot use " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (::faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        // The message is built before the close, which may change errno.
        error = "cannot make files in " + path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<RunDirectory>(new RunDirectory(path, fd));
}

RunDirectory::~RunDirectory()
{
    if (fd_ >= 0) ::close(fd_);
}

std::string RunDirectory::failure() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return failure_;
}

void RunDirectory::fail(const std::string& what, const std::string& name, int error)
{
    std::lock_guard<std::mutex> hold(mutex_);
    // Later errors are often consequences of the first, so only the first is kept.
    if (!failure_.empty()) return;
    std::string where = path_;
    if (!name.empty()) where += (where.empty() || where.back() != '/' ? "/" : "") + name;
    failure_ = what + " " + where + ": " + std::strerror(error);
    broken_.store(true);
}

std::unique_ptr<RunFile> RunDirectory::create(std::size_t buffer)
{
    if (failed()) return nullptr;
    for (int tries = 0; tries < 1000; ++tries) {
        const std::string name = "tessolve-" + std::to_string(::getpid()) + "-" + std::to_string(++counter_) + ".run";
        // Listed before it is created, so that a signal arriving between the two steps cannot
        // leave an unlisted file behind.
        const int slot = listfile(fd_, name);
        if (slot < 0) {
            fail("cannot make a file in", "", EMFILE);
            return nullptr;
        }
        const int fd = ::openat(fd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) return std::unique_ptr<RunFile>(new RunFile(*this, fd, name, slot, buffer));
        const int error = errno;
        // Not ours: the name stays listed by no one.
        listed[slot].dirfd.store(-1);
        // Only a name already in use is worth another try with the next counter value; other
        // errors would repeat.
        if (error != EEXIST) {
            fail("cannot make a file in", "", error);
            return nullptr;
        }
    }
    fail("cannot make a file in", "", EEXIST);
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
    while (n > 0) {
        const ssize_t r = ::pwrite(fd_, bytes, n, static_cast<off_t>(written_));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            // A write that takes nothing has run out of room.
            dir_.fail("cannot write", name_, r < 0 ? errno : ENOSPC);
            return false;
        }
        bytes += r;
        n -= static_cast<std::size_t>(r);
        written_ += static_cast<std::uint64_t>(r);
    }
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

// Sees only what has been written out: call flush() first, or a range reaching into buffered bytes
// ends in EIO and fails the whole directory.
bool RunFile::readat(std::uint64_t offset, std::uint8_t* out, std::size_t n) const
{
    while (n > 0) {
        const ssize_t r = ::pread(fd_, out, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            dir_.fail("cannot read", name_, r < 0 ? errno : EIO);
            return false;
        }
        out += r;
        n -= static_cast<std::size_t>(r);
        offset += static_cast<std::uint64_t>(r);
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
