// The level file. It is opened without blocking, so that a pipe under the
// level's name is not found instead of hanging the start.
#include "files/levelfile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>

#include "rules/level.hpp"

namespace tess {

bool readlevelfile(Board& b, const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    std::array<unsigned char, levelsize> text;
    ssize_t n = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (n < 0) return false;
    setleveltext(b, {text.data(), static_cast<std::size_t>(n)});
    return true;
}

}  // namespace tess
