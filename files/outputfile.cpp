// The output file. The temporary file lies in the target's own directory,
// because a rename only replaces a file atomically within one file system.
#include "files/outputfile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>

namespace tess {

namespace {

// The path with symbolic links followed one at a time, also to a file that
// is not there yet; a relative link counts from the link's directory.
std::string followlinks(std::string path)
{
    for (int links = 0; links < 40; ++links) {
        std::array<char, PATH_MAX> buffer;
        ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return path;
        std::string target(buffer.data(), static_cast<std::size_t>(n));
        std::size_t slash = path.rfind('/');
        path = target[0] == '/' || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
    }
    return path;
}

int writeall(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t r = ::write(fd, bytes.data(), bytes.size());
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        if (r == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(r));
    }
    return 0;
}

// Devices and pipes have no contents to keep: they are written in place.
int writestraight(const std::string& path, std::string_view bytes)
{
    // Not blocking while opening: a pipe nobody reads fails at once.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    int flags = ::fcntl(fd, F_GETFL);
    int e = flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? errno : writeall(fd, bytes);
    if (::close(fd) != 0 && e == 0) e = errno;
    return e;
}

mode_t newfilemode()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

int writeoutput(const std::string& path, std::string_view bytes)
{
    std::string target = followlinks(path);
    struct stat st;
    mode_t mode = 0;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return EISDIR;
        if (!S_ISREG(st.st_mode)) return writestraight(target, bytes);
        if (::access(target.c_str(), W_OK) != 0) return errno;
        mode = st.st_mode & 07777;
    } else if (errno == ENOENT) {
        mode = newfilemode();
    } else {
        return errno;
    }
    std::string temp = target + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return errno;
    int e = ::fchmod(fd, mode) != 0 ? errno : writeall(fd, bytes);
    if (e == 0 && ::fsync(fd) != 0) e = errno;
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e == 0 && ::rename(temp.c_str(), target.c_str()) != 0) e = errno;
    if (e != 0) ::unlink(temp.c_str());
    return e;
}

bool samefile(const std::string& a, const std::string& b)
{
    struct stat sa;
    struct stat sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace tess
