// tessolve: finds a shortest solution of a level with the explorer's own
// rules and records it in the level's answer file, so that tessex shows it;
// or prints the keys that play it in tessex. The level and the answer file
// are read exactly as tessex reads them, and refused where tessex refuses
// them.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "files/answerfile.hpp"
#include "files/levelfile.hpp"
#include "graph/answers.hpp"
#include "rules/level.hpp"
#include "tessolve/search.hpp"
#include "tessolve/solution.hpp"

namespace {

using namespace tess;

constexpr int exitsolved = 0;
constexpr int exitnosolution = 1;
constexpr int exitfailure = 2;

constexpr const char* usagetext =
    "Usage: tessolve [options] NAME\n"
    "Finds a shortest solution of the level NAME.TXT with the explorer's rules\n"
    "and records it in NAME.AWR, merged with what the file holds, so that\n"
    "tessex shows it (F9 jumps to the won position).\n"
    "\n"
    "  --keys             print the keys that play the solution in tessex from\n"
    "                     position 0 instead of the moves; writes nothing:\n"
    "                       { echo NAME; tessolve --keys NAME; } | tessex\n"
    "  --all              also store every position the search reached, as far\n"
    "                     as the answer file has room\n"
    "  --dry-run          write nothing\n"
    "  --max-positions N  explore at most N positions (default 4000000)\n"
    "  --help             show this text\n"
    "\n"
    "Exit status: 0 solved, 1 no solution, 2 bad level, bad option or limit.\n";

struct Options {
    std::string name;
    bool keys = false;
    bool all = false;
    bool dryrun = false;
    std::int64_t maxpositions = defaultmaxpositions;
};

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(exitfailure);
}

[[noreturn]] void usageerror(const std::string& message)
{
    std::fprintf(stderr, "tessolve: %s\nTry tessolve --help.\n", message.c_str());
    std::exit(exitfailure);
}

bool parsecount(const char* text, std::int64_t& value)
{
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < 1 || v > seencapacity) return false;
    value = v;
    return true;
}

Options parseoptions(int argc, char** argv)
{
    Options o;
    bool named = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--help") {
            std::fputs(usagetext, stdout);
            std::exit(exitsolved);
        } else if (a == "--keys") {
            o.keys = true;
        } else if (a == "--all") {
            o.all = true;
        } else if (a == "--dry-run") {
            o.dryrun = true;
        } else if (a == "--max-positions") {
            if (i + 1 >= argc || !parsecount(argv[i + 1], o.maxpositions))
                usageerror("--max-positions needs a whole number from 1 to " + std::to_string(seencapacity));
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            usageerror("unknown option " + std::string(a));
        } else if (named) {
            usageerror("only one level name");
        } else {
            o.name = a;
            named = true;
        }
    }
    if (!named || o.name.empty()) usageerror("no level name");
    return o;
}

double secondssince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The progress line on standard error, a few times a second, when it is a
// terminal.
struct ProgressLine {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double lastshown = 0;
    bool shown = false;

    void show(const SearchProgress& p)
    {
        double t = secondssince(start);
        if (t - lastshown < 0.25) return;
        lastshown = t;
        shown = true;
        std::fprintf(stderr, "\rpositions %lld  depth %d  %.0f positions/s  ", static_cast<long long>(p.positions),
                     p.depth, t > 0 ? static_cast<double>(p.positions) / t : 0.0);
        std::fflush(stderr);
    }
    void clear()
    {
        if (shown) std::fputs("\r\x1b[K", stderr);
    }
};

std::string movesrange(int first, int last)
{
    return first == last ? "move " + std::to_string(first) : "moves " + std::to_string(first) + " to " + std::to_string(last);
}

