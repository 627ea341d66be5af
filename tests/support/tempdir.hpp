// A fresh directory for one test under the system's temporary directory,
// removed with everything in it when the test ends, and the whole-file
// helpers the tests read and write with.
#ifndef TESS_TESTS_SUPPORT_TEMPDIR_HPP
#define TESS_TESTS_SUPPORT_TEMPDIR_HPP

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tess::testing {

class TempDir {
public:
    TempDir();
    // Read-only files and directories that a test left behind go too.
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // A name in the directory as a path the programs take.
    std::string at(const std::string& name) const { return (path_ / name).string(); }

    void write(const std::string& name, std::string_view bytes) const;
    // The whole file, or "" when there is none.
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

private:
    std::filesystem::path path_;
};

// The user's data directory of this test process: a fresh directory of its
// own, made once and put in XDG_DATA_HOME, so that the programs the tests
// start never copy a level into the real one, nor find a level there; it is
// removed when the process ends. A test that needs one of its own sets
// XDG_DATA_HOME in its run's environment.
const std::string& isolateduserdata();

std::vector<unsigned char> readfile(const std::string& path);
void writefile(const std::string& path, const std::vector<unsigned char>& bytes);

// The names in a directory, sorted.
std::vector<std::string> listdir(const std::filesystem::path& path);

}  // namespace tess::testing

#endif
