// The table file. It is written as the programs write their other whole
// files (outputfile.cpp), in two parts, so that its records need not be
// copied behind the header first.
#include "files/tablefile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

#include <cerrno>

#include "files/posixio.hpp"
#include "files/tempfile.hpp"

namespace tess {

std::string tablename(std::string_view stem) { return std::string(stem) + ".TAB"; }

int savetable(const std::string& path, std::span<const std::uint8_t> header, std::span<const std::uint8_t> records)
{
    const std::vector<std::string> hops = linkhops(path);
    const std::string target = hops.empty() ? path : hops.back();
    struct stat st;
    mode_t mode = 0;
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        if (::access(target.c_str(), W_OK) != 0) return errno;
        mode = st.st_mode & 07777;
    } else if (errno == ENOENT) {
        mode = newfilemode();
    } else {
        return errno;
    }
    removestaletemps(target);
    TempFile temp;
    int e = temp.open(target, mode, TempFile::Placing::replace);
    if (e == 0) e = temp.write(header);
    if (e == 0) e = temp.write(records);
    if (e == 0) e = temp.flush();
    if (e == 0) e = temp.replace(target);
    return e;
}

MappedFile::~MappedFile() { close(); }

void MappedFile::close()
{
#if !defined(__EMSCRIPTEN__)
    if (mapped_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
#endif
    mapped_ = false;
    data_ = nullptr;
    size_ = 0;
    read_.clear();
}

int MappedFile::open(const std::string& path, [[maybe_unused]] bool map)
{
    close();
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.open()) return errno;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EISDIR;
    size_ = static_cast<std::size_t>(st.st_size);
    if (size_ == 0) return 0;
#if !defined(__EMSCRIPTEN__)
    void* p = map ? ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd.get(), 0) : MAP_FAILED;
    if (p != MAP_FAILED) {
        data_ = static_cast<const std::uint8_t*>(p);
        mapped_ = true;
        return 0;
    }
#endif
    read_.resize(size_);
    std::size_t got = 0;
    if (int e = readfull(fd.get(), read_, got, 0); e != 0) {
        close();
        return e;
    }
    // A file that shrank meanwhile is taken as it now is.
    read_.resize(got);
    data_ = read_.data();
    size_ = got;
    return 0;
}

}  // namespace tess
