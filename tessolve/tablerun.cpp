// The table runs of tessolve. The level is opened as for a solution; the
// table is made from the level's own start, whatever the answer file holds,
// and is named by it: a table whose start is not the level's is refused.
#include "tessolve/tablerun.hpp"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "files/answerfile.hpp"
#include "files/levelrun.hpp"
#include "files/tablefile.hpp"
#include "graph/leveltable.hpp"
#include "graph/tablehint.hpp"
#include "rules/level.hpp"
#include "rules/relabel.hpp"
#include "solver/tablebuild.hpp"

namespace tess {

namespace {

constexpr int exitwin = 0;
constexpr int exitnowin = 1;
constexpr int exitfailure = 2;

[[noreturn]] void fail(const std::string& message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(exitfailure);
}

// The level opened, read and measured into b, refused where nothing can be
// searched; the start, position 0 as the explorer builds it, into start.
void openforrun(LevelRun& run, const std::string& name, RunWrites writes, Board& b, Board& start)
{
    const LevelOpen opened = openlevel(run, name, writes, b);
    if (!run.original.empty())
        std::fprintf(stderr, "tessolve: making the table of a copy of %s in %s\n", run.original.c_str(),
                     run.path.level.c_str());
    const std::string& levelpath = run.path.level;
    switch (opened) {
        case LevelOpen::opened: break;
        case LevelOpen::nocopy: fail("tessolve: " + run.copyerror);
        case LevelOpen::cantopen: fail("tessolve: cannot open " + levelpath + ": " + std::strerror(run.error));
        case LevelOpen::busy: fail(levelpath + " is open in another program; nothing was written.");
        case LevelOpen::cantread: fail("tessolve: cannot read " + levelpath + ": " + std::strerror(run.error));
    }
    measurelevel(b);
    if (std::string refusal = levelrefusal(b, levelpath); !refusal.empty()) fail(refusal);
    start = b;
    parselevel(start);
    relabelpieces(start);
    if (std::string refusal = startrefusal(start, levelpath); !refusal.empty()) fail(refusal);
}

TableBuild maketable(const Board& start, const SearchOptions& options, const TableRunOptions& o)
{
    auto solver = std::make_unique<Solver>();
    setupsolver(*solver, start);
    TableBuild t = buildtable(*solver, options, o.tableprogress);
    if (o.clearprogress) o.clearprogress();
    if (t.search.outcome == SearchOutcome::failed) fail("tessolve: " + t.search.failure);
    return t;
}

// Why a search that stopped at a limit made no table.
std::string limitreason(const SearchResult& r, const SearchOptions& options, const LimitSources& sources)
{
    switch (r.limit) {
        case LimitKind::memory:
            return "the search stopped at the memory limit of " + std::to_string(options.maxmemory >> 20) + " MiB (" +
                   sources.memory + ")";
        case LimitKind::movestates: return "the search stopped at a move that passes too many boards";
        default:
            return "the search stopped at the limit of " + std::to_string(options.maxpositions) + " positions (" +
                   (sources.positions.empty() ? std::string("the most a table holds") : sources.positions) + ")";
    }
}

double secondssince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

int maketablerun(const TableRunOptions& o)
{
    LevelRun run;
    auto board = std::make_unique<Board>();
    auto start = std::make_unique<Board>();
    openforrun(run, o.name, o.dryrun ? RunWrites::nothing : RunWrites::beside, *board, *start);
    const auto began = std::chrono::steady_clock::now();
    const TableBuild t = maketable(*start, o.search, o);
    const double seconds = secondssince(began);
    if (!t.built && t.search.outcome == SearchOutcome::limit) {
        std::printf("%s\n", outcomeline(t.search).c_str());
        std::printf("No table was made: it holds every position the start reaches, and %s.\n",
                    limitreason(t.search, o.search, o.sources).c_str());
        return exitfailure;
    }
    if (!t.built) fail("tessolve: " + t.failure);
    const int status = t.figures.shortest < 0 ? exitnowin : exitwin;
    if (o.json) {
        std::fputs(tablefiguresjson(t.figures).c_str(), stdout);
    } else {
        std::fputs(tablefigurestext(t.figures).c_str(), stdout);
        std::printf("Time: %.2f s\n", seconds);
    }
    if (o.dryrun) return status;
    const std::string path = tablename(run.path.answerstem);
    if (int e = savetable(path, t.header, t.records); e != 0)
        fail("tessolve: cannot write " + path + ": " + std::strerror(e));
    if (!o.json)
        std::printf("Wrote %s: %lld positions, %zu bytes.\n", path.c_str(), static_cast<long long>(t.figures.positions),
                    t.header.size() + t.records.size());
    return status;
}

// The board of stored position n of the answer file, on board, which holds
// the start; true where the position is won.
bool storedposition(const LevelRun& run, const Board& level, std::int32_t n, Board& board)
{
    auto store = std::make_unique<PosStore>();
    const std::string answers = answername(run.path.answerstem);
    switch (readanswers(*store, level, run.path.answerstem)) {
        case AnswerLoad::loaded: break;
        case AnswerLoad::damaged: fail("tessolve: " + answers + ": " + std::string(damagedmessage));
        case AnswerLoad::fresh:
        case AnswerLoad::unreadable: fail("tessolve: cannot read " + answers + ": " + std::strerror(errno));
    }
    if (!slotused(*store, n)) fail("tessolve: " + answers + " holds no position " + std::to_string(n) + ".");
    loadboard(*store, board, n);
    return iswon(*store, n);
}

// What the hint says to do where it cannot be given from the table.
std::string makeagain(const TableRunOptions& o) { return "; make it again with tessolve --table " + o.name; }

int hintrun(const TableRunOptions& o)
{
    LevelRun run;
    auto board = std::make_unique<Board>();
    auto start = std::make_unique<Board>();
    openforrun(run, o.name, RunWrites::nothing, *board, *start);
    auto position = std::make_unique<Board>(*start);
    const bool won = o.position != 0 && storedposition(run, *board, o.position, *position);

    const std::string path = tablename(run.path.answerstem);
    MappedFile file;
    std::vector<std::uint8_t> made;
    std::span<const std::uint8_t> bytes;
    if (int e = file.open(path); e == ENOENT) {
        // A small level's table is made here and now, and kept for the next hint.
        SearchOptions options = o.search;
        options.maxpositions = std::min<std::int64_t>(options.maxpositions, hinttablepositions);
        const TableBuild t = maketable(*start, options, o);
        if (!t.built && t.search.outcome == SearchOutcome::limit) {
            const bool ours = t.search.limit == LimitKind::positions && options.maxpositions == hinttablepositions &&
                              !o.positionsgiven;
            fail("tessolve: " + path + ": there is no table, and " +
                 (ours ? "the level has more positions than a hint makes a table of (" +
                             std::to_string(hinttablepositions) + ")"
                       : "no table was made: " + limitreason(t.search, options, o.sources)) +
                 "; make it with tessolve --table " + o.name);
        }
        if (!t.built) fail("tessolve: " + t.failure);
        made = t.header;
        made.insert(made.end(), t.records.begin(), t.records.end());
        // With --dry-run the table serves this hint alone.
        if (int w = o.dryrun ? 0 : savetable(path, t.header, t.records); w != 0)
            std::fprintf(stderr, "tessolve: cannot write %s: %s; the hint comes from the table made for it alone\n",
                         path.c_str(), std::strerror(w));
        else if (!o.dryrun)
            std::fprintf(stderr, "tessolve: made %s: %lld positions\n", path.c_str(),
                         static_cast<long long>(t.figures.positions));
        bytes = made;
    } else if (e != 0) {
        fail("tessolve: cannot open " + path + ": " + std::strerror(e));
    } else {
        bytes = file.bytes();
    }

    LevelTable table;
    std::string why;
    switch (readtable(table, bytes, *start, why)) {
        case TableRead::good: break;
        case TableRead::damaged: fail("tessolve: " + path + ": the table is damaged: " + why + makeagain(o));
        case TableRead::otherlevel:
            fail("tessolve: " + path + ": the table was made for another level, or for an older text of this one" +
                 makeagain(o));
    }
    auto moves = std::make_unique<MoveSearch>();
    Hint h = tablehint(table, *moves, *position, o.position == 0);
    // A position the answer file holds as won is won, and has no moves,
    // whatever the table says of its board: the explorer reached it with
    // a win where the table's search reached it first without one.
    if (won && h.status == HintStatus::given) {
        h.distance = 0;
        h.moves.clear();
    }
    switch (h.status) {
        case HintStatus::given: break;
        case HintStatus::damaged:
            fail("tessolve: " + path + ": the table is damaged: a block of its records does not match its checksum" +
                 makeagain(o));
        case HintStatus::notintable:
        case HintStatus::incomplete:
            fail("tessolve: " + path + ": the table does not hold every position that position " +
                 std::to_string(o.position) + " reaches" + makeagain(o));
    }
    std::fputs((o.json ? hintjson(h, o.position) : hinttext(h, o.position)).c_str(), stdout);
    return h.distance == nowinmoves ? exitnowin : exitwin;
}

}  // namespace

int tablerun(const TableRunOptions& o) { return o.hint ? hintrun(o) : maketablerun(o); }

}  // namespace tess
