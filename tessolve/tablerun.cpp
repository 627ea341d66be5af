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
#include "files/messages.hpp"
#include "files/tablefile.hpp"
#include "graph/leveltable.hpp"
#include "graph/tablehint.hpp"
#include "rules/level.hpp"
#include "rules/relabel.hpp"
#include "solver/hinttable.hpp"
#include "solver/tablebuild.hpp"

namespace tess {

namespace {

constexpr int exitwin = 0;
constexpr int exitnowin = 1;
constexpr int exitfailure = 2;

// Says "tessolve: PROBLEM" and ends the run with 2.
[[noreturn]] void fail(const std::string& problem)
{
    std::fflush(stdout);
    std::fputs(messageline("tessolve", problem).c_str(), stderr);
    std::exit(exitfailure);
}

// The level opened, read and measured into b, refused where nothing can be
// searched; the start, position 0 as the explorer builds it, into start.
void openforrun(LevelRun& run, const std::string& name, RunWrites writes, Board& b, Board& start)
{
    const LevelOpen opened = openlevel(run, name, writes, b);
    if (!run.original.empty())
        std::fputs(messageline("tessolve", problemat(run.original, "working on its copy " + run.path.level)).c_str(),
                   stderr);
    const std::string& levelpath = run.path.level;
    if (opened != LevelOpen::opened) fail(openproblem(run, opened, name, "tessolve"));
    if (const int line = run.file.mixedline(); line != 0)
        std::fputs(messageline("tessolve", problemat(levelpath, mixedlinereason(line))).c_str(), stderr);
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
    if (t.search.outcome == SearchOutcome::failed) fail(t.search.failure);
    return t;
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
                    tablelimitreason(t.search, o.search, o.sources).c_str());
        return exitfailure;
    }
    if (!t.built) fail(t.failure);
    const int status = t.figures.shortest < 0 ? exitnowin : exitwin;
    if (o.json) {
        std::fputs(tablefiguresjson(t.figures).c_str(), stdout);
    } else {
        std::fputs(tablefigurestext(t.figures).c_str(), stdout);
        std::printf("Time: %.2f s\n", seconds);
    }
    if (o.dryrun) return status;
    const std::string path = tablename(run.path.answerstem);
    if (int e = savetable(path, t.header, t.records); e != 0) fail(systemproblem("write", path, e));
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
        case AnswerLoad::damaged: fail(problemat(answers, damagedreason));
        case AnswerLoad::fresh:
        case AnswerLoad::unreadable: fail(systemproblem("open", answers, errno));
    }
    if (!slotused(*store, n)) fail(problemat(answers, "position " + std::to_string(n) + " is not stored"));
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

    HintTable table;
    HintTableRequest request;
    request.answerstem = run.path.answerstem;
    request.name = o.name;
    request.search = o.search;
    request.sources = o.sources;
    request.positionsgiven = o.positionsgiven;
    // With --dry-run a missing table serves this hint alone.
    request.keep = !o.dryrun;
    const HintTableReport report = openhinttable(table, request, *start);
    if (o.clearprogress) o.clearprogress();
    if (!report.made.empty()) std::fputs(messageline("tessolve", report.made).c_str(), stderr);
    if (report.state != HintTableState::ready) fail(report.problem);
    const std::string& path = report.path;
    auto moves = std::make_unique<MoveSearch>();
    Hint h = tablehint(table.table, *moves, *position, o.position == 0);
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
            fail(path + ": the table is damaged: a block of its records does not match its checksum" + makeagain(o));
        case HintStatus::notintable:
        case HintStatus::incomplete:
            fail(path + ": the table does not hold every position that position " + std::to_string(o.position) +
                 " reaches" + makeagain(o));
    }
    std::fputs((o.json ? hintjson(h, o.position) : hinttext(h, o.position)).c_str(), stdout);
    return h.distance == nowinmoves ? exitnowin : exitwin;
}

}  // namespace

int tablerun(const TableRunOptions& o) { return o.hint ? hintrun(o) : maketablerun(o); }

}  // namespace tess
