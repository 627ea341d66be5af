// The table made step by step: the whole search, the graph read back from
// it with each board's values counted on the way, the moves to a win and
// the figures, the codec from the values, the records packed in the order
// of the positions' numbers and then sorted. Every step is the same for the
// search in memory and on disk and for any count of threads, so the table
// is too.
#include "solver/tablebuild.hpp"

#include <algorithm>
#include <atomic>
#include <new>

#include "graph/leveltable.hpp"
#include "solver/searchtables.hpp"
#include "solver/tablegraph.hpp"
#include "solver/tablepass.hpp"
#include "solver/tablerecords.hpp"

namespace tess {

namespace {

// The codec of the table: the values counted while the graph was read,
// then how many cells any board has away from the commonest values.
bool makecodec(Solver& s, Crew& crew, const std::vector<CellCounts>& counts, const std::vector<std::uint16_t>& base,
               TableCodec& codec, std::string& failure)
{
    std::vector<std::vector<std::uint16_t>> palettes;
    std::vector<std::uint16_t> usual;
    palettesof(counts, base, palettes, usual);
    std::uint32_t baseaway = 0;
    for (std::size_t k = 0; k < base.size(); ++k) baseaway += base[k] != usual[k] ? 1 : 0;
    std::vector<std::uint32_t> away(static_cast<std::size_t>(crew.size()), 0);
    if (!readboards(
            s, crew,
            [&](int member, std::int64_t, const std::vector<CellValue>& changes) {
                auto& most = away[static_cast<std::size_t>(member)];
                most = std::max(most, cellsaway(base, usual, baseaway, changes));
            },
            failure))
        return false;
    maketablecodec(codec, s.tables->start, std::move(palettes), usual, *std::max_element(away.begin(), away.end()));
    return true;
}

// Each position's record, in the order of the numbers.
bool makerecords(Solver& s, Crew& crew, const TableCodec& codec, const TableLayout& layout, const TableGraph& g,
                 const std::vector<std::uint16_t>& usual, std::vector<std::uint8_t>& records, std::string& failure)
{
    records.assign(static_cast<std::size_t>(g.positions) * layout.recordbytes, 0);
    const TableBase base = tablebase(codec, usual);
    std::vector<std::vector<std::uint8_t>> keys(static_cast<std::size_t>(crew.size()),
                                                std::vector<std::uint8_t>(std::max<std::size_t>(keybytes(codec), 1)));
    std::atomic<std::int64_t> unwritten{-1};
    if (!readboards(
            s, crew,
            [&](int member, std::int64_t i, const std::vector<CellValue>& changes) {
                std::uint8_t* key = keys[static_cast<std::size_t>(member)].data();
                const auto k = static_cast<std::size_t>(i);
                if (!encodechanges(codec, base, changes, key)) {
                    unwritten = i;
                    return;
                }
                putrecord(codec, layout, key, g.depth[k], g.distance[k], records.data() + k * layout.recordbytes);
            },
            failure))
        return false;
    if (unwritten >= 0) {
        failure = "the table cannot write the board of position " + std::to_string(unwritten.load());
        return false;
    }
    return true;
}

}  // namespace

bool tableofsearch(Solver& s, const SearchResult& result, int threads, TableBuild& out, const TableProgress& progress)
{
    Crew crew(std::clamp(threads, 1, maxthreads));
    const WonBits& wins = searchwins(s);
    const std::vector<std::uint16_t> usual = searchusual(s);
    try {
        TableGraph g;
        startgraph(g, result.positions);
        std::vector<CellCounts> counts(static_cast<std::size_t>(crew.size()));
        if (!readmoves(
                s, crew, result.expanded,
                [&](int member, std::int64_t, const std::vector<CellValue>& changes) {
                    counts[static_cast<std::size_t>(member)].count(changes);
                },
                [&](TableBatch& b) {
                    const auto read = b.first + static_cast<std::int64_t>(b.parents.size());
                    takebatch(g, b);
                    if (progress) progress(read, result.positions);
                },
                out.failure))
            return false;
        turngraph(g, crew);
        workdistances(g, wins, crew);
        out.figures = graphfigures(g, wins);
        out.moves = g.moves;
        // Only the moves from the start and to a win are kept past here.
        std::vector<std::uint64_t>().swap(g.firstsource);
        std::vector<std::uint32_t>().swap(g.sources);
        std::vector<std::uint32_t>().swap(g.nearest);
        TableCodec codec;
        if (!makecodec(s, crew, counts, usual, codec, out.failure)) return false;
        counts.clear();
        const TableLayout layout = tablelayout(codec, g.maxdepth, g.maxdistance);
        if (!makerecords(s, crew, codec, layout, g, usual, out.records, out.failure)) return false;
        sortrecords(out.records, layout.recordbytes, crew);
        out.header = tableheader(codec, layout, out.figures, out.records);
    } catch (const std::bad_alloc&) {
        out.failure = "there is not memory enough for the table of " + std::to_string(result.positions) + " positions";
        out.records = {};
        return false;
    }
    out.built = true;
    return true;
}

TableBuild buildtable(Solver& s, SearchOptions options, const TableProgress& progress)
{
    options.whole = true;
    options.maxpositions = std::min(options.maxpositions, tablecapacity);
    TableBuild out;
    out.search = solve(s, options);
    if (out.search.outcome == SearchOutcome::explored) tableofsearch(s, out.search, options.threads, out, progress);
    return out;
}

}  // namespace tess
