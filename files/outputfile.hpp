// Writing a finished output (a picture, a graph description) to a file
// named by the user, so that the name never stands for a half-written file.
#ifndef TESS_FILES_OUTPUTFILE_HPP
#define TESS_FILES_OUTPUTFILE_HPP

#include <string>
#include <string_view>

namespace tess {

// Puts `bytes` in the file at path: written whole to a temporary file
// beside it, flushed to disk and renamed over it, so that a failure at any
// step leaves the file as it was (or absent) and no temporary file behind.
// A new file gets mode 0666 less the umask, a replaced one keeps its mode;
// a file the user may not write is not replaced, and a symbolic link is
// followed to the file it names. A path that names no regular file (a
// device, a pipe) is written straight through. Returns 0, or the errno of
// the step that failed.
int writeoutput(const std::string& path, std::string_view bytes);

// True when both paths name one existing file, whatever links lead there.
bool samefile(const std::string& a, const std::string& b);

}  // namespace tess

#endif
