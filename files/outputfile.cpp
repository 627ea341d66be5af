// The output file. The temporary file lies in the target's own directory,
// because a rename only replaces a file atomically within one file system.
#include "files/outputfile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/posixio.hpp"
#include "files/tempfile.hpp"

namespace tess {

namespace {

// The path with symbolic links followed, also to a file that is not there
// yet.
std::string followlinks(const std::string& path)
{
    std::vector<std::string> hops = linkhops(path);
    return hops.empty() ? path : hops.back();
}

// Devices and pipes have no contents to keep: they are written in place.
int writestraight(const std::string& path, std::string_view bytes)
{
    // Not blocking while opening: a pipe nobody reads fails at once.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    int flags = ::fcntl(fd, F_GETFL);
    int e = flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? errno : writefull(fd, bytesof(bytes));
    if (::close(fd) != 0 && e == 0) e = errno;
    return e;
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
    TempFile temp;
    int e = temp.open(target, mode, TempFile::Placing::replace);
    if (e == 0) e = temp.write(bytesof(bytes));
    if (e == 0) e = temp.flush();
    if (e == 0) e = temp.replace(target);
    return e;
}

bool samefile(const std::string& a, const std::string& b)
{
    struct stat sa;
    struct stat sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace tess
