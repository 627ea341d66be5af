// tessolve: finds a shortest solution of a level with the explorer's own
// rules and records it in the level's answer file, so that tessex shows it;
// or prints the keys that play it in tessex. The level and the answer file
// are read exactly as tessex reads them, and refused where tessex refuses
// them; a run that is to write the answer file holds the level's lock, as a
// tessex session does, so that neither writes over the other's graph.

#include <getopt.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "commandline/commandline.hpp"
#include "commandline/standardoutput.hpp"
#include "files/answerfile.hpp"
#include "files/explorednote.hpp"
#include "files/levelfile.hpp"
#include "files/levelname.hpp"
#include "files/levelrun.hpp"
#include "files/messages.hpp"
#include "files/rescue.hpp"
#include "files/runfile.hpp"
#include "files/stopsignals.hpp"
#include "graph/answers.hpp"
#include "rules/level.hpp"
#include "solver/crew.hpp"
#include "solver/search.hpp"
#include "solver/seentable.hpp"
#include "solver/solution.hpp"
#include "solver/solverun.hpp"
#include "tessolve/progress.hpp"
#include "tessolve/tablerun.hpp"

namespace {

using namespace tess;

constexpr int exitsolved = 0;
constexpr int exitnosolution = 1;
constexpr int exitfailure = 2;

constexpr const char* usagetext =
    "Usage: tessolve [options] NAME\n"
    "Finds a shortest solution of the level NAME with the explorer's rules\n"
    "and records it in NAME.AWR, merged with what the file holds, so that\n"
    "tessex shows it (F9 jumps to the won position). NAME is found as tessex\n"
    "finds it; a level that may not be written beside is solved as a copy\n"
    "in the user's levels.\n"
    "\n"
    "  --keys             print the keys that play the solution in tessex from\n"
    "                     position 0 instead of the moves; writes nothing:\n"
    "                       { echo NAME; tessolve --keys NAME; } | tessex\n"
    "  --all              also store every position the search reached, as far\n"
    "                     as the answer file has room\n"
    "  --dry-run          write nothing\n"
    "  --max-positions N  explore at most N positions (default: as many as\n"
    "                     --max-memory holds)\n"
    "  --max-memory SIZE  let the search hold at most SIZE bytes, its threads'\n"
    "                     work included (the process peaks within SIZE + 32 MiB);\n"
    "                     K, M, G or T after the number count in 1024s (default\n"
    "                     half of the physical memory)\n"
    "  --threads N        expand positions on N threads at once (default: one\n"
    "                     for each core); the solution is the same for any N\n"
    "  --disk DIR         where the search would pass --max-memory, go on with\n"
    "                     its positions in files in a directory of its own in\n"
    "                     DIR, removed at the end (those a killed run left, by\n"
    "                     the next run in DIR); the solution is the same\n"
    "  --table            make the level's table instead, NAME.TAB beside the\n"
    "                     level: every position the start reaches, with its\n"
    "                     moves from the start and to the nearest win, and print\n"
    "                     its figures (--dry-run: write nothing)\n"
    "  --hint             print the moves to a win from the start and after each\n"
    "                     of its moves, from NAME.TAB (made first where it is\n"
    "                     missing and the level has at most 1,000,000 positions,\n"
    "                     and kept unless --dry-run is given)\n"
    "  --position N       with --hint: from stored position N of NAME.AWR\n"
    "  --json             the table's figures or the hint as one JSON object\n"
    "  --levels           list the levels that a NAME without a directory finds\n"
    "  --help             show this text\n"
    "  --version          show the version\n"
    "\n"
    "Exit status: 0 solved; 1 no solution; 2 trouble of any kind: a bad\n"
    "level, option or limit, a file that cannot be read or written, or the\n"
    "level open in another program (then nothing is written). With --table\n"
    "and --hint: 0 a win can be reached; 1 none can; 2 trouble.\n";

struct Options {
    std::string name;
    bool keys = false;
    bool all = false;
    bool dryrun = false;
    std::int64_t maxpositions = 0;  // 0: as many as the memory holds
    std::size_t maxmemory = 0;      // 0: half of the physical memory
    int threads = 0;                // 0: one for each core
    std::string disk;               // "": the search stops at the memory bound
    bool table = false;             // make the level's table, NAME.TAB
    bool hint = false;              // a hint from the table
    bool json = false;              // the table's figures or the hint as JSON
    std::int32_t position = -1;     // the hint's stored position; -1: the start
};

// Says "tessolve: PROBLEM" and ends the run with 2.
[[noreturn]] void fail(const std::string& problem)
{
    std::fputs(messageline("tessolve", problem).c_str(), stderr);
    std::exit(exitfailure);
}

// The run's status once standard output holds all it was given: output
// that could not be written (a full disk, a closed pipe) fails the run, so
// that a script never takes an empty or cut result for the solution.
int flushed(int status) { return tess::flushedoutput("tessolve", status, exitfailure); }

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

// A number of bytes with an optional K, M, G or T (any case) for 1024, 1024^2
// and so on; at least 1 and no more than fits.
bool parsesize(const char* text, std::size_t& value)
{
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || v < 1) return false;
    int shift = 0;
    switch (*end) {
        case '\0': break;
        case 'k':
        case 'K': shift = 10; break;
        case 'm':
        case 'M': shift = 20; break;
        case 'g':
        case 'G': shift = 30; break;
        case 't':
        case 'T': shift = 40; break;
        default: return false;
    }
    if (*end != '\0' && end[1] != '\0') return false;
    if (v > (std::numeric_limits<std::size_t>::max() >> shift)) return false;
    value = static_cast<std::size_t>(v) << shift;
    return true;
}

