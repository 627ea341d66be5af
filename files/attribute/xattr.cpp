// Extended attributes through the system's calls. User attributes are only
// taken by regular files and directories: Linux answers ENODATA for reading
// one of another file and EPERM for setting it, and ENOTSUP where the file
// system has none.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <array>
#include <cerrno>

#include "files/attribute.hpp"

namespace tess {

namespace {

bool unsupported(int e) { return e == ENOTSUP || e == EOPNOTSUPP || e == ENOSYS; }

// EPERM from a file that takes no user attributes is no failure.
bool specialfile(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

}  // namespace

Attribute getattribute(int fd, const char* name, std::string& value, std::size_t most)
{
    // Values kept here are short: a checksum, a temporary file's name, the
    // path of the answer file a rescue was kept for.
    std::array<char, 4096> buffer;
    if (most > buffer.size()) most = buffer.size();
    ssize_t n = ::fgetxattr(fd, name, buffer.data(), most);
    if (n >= 0) {
        value.assign(buffer.data(), static_cast<std::size_t>(n));
        return Attribute::done;
    }
    if (errno == ENODATA) return Attribute::absent;
    if (unsupported(errno)) return Attribute::unsupported;
    return Attribute::failed;
}

Attribute setattribute(int fd, const char* name, const std::string& value)
{
    if (::fsetxattr(fd, name, value.data(), value.size(), 0) == 0) return Attribute::done;
    if (unsupported(errno) || (errno == EPERM && specialfile(fd))) return Attribute::unsupported;
    return Attribute::failed;
}

Attribute removeattribute(int fd, const char* name)
{
    if (::fremovexattr(fd, name) == 0) return Attribute::done;
    if (errno == ENODATA) return Attribute::absent;
    if (unsupported(errno) || (errno == EPERM && specialfile(fd))) return Attribute::unsupported;
    return Attribute::failed;
}

}  // namespace tess
