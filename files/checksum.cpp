// The checksum and its attribute. FNV-1a over the whole file: a 5 MB file
// takes a few milliseconds, and any single changed byte changes the hash.
#include "files/checksum.hpp"

#include <cstdio>

#include "files/attribute.hpp"

namespace tess {

namespace {

std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes)
{
    std::uint64_t h = 0xCBF29CE484222325u;
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001B3u;
    }
    return h;
}

}  // namespace

std::string checksumtext(std::span<const std::uint8_t> bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "fnv1a64:%016llx", static_cast<unsigned long long>(fnv1a64(bytes)));
    return text;
}

bool stampchecksum(int fd, std::span<const std::uint8_t> image)
{
    return setattribute(fd, checksumattribute, checksumtext(image)) == Attribute::done;
}

bool clearchecksum(int fd) { return removeattribute(fd, checksumattribute) != Attribute::failed; }

bool checksumholds(int fd, std::span<const std::uint8_t> image)
{
    std::string value;
    // Room for a value a little longer than ours, so that one is seen as
    // different rather than cut to fit.
    switch (getattribute(fd, checksumattribute, value, 64)) {
        case Attribute::absent:
        case Attribute::unsupported: return true;
        case Attribute::failed: return false;
        case Attribute::done: break;
    }
    return value == checksumtext(image);
}

}  // namespace tess
