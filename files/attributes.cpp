// Extended attributes through the Linux calls; the web build's file system
// has none.
#include "files/attributes.hpp"

#include <cerrno>

#ifndef __EMSCRIPTEN__
#include <sys/xattr.h>

#include <array>
#endif

namespace tess {

#ifndef __EMSCRIPTEN__

namespace {

// Values kept here are short: a name, a path, a checksum.
constexpr std::size_t longestvalue = 4096;

std::optional<std::string> valueof(ssize_t n, const std::array<char, longestvalue>& value)
{
    if (n < 0) return std::nullopt;
    return std::string(value.data(), static_cast<std::size_t>(n));
}

}  // namespace

int setattribute(int fd, const char* name, std::string_view value)
{
    return ::fsetxattr(fd, name, value.data(), value.size(), 0) == 0 ? 0 : errno;
}

int removeattribute(int fd, const char* name) { return ::fremovexattr(fd, name) == 0 ? 0 : errno; }

std::optional<std::string> attributeof(int fd, const char* name)
{
    std::array<char, longestvalue> value;
    return valueof(::fgetxattr(fd, name, value.data(), value.size()), value);
}

std::optional<std::string> attributeof(const std::string& path, const char* name)
{
    std::array<char, longestvalue> value;
    return valueof(::getxattr(path.c_str(), name, value.data(), value.size()), value);
}

#else

int setattribute(int, const char*, std::string_view) { return ENOTSUP; }
int removeattribute(int, const char*) { return ENOTSUP; }
std::optional<std::string> attributeof(int, const char*) { return std::nullopt; }
std::optional<std::string> attributeof(const std::string&, const char*) { return std::nullopt; }

#endif

}  // namespace tess
