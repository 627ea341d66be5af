// Finding a level by its name, listing the levels that names find, and the
// copy of a level that may not be written.
#include "files/levelname.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

namespace tess {

namespace {

constexpr std::string_view extension = ".TXT";

bool endsinextension(std::string_view name)
{
    if (name.size() < extension.size()) return false;
    std::string_view tail = name.substr(name.size() - extension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = tail[i] >= 'a' && tail[i] <= 'z' ? static_cast<char>(tail[i] - 'a' + 'A') : tail[i];
        if (c != extension[i]) return false;
    }
    return true;
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 || ::lstat(path.c_str(), &st) == 0;
}

bool isdirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The directory part of a path with its "/", and the rest.
std::string_view directorypart(std::string_view path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

std::string_view filepart(std::string_view path) { return path.substr(directorypart(path).size()); }

// The names of a directory's entries, sorted by byte.
std::vector<std::string> entries(const std::string& directory)
{
    std::vector<std::string> names;
    DIR* d = ::opendir(directory.c_str());
    if (d == nullptr) return names;
    while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

LevelPath named(std::string level)
{
    LevelPath p;
    p.answerstem = level.substr(0, level.size() - extension.size());
    p.level = std::move(level);
    p.found = exists(p.level);
    return p;
}

std::string joined(const std::string& directory, std::string_view name)
{
    if (directory.empty() || directory == ".") return std::string(name);
    return directory + (directory.back() == '/' ? "" : "/") + std::string(name);
}

// The prefix's levels below the given prefix, from the data directory as
// configured (relative to the prefix, or absolute).
std::string levelsunder(const std::string& prefix)
{
    std::string data = TESS_DATADIR;
    if (!data.empty() && data[0] == '/') return data + "/tessik/levels";
    return prefix + "/" + data + "/tessik/levels";
}

// The directory of the running program's own file.
std::string programdirectory()
{
    std::array<char, PATH_MAX> buffer;
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
    std::string exe(buffer.data(), static_cast<std::size_t>(n));
    std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return {};
    return exe.substr(0, slash);
}

// Creates every missing directory of path, each with mode 0700.
bool makedirectories(const std::string& path)
{
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return isdirectory(path) || (errno = ENOTDIR, false);
}

std::string reason(int e) { return std::strerror(e); }

bool writeall(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t r = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<std::size_t>(r);
    }
    return true;
}

// The whole of a file, or false with errno.
bool readall(const std::string& path, std::string& bytes)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = e;
        return false;
    }
    std::array<char, 8192> chunk;
    for (;;) {
        ssize_t r = ::read(fd, chunk.data(), chunk.size());
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            int e = errno;
            ::close(fd);
            errno = e;
            return false;
        }
        if (r == 0) break;
        bytes.append(chunk.data(), static_cast<std::size_t>(r));
    }
    ::close(fd);
    return true;
}

// Puts bytes in a new file at path (mode 0666 less the umask), never over
// one that is there: written under a temporary name and linked in, so that
// it is never seen half written, and a file made meanwhile by another run
// is kept. 0, or the errno of the step that failed.
int writenew(const std::string& path, const std::string& bytes)
{
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return errno;
    mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && writeall(fd, bytes) && ::fsync(fd) == 0;
    int e = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        e = errno;
        ok = false;
    }
    // A file system without hard links takes the rename instead.
    if (ok && ::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST && ::rename(temp.c_str(), path.c_str()) != 0)
        e = errno;
    ::unlink(temp.c_str());
    return e;
}

}  // namespace

LevelPath levelin(std::string_view name)
{
    if (endsinextension(name)) {
        LevelPath p = named(std::string(name));
        if (p.found) return p;
        // Another spelling of the extension that is there: lvl.txt finds lvl.TXT.
        name.remove_suffix(extension.size());
        LevelPath other = levelin(name);
        return other.found ? other : p;
    }
    std::string stem(name);
    for (const char* ending : {".TXT", ".txt"})
        if (LevelPath p = named(stem + ending); p.found) return p;
    std::string directory(directorypart(name));
    std::string base(filepart(name));
    if (!base.empty())
        for (const std::string& entry : entries(directory.empty() ? "." : directory))
            if (entry.size() == base.size() + extension.size() && entry.compare(0, base.size(), base) == 0 &&
                endsinextension(entry))
                return named(directory + entry);
    LevelPath p = named(stem + std::string(extension));
    return p;
}