// Half of the physical memory, or the search's own bound where the system
// does not tell.
std::size_t halfofmemory()
{
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long pagesize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pagesize <= 0) return defaultmaxmemory;
    return static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(pagesize);
}

enum : int {
    optkeys = firstlongvalue,
    optall,
    optdryrun,
    optmaxpositions,
    optmaxmemory,
    optthreads,
    optdisk,
    optlevels,
    opthelp,
    optversion,
    opttable,
    opthint,
    optjson,
    optposition
};

const option longoptions[] = {
    {"keys", no_argument, nullptr, optkeys},
    {"all", no_argument, nullptr, optall},
    {"dry-run", no_argument, nullptr, optdryrun},
    {"max-positions", required_argument, nullptr, optmaxpositions},
    {"max-memory", required_argument, nullptr, optmaxmemory},
    {"threads", required_argument, nullptr, optthreads},
    {"disk", required_argument, nullptr, optdisk},
    {"levels", no_argument, nullptr, optlevels},
    {"help", no_argument, nullptr, opthelp},
    {"version", no_argument, nullptr, optversion},
    {"table", no_argument, nullptr, opttable},
    {"hint", no_argument, nullptr, opthint},
    {"json", no_argument, nullptr, optjson},
    {"position", required_argument, nullptr, optposition},
    {nullptr, 0, nullptr, 0},
};

// What a missing or refused value of an option says.
std::string valueproblem(int option)
{
    switch (option) {
        case optmaxpositions: return "--max-positions needs a whole number from 1 to " + std::to_string(seencapacity);
        case optmaxmemory: return "--max-memory needs a size in bytes, such as 500M or 2G";
        case optthreads: return "--threads needs a whole number from 1 to " + std::to_string(maxthreads);
        case optdisk: return "--disk needs a directory";
        case optposition: return "--position needs a stored position's number, from 0 to 65535";
        default: return {};
    }
}

