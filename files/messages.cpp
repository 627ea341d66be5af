// The programs' shared words for what went wrong.
#include "files/messages.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <numeric>

namespace tess {

namespace {

std::string folded(std::string_view text)
{
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The edits (a character put in, left out, changed or two swapped) that
// turn a into b.
std::size_t editdistance(std::string_view a, std::string_view b)
{
    std::vector<std::size_t> before(b.size() + 1), row(b.size() + 1), next(b.size() + 1);
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        next[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t changed = row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            next[j] = std::min({row[j] + 1, next[j - 1] + 1, changed});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                next[j] = std::min(next[j], before[j - 2] + 1);
        }
        before = row;
        row = next;
    }
    return row[b.size()];
}

// How far a typed name is from a level's name: the bundled levels begin
// with their number, which a user may leave out.
std::size_t namedistance(const std::string& typed, const std::string& level)
{
    std::size_t d = editdistance(typed, level);
    const std::size_t digits = level.find_first_not_of("0123456789");
    if (digits != 0 && digits != std::string::npos) d = std::min(d, editdistance(typed, level.substr(digits)));
    return d;
}

// The places, as a list for a sentence: "a", "a or b", "a, b or c".
std::string alternatives(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " or " : ", ";
        text += items[i];
    }
    return text;
}

}  // namespace

std::string problemat(std::string_view path, std::string_view reason)
{
    return std::string(path) + ": " + std::string(reason);
}

std::string systemproblem(std::string_view verb, std::string_view path, int error)
{
    const std::string why = std::strerror(error != 0 ? error : EIO);
    if (verb == "open") return problemat(path, why);
    return problemat(path, "cannot " + std::string(verb) + ": " + why);
}

std::string messageline(std::string_view program, std::string_view problem)
{
    return std::string(program) + ": " + std::string(problem) + "\n";
}

std::string mixedlinereason(int line)
{
    return "line " + std::to_string(line) +
           " ends in LF alone where other lines end in CR LF; only a CR ends a row, so it is read together with the "
           "next";
}

std::string toolargereason(int width, int height, int largest)
{
    return "the board is " + std::to_string(width) + "x" + std::to_string(height) + ", larger than " +
           std::to_string(largest) + "x" + std::to_string(largest);
}

std::vector<std::string> closestlevels(std::string_view name, const std::vector<ListedLevel>& levels)
{
    const std::string typed = folded(name);
    // A name that is off by more than a third of its letters (and at least
    // by two) is another name rather than a slip.
    const std::size_t farthest = std::max<std::size_t>(2, typed.size() / 3);
    std::vector<std::pair<std::size_t, std::string>> near;
    for (const ListedLevel& l : levels) {
        const std::string level = folded(l.name);
        std::size_t d = namedistance(typed, level);
        if (!typed.empty() && level.find(typed) != std::string::npos) d = std::min<std::size_t>(d, 1);
        if (d <= farthest) near.emplace_back(d, l.name);
    }
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < near.size() && i < 3; ++i) names.push_back(near[i].second);
    return names;
}

std::string notfoundproblem(std::string_view program, std::string_view name, const LevelPath& path, int error)
{
    if (error != ENOENT || path.found || name.find('/') != std::string_view::npos)
        return systemproblem("open", path.level, error);
    std::string reason = "no such level in " + alternatives(leveldirectories());
    std::string typed(name);
    if (typed.size() > 4 && folded(typed.substr(typed.size() - 4)) == ".txt") typed.resize(typed.size() - 4);
    const std::vector<std::string> closest = closestlevels(typed, listlevels());
    if (!closest.empty()) reason += "; the closest: " + alternatives(closest);
    reason += " (" + std::string(program) + " --levels lists them all)";
    return problemat(path.level, reason);
}

}  // namespace tess
