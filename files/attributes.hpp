// Extended attributes of a file, the one place that speaks to them: what
// the project keeps beside a file's bytes without changing its format (a
// temporary file's mark, a rescue file's origin, a checksum). Where the file
// system or the platform keeps none, setting one fails with ENOTSUP and
// reading finds none.
#ifndef TESS_FILES_ATTRIBUTES_HPP
#define TESS_FILES_ATTRIBUTES_HPP

#include <optional>
#include <string>
#include <string_view>

namespace tess {

// 0, or the errno.
int setattribute(int fd, const char* name, std::string_view value);
int removeattribute(int fd, const char* name);

// The attribute's value, or nothing when the file has none (or the file
// system keeps none). The path's links are followed.
std::optional<std::string> attributeof(int fd, const char* name);
std::optional<std::string> attributeof(const std::string& path, const char* name);

}  // namespace tess

#endif
