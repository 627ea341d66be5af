// The checks and the lines of a solving run. Every figure is counted as the
// search counts it, and every line is worded once, here, for all front ends.
#include "solver/solverun.hpp"

#include "files/messages.hpp"
#include "rules/level.hpp"

namespace tess {

namespace {

// "1 position", "2 positions".
std::string counted(long long n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// True when a cell of the measured area holds the "@" piece.
bool hasplayer(const Board& b)
{
    for (int x = 0; x < b.areawidth; ++x)
        for (int y = 0; y < b.areaheight; ++y)
            if (tilecode(b.board[x][y]) == playertile) return true;
    return false;
}

// True when a cell of the measured area holds a slider of the given code:
// the slider rule keeps such a piece from ever winning.
bool hasslider(const Board& b, cellword code)
{
    for (int x = 0; x < b.areawidth; ++x)
        for (int y = 0; y < b.areaheight; ++y)
            if (tilecode(b.board[x][y]) == (code | sliderflag)) return true;
    return false;
}

// What ended a search that found no solution.
const char* unsolvedtext(const SearchResult& r)
{
    if (r.outcome == SearchOutcome::nosolution) return "No solution";
    switch (r.limit) {
        case LimitKind::memory: return "Memory limit reached";
        case LimitKind::movestates: return "A single move reaches too many boards";
        default: return "Position limit reached";
    }
}

// A size in the largest unit of 1024s that divides it, else in whole MiB.
std::string sizetext(std::size_t bytes)
{
    constexpr const char* units[] = {"GiB", "MiB", "KiB"};
    for (int k = 0; k < 3; ++k) {
        std::size_t unit = std::size_t{1} << (30 - 10 * k);
        if (bytes >= unit && bytes % unit == 0) return std::to_string(bytes / unit) + " " + units[k];
    }
    if (bytes >= (std::size_t{1} << 20)) return std::to_string(bytes >> 20) + " MiB";
    return counted(static_cast<long long>(bytes), "byte", "bytes");
}

// The line after a limit: how far the search got complete, how many
// positions it saw, and which limit stopped it.
std::string limitnote(const SearchResult& r, const SearchOptions& o, const LimitSources& sources)
{
    std::string seen = counted(r.positions, "position", "positions") + " seen";
    std::string note = r.depth > 0 ? "No solution of up to " + counted(r.depth, "move", "moves") +
                                         ": the search was complete to that depth, with " + seen
                                   : "The search was not complete to any depth, with " + seen;
    switch (r.limit) {
        case LimitKind::memory:
            note += "; it stopped at the memory limit of " + sizetext(o.maxmemory) + " (" + sources.memory + ").";
            break;
        case LimitKind::movestates: note += "; it stopped at a move that passes too many boards."; break;
        default:
            note +=
                !sources.positions.empty()
                    ? "; it stopped at the limit of " + counted(o.maxpositions, "position", "positions") + " (" +
                          sources.positions + ")."
                    : "; it stopped at the most positions the search numbers, " + std::to_string(seencapacity) + ".";
            break;
    }
    return note;
}

std::string movesrange(int first, int last)
{
    return first == last ? "move " + std::to_string(first)
                         : "moves " + std::to_string(first) + " to " + std::to_string(last);
}

}  // namespace

std::string levelrefusal(const Board& b, std::string_view levelpath)
{
    if (!levelfits(b)) return problemat(levelpath, toolargereason(b.boardwidth, b.boardheight, maxside));
    if (b.boardwidth == 0 || b.boardheight == 0)
        return problemat(levelpath, "an empty board: no row of its grid ends with a line end");
    return {};
}

std::string startrefusal(const Board& b, std::string_view levelpath)
{
    if (hasplayer(b)) return {};
    if (hasslider(b, playertile)) return problemat(levelpath, "no \"@\" piece that can win");
    return problemat(levelpath, "no \"@\" piece: there is nothing to solve");
}

std::string outcomeline(const SearchResult& result)
{
    if (result.outcome == SearchOutcome::solved)
        return "Solution: " + counted(static_cast<long long>(result.moves.size()), "move", "moves");
    if (result.outcome == SearchOutcome::explored)
        return "Every position explored: " + counted(result.positions, "position", "positions") + ".";
    return std::string(unsolvedtext(result)) + ": " + counted(result.positions, "position", "positions") + " explored.";
}

std::string outcometext(const SearchResult& result, const SearchOptions& options, const LimitSources& sources)
{
    std::string text = outcomeline(result) + "\n";
    switch (result.outcome) {
        case SearchOutcome::solved:
            for (const SolutionMove& m : result.moves) text += movenotation(m) + "\n";
            text += "Positions explored: " + std::to_string(result.positions) + "\n";
            break;
        case SearchOutcome::limit: text += limitnote(result, options, sources) + "\n"; break;
        case SearchOutcome::nosolution:
        case SearchOutcome::explored: break;
        // A failed disk is said by the front end, which writes nothing more.
        case SearchOutcome::failed: text = result.failure + "\n"; break;
    }
    return text;
}

std::string recordingtext(const PosStore& store, const RecordReport& r, const SearchResult& result)
{
    int total = static_cast<int>(result.moves.size());
    if (r.failure == RecordFailure::none) {
        if (!iswon(store, r.lastpos))
            return "Position #" + std::to_string(r.lastpos) +
                   " held the final board already, without a win, so it is not marked won.\n";
        return {};
    }
    std::string what = "Could not record " + movesrange(r.recorded + 1, total) + ": ";
    switch (r.failure) {
        case RecordFailure::storefull: return what + "the position store is full.\n";
        case RecordFailure::linksfull:
            return what + "position #" + std::to_string(r.failedat) + " already has 20 moves.\n";
        case RecordFailure::gameup: return what + "no free slot.\n";
        case RecordFailure::replay:
            return what + "the rules did not play move " + std::to_string(r.recorded + 1) + " as found.\n";
        case RecordFailure::none: break;
    }
    return {};
}

std::string storedtext(const StoreReport& r)
{
    std::string text = "Stored " + counted(r.stored, "more position", "more positions") + " of the search.\n";
    if (r.linksfull > 0)
        text += counted(r.linksfull, "move was", "moves were") +
                " not stored: " + (r.linksfull == 1 ? "its position already has" : "their positions already have") +
                " 20 explored moves.\n";
    if (r.storefull > 0)
        text += counted(r.storefull, "move was", "moves were") + " not stored: the position store is full.\n";
    return text;
}

}  // namespace tess
