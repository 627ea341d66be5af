// The solver's entry for the web edition: tessolve's run between reading the
// files and writing the answer file, over the bytes the page hands in. The
// worker calls solvelevel with the level file and the answer file (or
// none), then reads what came of it through the functions below; the new
// answer file is the image tessolve would have saved beside the level.
#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/answerfile.hpp"
#include "files/levelfile.hpp"
#include "files/messages.hpp"
#include "graph/answers.hpp"
#include "graph/walks.hpp"
#include "rules/level.hpp"
#include "solver/search.hpp"
#include "solver/seentable.hpp"
#include "solver/solution.hpp"
#include "solver/solverun.hpp"

namespace {

using namespace tess;

// tessolve's exit statuses, which solvelevel returns.
constexpr int solved = 0;
constexpr int nosolution = 1;
constexpr int refused = 2;

// What the last run left for the worker to read.
struct Outcome {
    std::string message;  // tessolve's lines, without the last line feed
    std::string moves;    // one move a line, in the panel's notation
    std::string note;     // what the answer file could not take of the solution
    std::vector<std::uint8_t> answers;
    double positions = 0;
    double seconds = 0;  // the search alone, as tessolve's "Time:" line counts it
};

Outcome last;

// The most the solver may hold where the page names no bound: the linear
// memory may grow to 2 GiB, and below that room is kept for the program, the
// level's position store, the allocator's own losses and a table's growth
// past the bound before the search sees it (a search stopped at 384 MiB held
// a heap of 425 MiB), so that the search stops at its own bound, with
// tessolve's message, before the browser refuses memory.
constexpr std::size_t browsermemory = std::size_t{1536} << 20;

EM_JS(void, showprogress, (double positions, int depth), {
    if (Module["onprogress"]) Module["onprogress"](positions, depth);
});

// The lines of a text without the line feed that ends it.
std::string lines(std::string text)
{
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The level as tessolve names it in its messages: NAME.TXT, or the name as
// given when it ends in ".txt" in any case.
std::string levelpathof(std::string name)
{
    std::string end = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ".txt" ? name : name + ".TXT";
}

int refuse(std::string message)
{
    last.message = std::move(message);
    return refused;
}

int run(const std::string& levelpath, std::span<const unsigned char> level,
        std::optional<std::span<const std::uint8_t>> answers, const SearchOptions& options, const LimitSources& sources)
{
    auto board = std::make_unique<Board>();
    setlevelbytes(*board, level);
    measurelevel(*board);
    if (std::string refusal = levelrefusal(*board, levelpath); !refusal.empty()) return refuse(refusal);
    auto store = std::make_unique<PosStore>();
    // The answer file is written again, so a damaged one is refused, as
    // tessolve refuses it.
    if (takeanswers(*store, *board, answers) == AnswerLoad::damaged)
        return refuse(problemat(levelpath.substr(0, levelpath.size() - 4) + ".AWR", damagedreason));
    loadboard(*store, *board, 0);
    if (std::string refusal = startrefusal(*board, levelpath); !refusal.empty()) return refuse(refusal);

    auto solver = std::make_unique<Solver>();
    setupsolver(*solver, *board);
    const double started = emscripten_get_now();
    SearchResult result = solve(*solver, options);
    last.seconds = (emscripten_get_now() - started) / 1000;
    last.positions = static_cast<double>(result.positions);
    if (result.outcome != SearchOutcome::solved) {
        last.message = lines(outcometext(result, options, sources));
        return result.outcome == SearchOutcome::nosolution ? nosolution : refused;
    }
    last.message = outcomeline(result);
    for (const SolutionMove& m : result.moves) last.moves += movenotation(m) + "\n";
    auto walks = std::make_unique<Walks>();
    RecordReport r = recordsolution(*store, *walks, *board, result.moves);
    last.note = lines(recordingtext(*store, r, result));
    std::span<const std::uint8_t> image = answerimage(*store);
    if (image.empty()) return refuse(std::string(cantsavemessage));
    last.answers.assign(image.begin(), image.end());
    return solved;
}

}  // namespace

extern "C" {

// Solves the level file `level` from the answer file `answers` (answerlength
// bytes; a negative length for none) on `threads` threads, with at most
// maxpositions positions (0 for no bound of its own) and maxmemory bytes (0
// for the most the browser gives).
// Returns 0 solved, 1 no solution, 2 refused or a limit reached, as
// tessolve's exit status says. Progress goes to Module.onprogress(positions,
// depth) a few times a second.
EMSCRIPTEN_KEEPALIVE int solvelevel(const char* levelname, const unsigned char* level, int levellength,
                                    const std::uint8_t* answers, int answerlength, int threads, double maxpositions,
                                    double maxmemory)
{
    last = {};
    SearchOptions options;
    LimitSources sources;
    options.maxpositions = seencapacity;
    if (maxpositions >= 1) {
        options.maxpositions = static_cast<std::int64_t>(std::min<double>(maxpositions, seencapacity));
        sources.positions = "maxPositions";
    }
    options.maxmemory = browsermemory;
    sources.memory = "the most the browser gives the solver";
    if (maxmemory >= 1) {
        options.maxmemory = static_cast<std::size_t>(std::min<double>(maxmemory, browsermemory));
        sources.memory = "maxMemory";
    }
    options.threads = std::clamp(threads, 1, maxthreads);
    double lastshown = 0;
    options.progress = [&](const SearchProgress& p) {
        double now = emscripten_get_now();
        if (now - lastshown < 100) return;
        lastshown = now;
        showprogress(static_cast<double>(p.positions), p.depth);
    };
    std::optional<std::span<const std::uint8_t>> image;
    if (answerlength >= 0) image = std::span<const std::uint8_t>(answers, static_cast<std::size_t>(answerlength));
    return run(levelpathof(levelname), {level, static_cast<std::size_t>(std::max(levellength, 0))}, image, options,
               sources);
}

EMSCRIPTEN_KEEPALIVE const char* solvemessage() { return last.message.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* solvemoves() { return last.moves.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* solvenote() { return last.note.c_str(); }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* solveanswers() { return last.answers.data(); }
EMSCRIPTEN_KEEPALIVE int solveanswerlength() { return static_cast<int>(last.answers.size()); }
EMSCRIPTEN_KEEPALIVE double solvepositions() { return last.positions; }
EMSCRIPTEN_KEEPALIVE double solveseconds() { return last.seconds; }
}
