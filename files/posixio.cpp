// The POSIX layer: each loop of taking up an interrupted or short call,
// once.
#include "files/posixio.hpp"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>

namespace tess {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

int Descriptor::release()
{
    int fd = fd_;
    fd_ = -1;
    return fd;
}

int Descriptor::reset()
{
    if (fd_ < 0) return 0;
    int e = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    return e;
}

int readfull(int fd, std::span<std::uint8_t> out, std::size_t& got, off_t offset)
{
    got = 0;
    while (got < out.size()) {
        ssize_t r = offset == atcurrent
                        ? ::read(fd, out.data() + got, out.size() - got)
                        : ::pread(fd, out.data() + got, out.size() - got, offset + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return 0;
}

int writefull(int fd, std::span<const std::uint8_t> bytes, off_t offset)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t r = offset == atcurrent
                        ? ::write(fd, bytes.data() + done, bytes.size() - done)
                        : ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        if (r == 0) return ENOSPC;
        done += static_cast<std::size_t>(r);
    }
    return 0;
}

int readrest(int fd, std::string& bytes)
{
    std::array<std::uint8_t, 65536> chunk;
    for (;;) {
        std::size_t got = 0;
        if (int e = readfull(fd, chunk, got); e != 0) return e;
        bytes.append(reinterpret_cast<const char*>(chunk.data()), got);
        if (got < chunk.size()) return 0;
    }
}

int lockexclusive(int fd, bool wait)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

std::string directoryof(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, std::max<std::size_t>(slash, 1));
}

std::string filenameof(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joinpath(const std::string& directory, std::string_view name)
{
    if (directory.empty() || directory == ".") return std::string(name);
    return directory + (directory.back() == '/' ? "" : "/") + std::string(name);
}

std::vector<std::string> linkhops(std::string path)
{
    std::vector<std::string> hops;
    for (int links = 0; links < 40; ++links) {
        std::array<char, PATH_MAX> buffer;
        ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) break;
        std::string target(buffer.data(), static_cast<std::size_t>(n));
        std::size_t slash = path.rfind('/');
        path = target[0] == '/' || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
        hops.push_back(path);
    }
    return hops;
}

mode_t newfilemode()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace tess
