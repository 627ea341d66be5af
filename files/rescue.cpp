// Rescue files: written whole under a temporary name or none and then
// linked to a free rescue name, so that a rescue file is never seen half
// written; marked with the answer file they were kept for, so that one in
// $TMPDIR comes back only to its own level.
#include "files/rescue.hpp"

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
#include <memory>
#include <vector>

#include "files/attribute.hpp"
#include "files/checksum.hpp"
#include "files/messages.hpp"
#include "files/posixio.hpp"
#include "files/tempfile.hpp"
#include "graph/answers.hpp"

namespace tess {

namespace {

constexpr const char* originmark = "user.tessik.origin";
constexpr std::string_view rescueinfix = "-";
constexpr std::string_view damagedsuffix = ".damaged";

// The answer file's path from the root, its directory's links followed: the
// same file has the same origin whatever name the program was given.
std::string originof(const std::string& answerpath)
{
    char* real = ::realpath(directoryof(answerpath).c_str(), nullptr);
    if (real == nullptr) return {};
    std::string directory(real);
    std::free(real);
    return (directory == "/" ? "" : directory) + "/" + filenameof(answerpath);
}

std::string originrecorded(const std::string& path)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    std::string value;
    if (!fd.open() || getattribute(fd.get(), originmark, value, PATH_MAX) != Attribute::done) return {};
    return value;
}

std::string tmpdirectory()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// The image, whole, under the first free rescue name of `answerpath`; 0 and
// the name in kept, or the errno of the step that failed.
int rescueinto(const std::string& answerpath, std::span<const std::uint8_t> image, const std::string& origin,
               std::string& kept)
{
    TempFile temp;
    int e = temp.open(answerpath, newfilemode(), TempFile::Placing::link);
    if (e == 0) e = temp.write(image);
    if (e == 0) stampchecksum(temp.fd(), image);
    if (e == 0) e = temp.flush();
    if (e != 0) return e;
    if (!origin.empty()) (void)setattribute(temp.fd(), originmark, origin);
    for (int n = 1; n <= rescuetries; ++n) {
        std::string path = rescuename(answerpath, n);
        e = temp.linkas(path);
        if (e == 0) {
            kept = path;
            return 0;
        }
        if (e != EEXIST) return e;
    }
    return EEXIST;
}

struct Rescue {
    std::string path;
    int n = 0;
    struct timespec modified {};
};

// The rescue files of answerpath in one directory: regular files under its
// rescue names (links are not followed), and where `origin` is given, only
// those that record it.
void findrescues(const std::string& directory, const std::string& base, const std::string& origin, bool originneeded,
                 std::vector<Rescue>& found)
{
    DIR* d = ::opendir(directory.c_str());
    if (d == nullptr) return;
    const std::string prefix = base + std::string(rescueinfix);
    while (const dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 4 ||
            name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string digits = name.substr(prefix.size());
        if (digits[0] == '0' || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::string path = joinpath(directory, name);
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::string recorded = originrecorded(path);
        if (originneeded ? recorded != origin : !recorded.empty() && recorded != origin) continue;
        found.push_back({path, std::stoi(digits), st.st_mtim});
    }
    ::closedir(d);
}

bool newer(const Rescue& a, const Rescue& b)
{
    if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
    if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec > b.modified.tv_nsec;
    return a.n > b.n;
}

// Copies the file at `from` whole into a new file `to`; 0 or the errno.
int copyinto(const std::string& from, const std::string& to)
{
    Descriptor in(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!in.open()) return errno;
    std::string bytes;
    int e = readrest(in.get(), bytes);
    return e != 0 ? e : writenewfile(to, bytesof(bytes));
}

// Keeps a copy of the damaged answer file under the first free name
// NAME.AWR.damaged, NAME.AWR.damaged-2 ... beside it, else in $TMPDIR. A
// copy, not a second name of the same file: the graph that takes its place
// may have to be written in place, through that very file. The name, or
// empty with why set.
std::string keepdamaged(const std::string& answerpath, std::string& why)
{
    int e = 0;
    for (const std::string& stem : {answerpath, tmpdirectory() + "/" + filenameof(answerpath)}) {
        for (int n = 1; n <= rescuetries; ++n) {
            std::string path = stem + std::string(damagedsuffix) + (n == 1 ? "" : "-" + std::to_string(n));
            e = copyinto(answerpath, path);
            if (e == 0) return path;
            if (e != EEXIST) break;
        }
        why = "the damaged file cannot be kept as " + stem + std::string(damagedsuffix) + ": " + std::strerror(e);
    }
    return {};
}

// Whether `big` holds the whole graph of `small`: each of small's positions
// in the same slot with the same cells, and each of its links. A session
// only ever adds to the graph it started from, so a rescue file of a save
// from the answer file holds the answer file's graph.
bool holdsgraph(const PosStore& big, const PosStore& small)
{
    const std::size_t length = answerlength(small);
    if (length > areasize || answerlength(big) < length || big.recbytes != small.recbytes) return false;
    for (int n = 0; recordfits(small, n) && recstart(small, n) < length; ++n) {
        if (!slotused(small, n)) continue;
        if (!slotused(big, n)) return false;
        const auto cells = static_cast<std::ptrdiff_t>(recstart(small, n)) + cellsoffset;
        const auto end = static_cast<std::ptrdiff_t>(recstart(small, n) + static_cast<std::size_t>(small.recbytes));
        if (!std::equal(small.area.begin() + cells, small.area.begin() + end, big.area.begin() + cells)) return false;
        for (int k = 0; k < linkslots; ++k)
            if (int t = linktarget(small, n, k); t != 0 && findlink(big, n, t) < 0) return false;
    }
    return true;
}

// Puts the rescue's graph in place of the answer file, keeping a damaged
// one first; whether it took its place, and in `said` what to say of it.
bool takeback(const PosStore& rescue, std::string_view name, const std::string& from, AnswerLoad load, bool whole,
              std::string& said)
{
    const std::string answerpath = answername(name);
    std::string why;
    std::string damaged;
    if (!whole && load == AnswerLoad::damaged && (damaged = keepdamaged(answerpath, why)).empty()) {
        said = problemat(answerpath, "cannot be restored from " + from + ": " + why);
        return false;
    }
    SaveFailure failure;
    if (!saveanswers(rescue, name, failure)) {
        // The answer file is as it was; the copy of it is not needed.
        if (!damaged.empty()) ::unlink(damaged.c_str());
        said = whole ? problemat(answerpath, "cannot be restored from " + from + ", which holds all of it and more (" +
                                                 failure.why + "); rename " + from + " to " + answerpath + " to use it")
                     : problemat(answerpath, "cannot be restored from " + from + " (" + failure.why + ")");
        return false;
    }
    ::unlink(from.c_str());
    if (whole)
        said = problemat(answerpath, "the graph kept in " + from + " holds all of it and more; it takes its place");
    else if (damaged.empty())
        said = problemat(answerpath, "was missing; the graph kept in " + from + " takes its place");
    else
        said = problemat(answerpath, "was damaged; the graph kept in " + from +
                                         " takes its place, and the damaged file is kept as " + damaged);
    return true;
}

}  // namespace

std::string rescuename(std::string_view answerpath, int n)
{
    return std::string(answerpath) + std::string(rescueinfix) + std::to_string(n);
}

std::string rescueanswers(const PosStore& s, std::string_view name, std::string* why)
{
    std::span<const std::uint8_t> image = answerimage(s);
    if (image.empty()) {
        if (why != nullptr) *why = "the graph is no image of this store";
        return {};
    }
    const std::string answerpath = answername(name);
    const std::string origin = originof(answerpath);
    std::string kept;
    int beside = rescueinto(answerpath, image, origin, kept);
    if (beside == 0) return kept;
    const std::string intmp = tmpdirectory() + "/" + filenameof(answerpath);
    int intemp = rescueinto(intmp, image, origin, kept);
    if (intemp == 0) return kept;
    if (why != nullptr)
        *why = rescuename(answerpath, 1) + ": " + std::strerror(beside) + "; " + rescuename(intmp, 1) + ": " +
               std::strerror(intemp);
    return {};
}

std::string rescuenote(std::string_view kept, std::string_view name, std::string_view why)
{
    if (kept.empty())
        return problemat(answername(name), why.empty() ? "the graph could not be kept"
                                                       : "the graph could not be kept (" + std::string(why) + ")");
    return problemat(kept, "the graph was kept here; rename it to " + answername(name) + " to use it");
}

std::string keepgraph(const PosStore& s, std::string_view name, const SaveFailure& failure, std::string_view program)
{
    std::string keptwhy = failure.keptwhy;
    std::string kept = failure.rescued ? failure.kept : rescueanswers(s, name, &keptwhy);
    std::string lines = failure.why.empty() ? "" : messageline(program, failure.why);
    return lines + std::string(program) + ": " + rescuenote(kept, name, keptwhy);
}

std::vector<std::string> recoveranswers(const Board& b, std::string_view name)
{
    const std::string answerpath = answername(name);
    const std::string origin = originof(answerpath);
    const std::string base = filenameof(answerpath);
    std::vector<Rescue> rescues;
    findrescues(directoryof(answerpath), base, origin, false, rescues);
    std::string tmp = tmpdirectory();
    if (!origin.empty() && originof(joinpath(tmp, base)) != origin) findrescues(tmp, base, origin, true, rescues);
    if (rescues.empty()) return {};

    auto answers = std::make_unique<PosStore>();
    const AnswerLoad load = readanswerfile(*answers, b, answerpath);
    if (load == AnswerLoad::unreadable) return {};  // the load says so
    bool whole = load == AnswerLoad::loaded;
    std::sort(rescues.begin(), rescues.end(), newer);
    auto rescue = std::make_unique<PosStore>();
    std::vector<std::string> said;
    for (const Rescue& r : rescues) {
        // A file that is no whole graph of this level is not ours to judge.
        if (readanswerfile(*rescue, b, r.path) != AnswerLoad::loaded) continue;
        if (whole && holdsgraph(*answers, *rescue)) {
            // Nothing more than the answer file holds: a save that went through.
            ::unlink(r.path.c_str());
            continue;
        }
        if (whole && !holdsgraph(*rescue, *answers)) {
            said.push_back(problemat(r.path, "holds positions that " + answerpath + " does not; rename it to " +
                                                 answerpath + " to use them"));
            continue;
        }
        // The rescue takes the answer file's place: one that is damaged or
        // missing, or one whose graph it holds with more (a save that was
        // stopped before it wrote the answer file).
        const bool taken = takeback(*rescue, name, r.path, load, whole, said.emplace_back());
        if (!taken) continue;
        std::swap(answers, rescue);
        whole = true;
    }
    return said;
}

}  // namespace tess
