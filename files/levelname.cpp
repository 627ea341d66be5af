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

#include "files/messages.hpp"
#include "files/posixio.hpp"
#include "files/tempfile.hpp"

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

// Creates every missing directory of path, each with mode 0700; made gets
// those that this call made, outermost first, for them to be taken away
// again when what they were made for fails.
bool makedirectories(const std::string& path, std::vector<std::string>& made)
{
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) == 0)
            made.push_back(part);
        else if (errno != EEXIST)
            return false;
    }
    return isdirectory(path) || (errno = ENOTDIR, false);
}

void removedirectories(const std::vector<std::string>& made)
{
    for (auto d = made.rbegin(); d != made.rend(); ++d) ::rmdir(d->c_str());
}

std::string reason(int e) { return std::strerror(e); }

// What a level that must be copied to be played says when it cannot be.
constexpr std::string_view nocopy = "may not be written beside, and no copy can be made";

// The whole of a regular file, or false with errno.
bool readall(const std::string& path, std::string& bytes)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.open()) return false;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        int e = errno;
        if (e == 0 || !S_ISREG(st.st_mode)) e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        errno = e;
        return false;
    }
    int e = readrest(fd.get(), bytes);
    errno = e;
    return e == 0;
}

// Whether path is a regular file that holds exactly these bytes.
bool holds(const std::string& path, const std::string& bytes)
{
    std::string there;
    return readall(path, there) && there == bytes;
}

// How many names NAME, NAME-2 ... a level's copy tries in the user's levels.
constexpr int copytries = 1000;

// The name of the n-th copy of the level file `file`: the file's own name,
// then NAME-2.TXT, NAME-3.TXT ..., the extension spelled as the file has it.
std::string copyname(std::string_view file, int n)
{
    if (n == 1) return std::string(file);
    std::string_view stem = file.substr(0, file.size() - extension.size());
    return std::string(stem) + "-" + std::to_string(n) + std::string(file.substr(stem.size()));
}

// What one name in the user's levels offers a copy.
enum class Slot {
    taken,  // another level, or a graph without its level: left as it is
    same,   // a level with the original's bytes: the copy already there
    free,   // no level: the copy can be made, with the answer file as it lies
};

Slot slotof(const LevelPath& candidate, const std::string& level, const std::string* answers)
{
    if (candidate.found) return holds(candidate.level, level) ? Slot::same : Slot::taken;
    // An answer file whose level is gone may be any level's (or a graph
    // kept after a failed save): it is taken only where it is the very
    // graph that the copy would bring along.
    std::string copiedanswers = candidate.answerstem + ".AWR";
    if (!exists(copiedanswers)) return Slot::free;
    return answers != nullptr && holds(copiedanswers, *answers) ? Slot::free : Slot::taken;
}

enum class Made {
    copied,  // the copy stands, c.path names it
    taken,   // another level took the name meanwhile: nothing was made
    failed,  // nothing was made, c.error says why
};

// Makes the copy at a free name: the answer file first and the level last,
// so that a copy of the level never stands without its graph; what this
// call made goes again when a later step fails.
Made makecopy(const LevelPath& at, const std::string& level, const std::string* answers, LevelCopy& c)
{
    const std::string copiedanswers = at.answerstem + ".AWR";
    bool madeanswers = false;
    if (answers != nullptr && !exists(copiedanswers)) {
        int e = writenewfile(copiedanswers, bytesof(*answers));
        if (e == EEXIST && !holds(copiedanswers, *answers)) return Made::taken;
        if (e != 0 && e != EEXIST) {
            c.error = systemproblem("write", copiedanswers, e);
            return Made::failed;
        }
        madeanswers = e == 0;
    }
    int e = writenewfile(at.level, bytesof(level));
    // Another run that made the same copy meanwhile brought the same graph.
    if (e == 0 || (e == EEXIST && holds(at.level, level))) {
        c.path = named(at.level);
        c.made = e == 0;
        return Made::copied;
    }
    if (madeanswers) ::unlink(copiedanswers.c_str());
    if (e == EEXIST) return Made::taken;
    c.error = systemproblem("write", at.level, e);
    return Made::failed;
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
        if (LevelPath p = levelin(joinpath(directories[d], name)); p.found) return p;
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
            if (::stat(joinpath(directory, entry).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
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
        c.error = problemat(p.level, std::string(nocopy) + ": neither XDG_DATA_HOME nor HOME names a directory");
        return c;
    }
    // Both files are read first: a copy is told from another level of the
    // same name by its bytes, and the graph beside the level goes along, so
    // that the copy goes on from it.
    std::string level;
    if (!readall(p.level, level)) {
        c.error = systemproblem("open", p.level, errno);
        c.unreadable = true;
        return c;
    }
    // An answer file that is there but cannot be read stops a new copy: one
    // made without it would start afresh and hide the graph from then on.
    std::string answers;
    const std::string originalanswers = p.answerstem + ".AWR";
    bool hasanswers = readall(originalanswers, answers);
    int answerserror = hasanswers || errno == ENOENT ? 0 : errno;
    std::vector<std::string> made;
    if (!makedirectories(directory, made)) {
        c.error = problemat(p.level, std::string(nocopy) + " in " + directory + ": " + reason(errno));
        removedirectories(made);
        return c;
    }
    const std::string_view file = filepart(p.level);
    for (int n = 1; n <= copytries; ++n) {
        LevelPath candidate = levelin(directory + "/" + copyname(file, n));
        Slot slot = slotof(candidate, level, hasanswers ? &answers : nullptr);
        if (slot == Slot::same) {
            c.path = candidate;
            return c;
        }
        if (slot == Slot::taken) continue;
        if (answerserror != 0) {
            c.error = systemproblem("read", originalanswers, answerserror);
            break;
        }
        if (Made m = makecopy(candidate, level, hasanswers ? &answers : nullptr, c); m != Made::taken) {
            if (m == Made::failed) break;
            return c;
        }
    }
    if (c.error.empty())
        c.error =
            problemat(p.level, std::string(nocopy) + ": " + directory + " holds other levels under every name from " +
                                   copyname(file, 1) + " to " + copyname(file, copytries));
    removedirectories(made);
    return c;
}

}  // namespace tess
