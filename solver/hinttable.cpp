// Finding, checking and making the hint's table. A table that is there but
// damaged, or made for another start, is refused and left alone: it is the
// user's to make again, and the words say how.
#include "solver/hinttable.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "files/messages.hpp"
#include "solver/tablebuild.hpp"

namespace tess {

namespace {

std::string makewith(const HintTableRequest& r) { return "tessolve --table " + r.name; }

// A missing table made here; the report says how that went.
void maketable(HintTable& t, const HintTableRequest& r, const Board& start, HintTableReport& report)
{
    if (start.areawidth == 0 || start.areaheight == 0) {
        report.state = HintTableState::none;
        report.problem = problemat(report.path, "there is no table, and a board without a cell has none");
        return;
    }
    SearchOptions options = r.search;
    options.maxpositions = std::min<std::int64_t>(options.maxpositions, hinttablepositions);
    if (r.making) r.making();
    auto solver = std::make_unique<Solver>();
    setupsolver(*solver, start);
    TableBuild b = buildtable(*solver, options);
    if (b.search.outcome == SearchOutcome::failed) {
        report.state = HintTableState::failed;
        report.problem = b.search.failure;
        return;
    }
    if (!b.built && b.search.outcome == SearchOutcome::limit) {
        const bool ours =
            b.search.limit == LimitKind::positions && options.maxpositions == hinttablepositions && !r.positionsgiven;
        report.state = HintTableState::none;
        report.problem =
            problemat(report.path, "there is no table, and " +
                                       (ours ? "the level has more positions than a hint makes a table of (" +
                                                   std::to_string(hinttablepositions) + ")"
                                             : "no table was made: " + tablelimitreason(b.search, options, r.sources)) +
                                       "; make it with " + makewith(r));
        return;
    }
    if (!b.built) {
        report.state = HintTableState::failed;
        report.problem = b.failure;
        return;
    }
    t.made = std::move(b.header);
    t.made.insert(t.made.end(), b.records.begin(), b.records.end());
    const std::span<const std::uint8_t> header(t.made.data(), t.made.size() - b.records.size());
    const std::span<const std::uint8_t> records(t.made.data() + header.size(), b.records.size());
    if (!r.keep) return;
    if (int e = savetable(report.path, header, records); e != 0)
        report.made = systemproblem("write", report.path, e) + "; the hints come from a table made for this run alone";
    else
        report.made = problemat(report.path,
                                "made the table for the hints: " + std::to_string(b.figures.positions) + " positions");
}

}  // namespace

std::string tablelimitreason(const SearchResult& r, const SearchOptions& options, const LimitSources& sources)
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

HintTableReport openhinttable(HintTable& t, const HintTableRequest& r, const Board& start)
{
    HintTableReport report;
    report.path = tablename(r.answerstem);
    std::span<const std::uint8_t> bytes;
    if (int e = t.file.open(report.path, !r.readwhole); e == ENOENT) {
        maketable(t, r, start, report);
        if (report.state != HintTableState::ready) return report;
        bytes = t.made;
    } else if (e != 0) {
        report.state = HintTableState::refused;
        report.problem = "cannot open " + report.path + ": " + std::strerror(e);
        return report;
    } else {
        bytes = t.file.bytes();
    }
    std::string why;
    switch (readtable(t.table, bytes, start, why)) {
        case TableRead::good: break;
        case TableRead::damaged:
            report.state = HintTableState::refused;
            report.problem =
                problemat(report.path, "the table is damaged: " + why + "; make it again with " + makewith(r));
            break;
        case TableRead::otherlevel:
            report.state = HintTableState::refused;
            report.problem = problemat(report.path,
                                       "the table was made for another level, or for an older text of this one; "
                                       "make it again with " +
                                           makewith(r));
            break;
    }
    return report;
}

}  // namespace tess
