// A small file system for the tests of writes that find the disk full: a
// tmpfs of a few pages mounted over a directory of the test, in a mount
// namespace of the test process's own, so that the programs it starts see
// it and the rest of the machine does not. Only root may mount one.
#ifndef TESS_TESTS_SUPPORT_SMALLFS_HPP
#define TESS_TESTS_SUPPORT_SMALLFS_HPP

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <utility>

namespace tess::testing {

// The size of the pages that a tmpfs counts its room in.
inline std::size_t pagesize()
{
    long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

// The test process leaves the machine's mounts once, and what it mounts
// from then on stays its own (and its children's).
inline bool ownmounts()
{
    static const bool own = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return own;
}

// A tmpfs of `pages` pages over the directory path, open to every user;
// unmounted at the end. ok is false where none can be mounted here.
class SmallFileSystem {
public:
    SmallFileSystem(std::string p, std::size_t pages) : path(std::move(p))
    {
        const std::string options = "size=" + std::to_string(pages * pagesize()) + ",mode=0777";
        ok = ownmounts() && ::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallFileSystem()
    {
        if (ok) ::umount2(path.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool ok = false;

private:
    std::string path;
};

}  // namespace tess::testing

#endif