Options parseoptions(int argc, char** argv)
{
    Options o;
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, ":", longoptions, nullptr)) != -1;) {
        switch (c) {
            case opthelp: std::fputs(usagetext, stdout); std::exit(flushed(exitsolved));
            case optversion: std::fputs("tessolve " TESS_VERSION "\n", stdout); std::exit(flushed(exitsolved));
            case optlevels: std::fputs(levellisting(listlevels()).c_str(), stdout); std::exit(flushed(exitsolved));
            case optkeys: o.keys = true; break;
            case optall: o.all = true; break;
            case optdryrun: o.dryrun = true; break;
            case optmaxpositions:
                if (!parsecount(optarg, o.maxpositions)) usageerror("tessolve", valueproblem(c));
                break;
            case optmaxmemory:
                if (!parsesize(optarg, o.maxmemory)) usageerror("tessolve", valueproblem(c));
                break;
            case optdisk:
                if (*optarg == '\0') usageerror("tessolve", valueproblem(c));
                o.disk = optarg;
                break;
            case opttable: o.table = true; break;
            case opthint: o.hint = true; break;
            case optjson: o.json = true; break;
            case optposition: {
                std::int64_t n = 0;
                // 0 is the start, which --position 0 names as well.
                if (std::strcmp(optarg, "0") == 0)
                    n = 0;
                else if (!parsecount(optarg, n) || n >= slotcount)
                    usageerror("tessolve", valueproblem(c));
                o.position = static_cast<std::int32_t>(n);
                break;
            }
            case optthreads: {
                std::int64_t n = 0;
                if (!parsecount(optarg, n) || n > maxthreads) usageerror("tessolve", valueproblem(c));
                o.threads = static_cast<int>(n);
                break;
            }
            default:
                if (c == ':' && !valueproblem(optopt).empty()) usageerror("tessolve", valueproblem(optopt));
                usageerror("tessolve", optionproblem(c, argv, longoptions));
        }
    }
    if (optind >= argc) usageerror("tessolve", "no level name");
    o.name = argv[optind++];
    if (optind < argc) usageerror("tessolve", "only one level name");
    if (o.name.empty()) usageerror("tessolve", "the level name is empty");
    if (o.table && o.hint) usageerror("tessolve", "--table and --hint cannot be given together");
    if ((o.table || o.hint) && (o.keys || o.all))
        usageerror("tessolve", "--keys and --all go with neither --table nor --hint");
    if (o.position >= 0 && !o.hint) usageerror("tessolve", "--position goes with --hint");
    if (o.json && !o.table && !o.hint) usageerror("tessolve", "--json goes with --table or --hint");
    return o;
}

