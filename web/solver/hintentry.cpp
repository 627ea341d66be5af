// The hint for the web edition: tessolve --hint over the bytes the page hands
// in. The level's table is made in memory the first time a hint is asked
// for that level and kept for the next ones, so that later hints only look
// positions up. The worker calls hintlevel with the level file, the answer
// file and a stored position, then reads the hint as JSON (hintjson's) or
// the reason there is none.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "files/answerfile.hpp"
#include "files/levelfile.hpp"
#include "files/messages.hpp"
#include "graph/leveltable.hpp"
#include "graph/posstore.hpp"
#include "graph/tablehint.hpp"
#include "rules/level.hpp"
#include "rules/movesearch.hpp"
#include "rules/relabel.hpp"
#include "solver/hinttable.hpp"
#include "solver/solverun.hpp"
#include "solver/tablebuild.hpp"

namespace {

using namespace tess;

// hintlevel's answers, as tessolve --hint's exit statuses.
constexpr int hintgiven = 0;  // a hint, with a way to a win
constexpr int hintnowin = 1;  // a hint, and no win from the position
constexpr int nohint = 2;     // no hint can be given: hintreason says why
constexpr int toolarge = 3;   // the level has more positions than a hint makes a table of

// A level's table as its bytes, kept under the level file's own bytes: a
// changed text is another level.
struct KeptTable {
    std::vector<std::uint8_t> bytes;
    LevelTable table;
};

std::map<std::string, std::unique_ptr<KeptTable>> tables;

// The levels found larger than a hint makes a table of, so that the next
// hint says so at once rather than searching again.
std::set<std::string> toolargelevels;

struct HintOutcome {
    std::string json;
    std::string reason;
};

HintOutcome last;

int refuse(int status, std::string reason)
{
    last.reason = std::move(reason);
    return status;
}

// The level's table, made here where it is not kept yet; null with a status
// where it cannot be.
KeptTable* tablefor(const std::string& key, const Board& start, int& status)
{
    if (auto it = tables.find(key); it != tables.end()) return it->second.get();
    if (toolargelevels.contains(key)) {
        status = refuse(toolarge, std::to_string(hinttablepositions));
        return nullptr;
    }
    if (start.areawidth == 0 || start.areaheight == 0) {
        status = refuse(nohint, "a board without a cell has no moves to hint at");
        return nullptr;
    }
    SearchOptions options;
    options.maxpositions = hinttablepositions;
    auto solver = std::make_unique<Solver>();
    setupsolver(*solver, start);
    TableBuild b = buildtable(*solver, options);
    solver.reset();
    if (!b.built && b.search.outcome == SearchOutcome::limit && b.search.limit == LimitKind::positions) {
        toolargelevels.insert(key);
        status = refuse(toolarge, std::to_string(hinttablepositions));
        return nullptr;
    }
    if (!b.built) {
        status = refuse(nohint, b.search.outcome == SearchOutcome::limit ? tablelimitreason(b.search, options, {})
                                                                         : b.search.failure + b.failure);
        return nullptr;
    }
    auto kept = std::make_unique<KeptTable>();
    kept->bytes = std::move(b.header);
    kept->bytes.insert(kept->bytes.end(), b.records.begin(), b.records.end());
    std::string why;
    if (readtable(kept->table, kept->bytes, start, why) != TableRead::good) {
        status = refuse(nohint, "the table made for it does not read back: " + why);
        return nullptr;
    }
    return tables.emplace(key, std::move(kept)).first->second.get();
}

}  // namespace

extern "C" {

// The hint for stored position `position` of the answer file `answers`
// (answerlength bytes, negative for none) of the level file `level` (its
// messages name it levelname.TXT), as
// tessolve --hint --position gives it. Returns 0 (a way to a win) or 1 (no
// win), with hintjsontext(); else 2 with hintreason(), or 3 where the level
// is larger than a hint makes a table of (hintreason(): that bound).
EMSCRIPTEN_KEEPALIVE int hintlevel(const char* levelname, const unsigned char* level, int levellength,
                                   const std::uint8_t* answers, int answerlength, int position)
{
    last = {};
    const std::string levelpath = std::string(levelname) + ".TXT";
    const std::span<const unsigned char> text(level, static_cast<std::size_t>(std::max(levellength, 0)));
    auto board = std::make_unique<Board>();
    setlevelbytes(*board, text);
    measurelevel(*board);
    if (std::string refusal = levelrefusal(*board, levelpath); !refusal.empty()) return refuse(nohint, refusal);
    auto start = std::make_unique<Board>(*board);
    parselevel(*start);
    relabelpieces(*start);
    if (std::string refusal = startrefusal(*start, levelpath); !refusal.empty()) return refuse(nohint, refusal);

    // The position's board, from the answer file as tessolve reads it.
    auto shown = std::make_unique<Board>(*start);
    bool won = false;
    if (position != 0) {
        auto store = std::make_unique<PosStore>();
        std::optional<std::span<const std::uint8_t>> image;
        if (answerlength >= 0) image = std::span<const std::uint8_t>(answers, static_cast<std::size_t>(answerlength));
        auto measured = std::make_unique<Board>(*board);
        if (!image || takeanswers(*store, *measured, image) != AnswerLoad::loaded)
            return refuse(nohint, image ? std::string(damagedreason) : "there is no answer file");
        if (position < 0 || !slotused(*store, position))
            return refuse(nohint, "position " + std::to_string(position) + " is not stored");
        loadboard(*store, *shown, position);
        won = iswon(*store, position);
    }

    int status = nohint;
    KeptTable* kept = tablefor(std::string(text.begin(), text.end()), *start, status);
    if (!kept) return status;
    auto moves = std::make_unique<MoveSearch>();
    Hint h = tablehint(kept->table, *moves, *shown, position == 0);
    // A position the answer file holds as won is won, whatever the table
    // says of its board, as tessolve --hint says it.
    if (won && h.status == HintStatus::given) {
        h.distance = 0;
        h.moves.clear();
    }
    if (h.status != HintStatus::given)
        return refuse(nohint, "the level's table does not hold every position that this one reaches");
    last.json = hintjson(h, position);
    return h.distance == nowinmoves ? hintnowin : hintgiven;
}

EMSCRIPTEN_KEEPALIVE const char* hintjsontext() { return last.json.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* hintreason() { return last.reason.c_str(); }

// How many levels' tables are kept, for the page's tests and figures.
EMSCRIPTEN_KEEPALIVE int hinttables() { return static_cast<int>(tables.size()); }
}
