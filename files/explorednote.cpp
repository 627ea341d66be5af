// The note is "EXPLORED CHECKSUM": the count, then the checksum of the
// file's bytes when it was written.
#include "files/explorednote.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>

#include "files/attribute.hpp"
#include "files/checksum.hpp"
#include "files/posixio.hpp"

namespace tess {

namespace {

// The checksum of the whole file open at fd, or empty where it cannot be read.
std::string checksumof(int fd)
{
    std::string bytes;
    if (readrest(fd, bytes) != 0) return {};
    return checksumtext(bytesof(bytes));
}

}  // namespace

bool noteexplored(const std::string& path, std::int64_t explored)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return false;
    const std::string sum = checksumof(fd.get());
    if (sum.empty()) return false;
    return setattribute(fd.get(), exploredattribute, std::to_string(explored) + " " + sum) == Attribute::done;
}

std::int64_t explorednote(const std::string& path)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return 0;
    std::string note;
    if (getattribute(fd.get(), exploredattribute, note, 64) != Attribute::done) return 0;
    const std::size_t space = note.find(' ');
    if (space == std::string::npos || note.substr(space + 1) != checksumof(fd.get())) return 0;
    std::int64_t explored = 0;
    const auto [end, failure] = std::from_chars(note.data(), note.data() + space, explored);
    if (failure != std::errc{} || end != note.data() + space || explored < 1) return 0;
    return explored;
}

}  // namespace tess
