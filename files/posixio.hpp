// The small POSIX layer under the rest of files/: a file descriptor that
// closes itself, and reads, writes and locks that are taken up again when
// a signal interrupts them or a write takes only part. Every other file of
// files/ reads and writes through here, so each chore is written once.
#ifndef TESS_FILES_POSIXIO_HPP
#define TESS_FILES_POSIXIO_HPP

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

// An open file descriptor, closed when it goes; -1 holds none.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int release();
    // Closes it now: 0, or the errno of close (a write that the file system
    // reports only then).
    int reset();

private:
    int fd_ = -1;
};

// A read or write from the file's own offset, or at a given one (pread,
// pwrite): the offset of the first byte.
constexpr off_t atcurrent = -1;

// Reads into out until it is full or the file ends; `got` is the number of
// bytes read either way. 0, or the errno of a read that failed.
int readfull(int fd, std::span<std::uint8_t> out, std::size_t& got, off_t offset = atcurrent);

// Writes all of bytes. 0, or the errno of the write that failed; a write
// that takes nothing has run out of room (ENOSPC).
int writefull(int fd, std::span<const std::uint8_t> bytes, off_t offset = atcurrent);

// Appends the whole of a file, from its offset to its end, to bytes. 0 or
// the errno.
int readrest(int fd, std::string& bytes);

// The exclusive advisory lock of the open file (flock), waiting for it or
// not. 0, or the errno (EWOULDBLOCK: another holds it).
int lockexclusive(int fd, bool wait = false);

// A path's directory ("." for a bare name) and its file name.
std::string directoryof(const std::string& path);
std::string filenameof(const std::string& path);

// The name in the directory; a bare name for "." or no directory.
std::string joinpath(const std::string& directory, std::string_view name);

// The letters and digits that mkstemp and mkdtemp put in place of XXXXXX.
inline bool templetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The names a symbolic link leads through, one hop at a time, to where it
// ends, whether or not a file is there yet; a relative link counts from the
// link's own directory. Empty when path is no link.
std::vector<std::string> linkhops(std::string path);

// The mode a new file gets: 0666 less the umask.
mode_t newfilemode();

// The span of a string's bytes.
inline std::span<const std::uint8_t> bytesof(std::string_view s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace tess

#endif