double secondssince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The columns of the terminal on standard error, 80 where it does not say.
std::size_t terminalcolumns()
{
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

// The progress line on standard error, a few times a second, when it is a
// terminal: one line, cut to the terminal's width as it is at each showing,
// and cleared at the end.
struct ProgressLine {
    ProgressClock clock;
    ProgressPace pace;
    bool disk = false;  // the search may go on disk

    void show(const SearchProgress& p)
    {
        const double t = progressseconds(clock);
        if (!progressdue(pace, t)) return;
        const std::string line =
            progresstext({p.positions, p.depth, t, p.memory, p.seenbytes, disk, p.disk}, terminalcolumns());
        std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
        std::fflush(stderr);
    }
    // Once the table's search is done: its moves read back.
    void table(std::int64_t read, std::int64_t positions)
    {
        const double t = progressseconds(clock);
        if (!progressdue(pace, t)) return;
        std::string line = "making the table: the moves of " + std::to_string(read) + " of " +
                           std::to_string(positions) + " positions read";
        line.resize(std::min(line.size(), terminalcolumns() - 1));
        std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
        std::fflush(stderr);
    }
    void clear()
    {
        if (pace.shown) std::fputs("\r\x1b[K", stderr);
    }
};

// TESS_TEST_CLOCKSTEP, seconds, makes the progress line's clock go on by
// that much at each reading, for the tests of the line; 0 (the steady
// clock) where it is not set or not a number above 0.
double clockstep()
{
    const char* given = std::getenv("TESS_TEST_CLOCKSTEP");
    if (given == nullptr) return 0;
    char* end = nullptr;
    const double step = std::strtod(given, &end);
    return end != given && *end == '\0' && step > 0 ? step : 0;
}

// A signal that ends the run takes the search's files on disk with it.
extern "C" void removefilesandend(int sig)
{
    removerunfiles();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// The directory of a search that may go on disk, or null; every signal
// that asks the run to stop then takes its files with it.
std::unique_ptr<RunDirectory> opendisk(const std::string& path)
{
    if (path.empty()) return nullptr;
    std::string error;
    std::unique_ptr<RunDirectory> disk = RunDirectory::open(path, error);
    if (!disk) fail(error);
    const sigset_t stops = stopsignals();
    for (int sig = 1; sig < NSIG; ++sig)
        if (sigismember(&stops, sig) == 1) std::signal(sig, removefilesandend);
    return disk;
}

// The search's bounds, threads, disk and progress line from the options.
SearchOptions searchoptions(const Options& o, RunDirectory* disk, ProgressLine& progress)
{
    SearchOptions options;
    options.maxpositions = o.maxpositions != 0 ? o.maxpositions : seencapacity;
    options.maxmemory = o.maxmemory != 0 ? o.maxmemory : halfofmemory();
    options.threads = o.threads != 0 ? std::min(o.threads, maxthreads) : std::min(corecount(), maxthreads);
    options.disk = disk;
    progress.disk = disk != nullptr;
    progress.clock.step = clockstep();
    if (::isatty(STDERR_FILENO)) options.progress = [&progress](const SearchProgress& p) { progress.show(p); };
    return options;
}

LimitSources limitsources(const Options& o)
{
    LimitSources sources;
    if (o.maxpositions != 0) sources.positions = "--max-positions";
    sources.memory = o.maxmemory != 0 ? "--max-memory" : "half of the physical memory; --max-memory sets it";
    return sources;
}

// --table and --hint, with the search's options as a solution takes them.
int tablemain(const Options& o)
{
    std::unique_ptr<RunDirectory> disk = opendisk(o.disk);
    ProgressLine progress;
    TableRunOptions t;
    t.name = o.name;
    t.hint = o.hint;
    t.json = o.json;
    t.dryrun = o.dryrun;
    t.position = std::max(o.position, 0);
    t.positionsgiven = o.maxpositions != 0;
    t.search = searchoptions(o, disk.get(), progress);
    t.sources = limitsources(o);
    if (::isatty(STDERR_FILENO))
        t.tableprogress = [&progress](std::int64_t read, std::int64_t positions) { progress.table(read, positions); };
    t.clearprogress = [&progress] { progress.clear(); };
    return tablerun(t);
}

}  // namespace

int main(int argc, char** argv)
{
    Options o = parseoptions(argc, argv);
    // A file that may not grow (ulimit -f) fails the save, as a full disk
    // does, instead of ending the run before the rescue file is written.
    std::signal(SIGXFSZ, SIG_IGN);
    if (o.table || o.hint) return flushed(tablemain(o));
    // With --keys standard output carries the keys alone.
    std::FILE* text = o.keys ? stderr : stdout;
    const bool writes = !o.keys && !o.dryrun;
    auto board = std::make_unique<Board>();
    // Kept open, and locked when the answer file is to be written, to the
    // end; a run that writes nothing opens it for reading only.
    LevelRun run;
    const LevelOpen opened = openlevel(run, o.name, writes ? RunWrites::answers : RunWrites::nothing, *board);
    if (!run.original.empty())
        std::fputs(messageline("tessolve", problemat(run.original, "working on its copy " + run.path.level)).c_str(),
                   stderr);
    const std::string& levelpath = run.path.level;
    const std::string& stem = run.path.answerstem;
    // Without a copy the solution could not be kept, so nothing is searched.
    if (opened != LevelOpen::opened) fail(openproblem(run, opened, o.name, "tessolve"));
    if (const int line = run.file.mixedline(); line != 0)
        std::fputs(messageline("tessolve", problemat(levelpath, mixedlinereason(line))).c_str(), stderr);
    measurelevel(*board);
    if (std::string refusal = levelrefusal(*board, levelpath); !refusal.empty()) fail(refusal);
    auto store = std::make_unique<PosStore>();
    // A graph that a failed or killed save kept comes back before the load.
    if (writes)
        for (const std::string& line : recoveranswers(*board, stem))
            std::fputs(messageline("tessolve", line).c_str(), stderr);
    // A run that writes nothing reads the answer file for reading only.
    AnswerLoad load = writes ? loadanswers(*store, *board, stem) : readanswers(*store, *board, stem);
    if (load == AnswerLoad::unreadable) fail(systemproblem("read", answername(stem), errno));
    if (load == AnswerLoad::damaged) {
        if (writes) fail(problemat(answername(stem), damagedreason));
        // Nothing is written, so the search may start from the level itself.
        std::fputs(messageline("tessolve", problemat(answername(stem), std::string(damagedreason) +
                                                                           "; searching from the level without it"))
                       .c_str(),
                   stderr);
    }
    if (!writes && load != AnswerLoad::loaded)
        freshstore(*store, *board);
    else if (!writes)
        parselevel(*board);
    // The search starts where the explorer does: from position 0 as stored.
    loadboard(*store, *board, 0);
    if (std::string refusal = startrefusal(*board, levelpath); !refusal.empty()) fail(refusal);

    std::unique_ptr<RunDirectory> disk = opendisk(o.disk);
    auto solver = std::make_unique<Solver>();
    setupsolver(*solver, *board);
    ProgressLine progress;
    SearchOptions options = searchoptions(o, disk.get(), progress);
    auto started = std::chrono::steady_clock::now();
    SearchResult result = solve(*solver, options);
    double seconds = secondssince(started);
    progress.clear();
    // A disk that failed ends the run with nothing written.
    if (result.outcome == SearchOutcome::failed) fail(result.failure);

    int status = exitsolved;
    if (result.outcome == SearchOutcome::solved && o.keys) {
        std::string keys = solutionkeys(result.moves);
        std::fwrite(keys.data(), 1, keys.size(), stdout);
    }
    std::fputs(outcometext(result, options, limitsources(o)).c_str(), text);
    if (result.outcome == SearchOutcome::nosolution) status = exitnosolution;
    if (result.outcome == SearchOutcome::limit) status = exitfailure;
    std::fprintf(text, "Time: %.2f s\n", seconds);
    if (o.keys || o.dryrun) return flushed(status);

    bool write = false;
    auto walks = std::make_unique<Walks>();
    if (result.outcome == SearchOutcome::solved) {
        RecordReport r = recordsolution(*store, *walks, *board, result.moves);
        std::fputs(recordingtext(*store, r, result).c_str(), stdout);
        write = true;
    }
    bool filled = false;  // the search explored more than the store could take
    if (o.all) {
        StoreReport r = storeexplored(*solver, *store, *walks, result.expanded);
        std::fputs(storedtext(r).c_str(), stdout);
        write = true;
        filled = r.storefull > 0;
    }
    if (write) {
        if (SaveFailure failure; !saveanswers(*store, stem, failure)) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", cantsavemessage.data());
            std::fputs((keepgraph(*store, stem, failure, "tessolve") + "\n").c_str(), stderr);
            std::exit(exitfailure);
        }
        std::printf("Saved %s.\n", answername(stem).c_str());
        // A reader of the graph can then say how much of the search it holds.
        if (filled) noteexplored(answername(stem), result.positions);
    }
    return flushed(status);
}