// Says what of the solution the answer file could not take.
void reportrecording(const PosStore& store, const RecordReport& r, const SearchResult& result)
{
    int total = static_cast<int>(result.moves.size());
    if (r.failure == RecordFailure::none) {
        if (recbyte(store, r.lastpos, wonoffset) != 1)
            std::printf("Position #%d held the final board already, without a win, so it is not marked won.\n",
                        static_cast<int>(r.lastpos));
        return;
    }
    std::string what = movesrange(r.recorded + 1, total);
    switch (r.failure) {
    case RecordFailure::storefull: std::printf("Could not record %s: the position store is full.\n", what.c_str()); break;
    case RecordFailure::linksfull:
        std::printf("Could not record %s: position #%d already has 20 moves.\n", what.c_str(),
                    static_cast<int>(r.failedat));
        break;
    case RecordFailure::gameup: std::printf("Could not record %s: no free slot.\n", what.c_str()); break;
    case RecordFailure::replay:
        std::printf("Could not record %s: the rules did not play move %d as found.\n", what.c_str(), r.recorded + 1);
        break;
    case RecordFailure::none: break;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Options o = parseoptions(argc, argv);
    // With --keys standard output carries the keys alone.
    std::FILE* text = o.keys ? stderr : stdout;

    auto board = std::make_unique<Board>();
    if (!readlevelfile(*board, o.name + ".TXT")) fail(nolevelmessage);
    measurelevel(*board);
    if (!levelfits(*board)) fail(toolargemessage);
    auto store = std::make_unique<PosStore>();
    if (loadanswers(*store, *board, o.name) == AnswerLoad::damaged) fail(std::string(damagedmessage));
    // The search starts where the explorer does: from position 0 as stored.
    loadboard(*store, *board, 0);

    auto solver = std::make_unique<Solver>();
    setupsolver(*solver, *board);
    ProgressLine progress;
    SearchOptions options;
    options.maxpositions = o.maxpositions;
    if (::isatty(STDERR_FILENO)) options.progress = [&](const SearchProgress& p) { progress.show(p); };
    auto started = std::chrono::steady_clock::now();
    SearchResult result = solve(*solver, options);
    double seconds = secondssince(started);
    progress.clear();

    long long positions = result.positions;
    int status = exitsolved;
    switch (result.outcome) {
    case SearchOutcome::solved:
        if (o.keys) {
            std::string keys = solutionkeys(result.moves);
            std::fwrite(keys.data(), 1, keys.size(), stdout);
        }
        std::fprintf(text, "Solution: %d %s\n", static_cast<int>(result.moves.size()),
                     result.moves.size() == 1 ? "move" : "moves");
        for (const SolutionMove& m : result.moves) std::fprintf(text, "%s\n", movenotation(m).c_str());
        std::fprintf(text, "Positions explored: %lld\n", positions);
        break;
    case SearchOutcome::nosolution:
        std::fprintf(text, "No solution: %lld positions explored.\n", positions);
        status = exitnosolution;
        break;
    case SearchOutcome::limit:
        switch (result.limit) {
        case LimitKind::memory: std::fprintf(text, "Memory limit reached: %lld positions explored.\n", positions); break;
        case LimitKind::movestates:
            std::fprintf(text, "A single move reaches too many boards: %lld positions explored.\n", positions);
            break;
        default: std::fprintf(text, "Position limit reached: %lld positions explored.\n", positions); break;
        }
        status = exitfailure;
        break;
    }
    std::fprintf(text, "Time: %.2f s\n", seconds);
    if (o.keys || o.dryrun) return status;

    bool write = false;
    if (result.outcome == SearchOutcome::solved) {
        RecordReport r = recordsolution(*store, *board, result.moves);
        reportrecording(*store, r, result);
        write = true;
    }
    if (o.all) {
        StoreReport r = storeexplored(*solver, *store, result.expanded);
        std::printf("Stored %lld more positions of the search", static_cast<long long>(r.stored));
        if (r.givenup > 0) std::printf("; %lld moves found no room", static_cast<long long>(r.givenup));
        std::printf(".\n");
        write = true;
    }
    if (write) {
        if (!saveanswers(*store, o.name)) fail(std::string(cantsavemessage));
        std::printf("Saved %s.\n", answername(o.name).c_str());
    }
    return status;
}
