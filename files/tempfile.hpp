// A file that is written whole before it has its name: the atomic replace
// of a file, and a new file that never stands half written. The file is
// made unnamed in the directory it will live in where the file system can
// (O_TMPFILE), so that a program killed while writing leaves nothing behind;
// elsewhere under a temporary name that carries a mark of its own, so that a
// later save can tell a temporary file that a killed save left from a file
// of the user's that merely looks like one.
#ifndef TESS_FILES_TEMPFILE_HPP
#define TESS_FILES_TEMPFILE_HPP

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

namespace tess {

class TempFile {
public:
    TempFile() = default;
    ~TempFile();  // a file that was not put in place goes
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // How the file will get its name: in place of a file (replace), or as a
    // new name (linkas).
    enum class Placing { replace, link };

    // Makes the file beside `target` (in target's directory), with the
    // given mode. 0, or the errno of the step that failed.
    int open(const std::string& target, mode_t mode, Placing placing);

    // The descriptor, for what is set on the file before it is placed.
    int fd() const { return fd_; }

    // Writes all of bytes (taking up short writes), then flushes the file to
    // the disk. 0, or the errno.
    int write(std::span<const std::uint8_t> bytes);
    int flush();

    // Puts the file in place of `target`, atomically: target is the old
    // file or the new one, never anything between. 0, or the errno.
    int replace(const std::string& target);

    // Gives the file the name `path`, never over a file that is there
    // (EEXIST then, and the file stays unplaced for another try).
    int linkas(const std::string& path);

private:
    void discard();

    int fd_ = -1;
    std::string directory_;
    std::string name_;  // the temporary name; empty while the file has none
    bool placed_ = false;
};

// Puts bytes in a new file at path (mode 0666 less the umask), never over
// one that is there: written whole and flushed before it has the name, so
// that it is never seen half written. 0, or the errno of the step that
// failed (EEXIST: the name is taken).
int writenewfile(const std::string& path, std::span<const std::uint8_t> bytes);

// The temporary name's form: the target's file name, this infix and six
// letters or digits.
constexpr const char* tempinfix = ".saving-";

// Removes the temporary files that saves of `target` left when they were
// killed before they put them in place: files beside it with the temporary
// name's form, owned by this user, that carry the mark of a temporary file
// under that very name, and that no running save holds. Nothing else is
// touched, whatever its name.
void removestaletemps(const std::string& target);

// Flushes a directory's entries, after a file was placed in it.
void syncdirectory(const std::string& file);

}  // namespace tess

#endif
