// The temporary directory and the whole-file helpers of tempdir.hpp.
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tess::testing {

namespace {

namespace fs = std::filesystem;

std::string wholefile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool putfile(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

// Gives the owner every right on dir and the directories below it, so
// that everything in them can be removed; links are not followed.
void makeremovable(const fs::path& dir)
{
    std::error_code e;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, e);
    for (fs::directory_iterator it(dir, e), end; !e && it != end; it.increment(e))
        if (it->is_directory(e) && !it->is_symlink(e)) makeremovable(it->path());
}

}  // namespace

namespace {

// The directory's name, for the removal at exit, when objects with
// destructors may be gone already.
char userdatapath[4096];
pid_t userdataowner = 0;

void removeuserdata()
{
    // A forked child that ends through exit leaves it to its parent.
    if (userdatapath[0] == '\0' || ::getpid() != userdataowner) return;
    makeremovable(userdatapath);
    std::error_code e;
    fs::remove_all(userdatapath, e);
}

}  // namespace

const std::string& isolateduserdata()
{
    static const std::string dir = [] {
        std::string pattern = (fs::temp_directory_path() / "tessdata.XXXXXX").string();
        if (pattern.size() >= sizeof userdatapath || ::mkdtemp(pattern.data()) == nullptr)
            return std::string("/nonexistent/tessik-test-data");
        pattern.copy(userdatapath, pattern.size());
        userdataowner = ::getpid();
        std::atexit(removeuserdata);
        ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
        return pattern;
    }();
    return dir;
}

TempDir::TempDir()
{
    isolateduserdata();
    std::string pattern = (fs::temp_directory_path() / "tesstest.XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr)
        path_ = pattern;
    else
        ADD_FAILURE() << "no temporary directory";
}

TempDir::~TempDir()
{
    if (path_.empty()) return;
    makeremovable(path_);
    std::error_code e;
    fs::remove_all(path_, e);
}

void TempDir::write(const std::string& name, std::string_view bytes) const
{
    if (!putfile(path_ / name, bytes)) ADD_FAILURE() << "cannot write " << name;
}

std::string TempDir::read(const std::string& name) const { return wholefile(path_ / name); }

std::vector<unsigned char> readfile(const std::string& path)
{
    std::string bytes = wholefile(path);
    return {bytes.begin(), bytes.end()};
}

void writefile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    putfile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

std::vector<std::string> listdir(const fs::path& path)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tess::testing
