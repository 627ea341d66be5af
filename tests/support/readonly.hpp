// Files and directories that may not be written, for the tests of saves
// that fail. Permission bits do not stop root, so for root the immutable
// attribute stands in for them.
#ifndef TESS_TESTS_SUPPORT_READONLY_HPP
#define TESS_TESTS_SUPPORT_READONLY_HPP

#include <fcntl.h>
#if __has_include(<linux/fs.h>)
#include <linux/fs.h>
#endif
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>

namespace tess::testing {

// Sets or clears the immutable attribute; false where the file system or
// the process's capabilities do not allow it.
inline bool setimmutable(const std::string& path, bool on)
{
#ifndef FS_IOC_SETFLAGS
    // A system without the attribute (the web tree under node).
    (void)path;
    (void)on;
    return false;
#else
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
#endif
}

// Clears the attribute again before the directory is removed.
struct Immutable {
    std::string path;
    bool set = false;
    explicit Immutable(std::string p) : path(std::move(p)), set(setimmutable(path, true)) {}
    ~Immutable()
    {
        if (set) setimmutable(path, false);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
};

// Makes path unwritable for this process: its write permissions taken away,
// and for root the immutable attribute. Gives the permissions back at the
// end. ok is false where that cannot be done here.
class Unwritable {
public:
    explicit Unwritable(std::string p) : path(std::move(p))
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return;
        mode = st.st_mode & 07777;
        ::chmod(path.c_str(), mode & ~0222u);
        if (::geteuid() == 0) guard = std::make_unique<Immutable>(path);
        ok = ::geteuid() != 0 || guard->set;
    }
    ~Unwritable()
    {
        guard.reset();
        ::chmod(path.c_str(), mode);
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    bool ok = false;

private:
    std::string path;
    mode_t mode = 0;
    std::unique_ptr<Immutable> guard;
};

}  // namespace tess::testing

#endif