LevelPath findlevel(std::string_view name)
{
    LevelPath here = levelin(name);
    if (here.found || name.empty() || name.find('/') != std::string_view::npos) return here;
    std::vector<std::string> directories = leveldirectories();
    for (std::size_t d = 1; d < directories.size(); ++d)
        if (LevelPath p = levelin(joined(directories[d], name)); p.found) return p;
    return here;
}

std::string userlevels()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return std::string(data) + "/tessik/levels";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    return std::string(home) + "/.local/share/tessik/levels";
}

std::string installedlevels()
{
    std::string bin = programdirectory();
    std::size_t slash = bin.rfind('/');
    if (slash != std::string::npos) {
        std::string levels = levelsunder(bin.substr(0, slash));
        if (isdirectory(levels)) return levels;
    }
    return levelsunder(TESS_PREFIX);
}

std::vector<std::string> leveldirectories()
{
    std::vector<std::string> directories{"."};
    for (const std::string& d : {userlevels(), installedlevels()})
        if (!d.empty() && std::find(directories.begin(), directories.end(), d) == directories.end())
            directories.push_back(d);
    return directories;
}

std::vector<ListedLevel> listlevels()
{
    std::vector<ListedLevel> levels;
    std::set<std::string> seen;
    for (const std::string& directory : leveldirectories()) {
        for (const std::string& entry : entries(directory)) {
            if (!endsinextension(entry) || entry.size() == extension.size()) continue;
            struct stat st;
            if (::stat(joined(directory, entry).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            std::string name = entry.substr(0, entry.size() - extension.size());
            if (seen.insert(name).second) levels.push_back({name, directory});
        }
    }
    return levels;
}

std::string levellisting(const std::vector<ListedLevel>& levels)
{
    std::size_t width = 0;
    for (const ListedLevel& l : levels) width = std::max(width, l.name.size());
    std::string text;
    for (const ListedLevel& l : levels)
        text += l.name + std::string(width - l.name.size() + 2, ' ') + l.directory + "\n";
    return text;
}

// True when both paths name one existing directory.
bool samedirectory(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
           S_ISDIR(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool writablelevel(const LevelPath& p)
{
    std::string directory(directorypart(p.level));
    if (directory.empty()) directory = ".";
    // The installed levels are every user's: they are played as copies even
    // by a user who may write there (root), unless they are that user's own.
    std::string installed = installedlevels();
    if (samedirectory(directory, installed) && !samedirectory(installed, userlevels())) return false;
    if (::access(p.level.c_str(), W_OK) != 0) return false;
    if (::access(directory.c_str(), W_OK) == 0) return true;
    std::string answers = p.answerstem + ".AWR";
    return ::access(answers.c_str(), W_OK) == 0;
}

LevelCopy copylevel(const LevelPath& p)
{
    LevelCopy c;
    std::string directory = userlevels();
    if (directory.empty()) {
        c.error = "cannot copy " + p.level + ": neither XDG_DATA_HOME nor HOME names a directory";
        return c;
    }
    c.path = named(directory + "/" + std::string(filepart(p.level)));
    if (c.path.found) return c;
    std::string bytes;
    if (!readall(p.level, bytes)) {
        c.error = "cannot open " + p.level + ": " + reason(errno);
        c.unreadable = true;
        return c;
    }
    if (!makedirectories(directory)) {
        c.error = "cannot write " + directory + ": " + reason(errno);
        return c;
    }
    if (int e = writenew(c.path.level, bytes); e != 0) {
        c.error = "cannot write " + c.path.level + ": " + reason(e);
        return c;
    }
    c.path.found = true;
    c.made = true;
    // The graph kept beside the level goes along, so that the copy goes on
    // from it; without it the copy starts afresh, the original untouched.
    std::string answers;
    std::string copiedanswers = c.path.answerstem + ".AWR";
    if (!exists(copiedanswers) && readall(p.answerstem + ".AWR", answers)) (void)writenew(copiedanswers, answers);
    return c;
}

}  // namespace tess
