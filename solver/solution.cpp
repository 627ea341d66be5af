// Recording and spelling a solution. The recording plays every move again
// with the rules rather than trusting the search's copy of the boards, so
// what lands in the store is what the command loop would have stored.
#include "solver/solution.hpp"

#include <cstdio>

#include "graph/record.hpp"
#include "rules/move.hpp"
#include "rules/notation.hpp"

namespace tess {

namespace {

// How a move went when the rules played it again.
enum class Replay { refused, played, won };

// Picks up, pushes and drops as the keys would.
Replay playmove(Board& b, const SolutionMove& m)
{
    b.cursorx = m.pickx;
    b.cursory = m.picky;
    if (!pickup(b) || b.cursorx != m.fromx || b.cursory != m.fromy) return Replay::refused;
    bool won = false;
    for (std::size_t k = 0; k < m.pushes.size(); ++k) {
        MoveResult r = push(b, m.pushes[k].dx, m.pushes[k].dy);
        if (!piecemoved(r)) return Replay::refused;
        // Only the last push may drop by itself.
        bool last = k + 1 == m.pushes.size();
        if (dropsitself(r) != (last && m.autodrop)) return Replay::refused;
        won = r == MoveResult::won;
    }
    if (b.cursorx != m.tox || b.cursory != m.toy || won != m.won) return Replay::refused;
    dropboard(b);
    return won ? Replay::won : Replay::played;
}

void key(std::string& keys, int code)
{
    if (code >= 256) {
        keys += static_cast<char>(224);
        code -= 256;
    }
    keys += static_cast<char>(code);
}

}  // namespace

RecordReport recordsolution(PosStore& store, Walks& walks, Board& work, const std::vector<SolutionMove>& moves)
{
    RecordReport report;
    std::int32_t cur = 0;
    loadboard(store, work, cur);
    for (const SolutionMove& m : moves) {
        report.failedat = cur;
        Replay played = playmove(work, m);
        if (played == Replay::refused) {
            report.failure = RecordFailure::replay;
            return report;
        }
        checkfull(store);
        DropResult r = recordmove(store, walks, work, cur, {{m.fromx, m.fromy}, {m.tox, m.toy}}, played == Replay::won);
        switch (r.outcome) {
            case DropOutcome::known:
            case DropOutcome::stored:
                cur = r.pos;
                report.lastpos = cur;
                ++report.recorded;
                loadboard(store, work, cur);
                break;
            case DropOutcome::samepos: report.failure = RecordFailure::replay; return report;
            case DropOutcome::gameup: report.failure = RecordFailure::gameup; return report;
            case DropOutcome::givenup:
                report.failure = store.storefull ? RecordFailure::storefull : RecordFailure::linksfull;
                return report;
        }
    }
    return report;
}

std::string movenotation(const SolutionMove& m) { return movenotation(m.fromx, m.fromy, m.tox, m.toy); }

std::string solutionkeys(const std::vector<SolutionMove>& moves)
{
    std::string keys;
    int cx = 0;
    int cy = 0;
    for (const SolutionMove& m : moves) {
        for (; cy > m.picky; --cy) key(keys, keyup);
        for (; cy < m.picky; ++cy) key(keys, keydown);
        for (; cx > m.pickx; --cx) key(keys, keyleft);
        for (; cx < m.pickx; ++cx) key(keys, keyright);
        key(keys, keyenter);
        for (Direction d : m.pushes) {
            if (d.dy < 0) key(keys, keyup);
            if (d.dy > 0) key(keys, keydown);
            if (d.dx < 0) key(keys, keyleft);
            if (d.dx > 0) key(keys, keyright);
        }
        if (!m.autodrop) key(keys, keyenter);
        // The explorer leaves the cursor where the drop found it.
        cx = m.tox;
        cy = m.toy;
    }
    key(keys, keyescape);
    return keys;
}

}  // namespace tess
