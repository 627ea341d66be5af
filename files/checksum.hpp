// The answer file's checksum, kept beside the file in an extended attribute
// rather than in it, so that the file's bytes stay exactly the image of the
// position store. The checks of the image catch what the rules cannot
// allow; the checksum catches the rest, a byte changed into one that the
// rules would take as well. A file without the attribute (written before it
// was kept, copied by a tool that drops attributes, or on a file system
// without user attributes) is read as it always was.
#ifndef TESS_FILES_CHECKSUM_HPP
#define TESS_FILES_CHECKSUM_HPP

#include <cstdint>
#include <span>
#include <string>

namespace tess {

// The attribute's name and, as its value, the 64-bit FNV-1a hash of the
// file's bytes: "fnv1a64:" and 16 lower-case hex digits.
inline constexpr char checksumattribute[] = "user.tessik.checksum";
std::string checksumtext(std::span<const std::uint8_t> bytes);

// Sets the attribute of the open file fd to the checksum of image, the
// file's whole content. True when the file carries it; false where the file
// system takes no user attributes or would not take this one, and the file
// then carries none, so that it is read without the check.
bool stampchecksum(int fd, std::span<const std::uint8_t> image);

// Takes the attribute off the open file fd, before the file is written
// anew in place. True when the file carries none afterwards; false when one
// may be left, which the file's new content would not match.
bool clearchecksum(int fd);

// True unless the open file fd carries a checksum that is not that of
// image, its content as read: the attribute holds another value, or cannot
// be read. A file without the attribute passes.
bool checksumholds(int fd, std::span<const std::uint8_t> image);

}  // namespace tess

#endif
