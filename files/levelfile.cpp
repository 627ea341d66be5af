// The level file. It is opened without blocking, so that a pipe under the
// level's name is not found instead of hanging the start.
#include "files/levelfile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "rules/level.hpp"

namespace tess {

namespace {

bool readlevel(Board& b, const std::string& path, int access)
{
    int fd = ::open(path.c_str(), access | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    std::array<unsigned char, levelsize> text;
    ssize_t n = ::read(fd, text.data(), text.size());
    int readerror = errno;
    ::close(fd);
    errno = readerror;
    if (n < 0) return false;
    setleveltext(b, {text.data(), static_cast<std::size_t>(n)});
    return true;
}

}  // namespace

bool readlevelfile(Board& b, const std::string& path) { return readlevel(b, path, O_RDWR); }

bool readleveltext(Board& b, const std::string& path) { return readlevel(b, path, O_RDONLY); }

}  // namespace tess
