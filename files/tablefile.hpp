// The level's table on disk, NAME.TAB beside the level's answer file: put
// in place whole, through a temporary file renamed over the old one, as an
// answer file is saved, so that a table is never seen half written; and
// mapped for reading, so that a lookup reads only the pages it needs.
#ifndef TESS_FILES_TABLEFILE_HPP
#define TESS_FILES_TABLEFILE_HPP

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

// The table's file: the level's path without its extension, then ".TAB".
std::string tablename(std::string_view stem);

// Writes the header and then the records as the file at path: through a
// temporary file beside it (a symbolic link followed to the file it
// names), flushed and renamed over it; a failure at any step leaves the
// old file as it was, or none, and no temporary file. A new file gets mode
// 0666 less the umask, a replaced one keeps its mode. 0, or the errno of
// the step that failed.
int savetable(const std::string& path, std::span<const std::uint8_t> header, std::span<const std::uint8_t> records);

// A file's bytes for reading: mapped where the system can, else read whole.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Opens the file at path for reading. 0, or the errno (ENOENT: there
    // is none; EISDIR: it is a directory, or no regular file). With `map`
    // false the bytes are read whole instead: a long run that must not end
    // should another program cut the file while it is mapped (a read of a
    // mapped page past the file's new end stops the program with SIGBUS).
    int open(const std::string& path, bool map = true);

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

private:
    void close();

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
    std::vector<std::uint8_t> read_;
};

}  // namespace tess

#endif
