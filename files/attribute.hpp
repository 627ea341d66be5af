// Extended attributes of an open file, for what is kept beside a file's
// bytes without changing its format (the answer file's checksum, a
// temporary file's mark, a rescue file's origin): the one place that knows
// whether the system has them. Where it has none
// (the web edition's file system), every file reads as carrying none.
#ifndef TESS_FILES_ATTRIBUTE_HPP
#define TESS_FILES_ATTRIBUTE_HPP

#include <string>

namespace tess {

enum class Attribute {
    done,         // read, set or removed
    absent,       // the file carries no attribute of that name
    unsupported,  // the file system, or this kind of file, takes no such attributes
    failed,       // any other failure; errno says why
};

// Reads the attribute `name` of fd into value, of at most `most` bytes (and
// 4096 at the most): a longer one fails.
Attribute getattribute(int fd, const char* name, std::string& value, std::size_t most);
Attribute setattribute(int fd, const char* name, const std::string& value);
Attribute removeattribute(int fd, const char* name);

}  // namespace tess

#endif
