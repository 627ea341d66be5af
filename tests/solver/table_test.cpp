// The level's table held against a graph the test finds by itself: a plain
// breadth-first search over the rules' move enumeration, every board kept
// whole, every move's target looked up, the won flag of a position taken
// from the move that first reached it, and won positions left without
// moves; then a plain breadth-first search backwards from the won
// positions and from the win that every winning move leads to. Its figures
// and every position's moves from the start and to a win must be the
// table's, on the bundled levels that fit and on random small levels; the
// table is the same byte for byte on any count of threads and on disk; a
// table that is cut, changed or made for another start is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "files/runfile.hpp"
#include "graph/leveltable.hpp"
#include "graph/tablehint.hpp"
#include "rules/relabel.hpp"
#include "solver/bigcount.hpp"
#include "solver/tablebuild.hpp"
#include "tests/solver/solverharness.hpp"
#include "tests/support/sanitized.hpp"
#include "tests/support/tempdir.hpp"

namespace tess::testing {
namespace {

#if defined(__EMSCRIPTEN__)
constexpr bool slowbuild = true;
#else
constexpr bool slowbuild = sanitized;
#endif

// The largest level whose whole graph the test finds: a hint's own bound
// natively, less where every step is checked.
constexpr std::size_t mostpositions = slowbuild ? 100'000 : 1'000'000;

// Every position the start reaches and its moves, found without the
// solver: each board kept as its non-wall cells, one byte a cellword.
struct WholeGraph {
    const Board* start = nullptr;
    std::vector<Place> cells;
    std::map<cellword, std::uint8_t> codes;
    std::vector<cellword> values;
    std::size_t width = 0;  // bytes of a board
    std::vector<std::uint8_t> boards;
    std::vector<std::uint32_t> slots;  // open addressing: position + 1, 0 empty
    std::vector<std::uint8_t> won;
    std::vector<std::uint32_t> depth;
    std::vector<std::vector<std::uint32_t>> moves;  // the positions each one's moves reach, each once
    std::vector<std::vector<bool>> wins;            // whether a move to each of them wins
    std::vector<std::uint32_t> distance;            // to the nearest win, nowinmoves for none
    bool toolarge = false;

    std::size_t count() const { return won.size(); }

    std::string keyof(const Board& b)
    {
        std::string key(width, '\0');
        for (std::size_t k = 0; k < cells.size(); ++k) {
            const cellword v = b.board[cells[k].x][cells[k].y];
            auto it = codes.try_emplace(v, static_cast<std::uint8_t>(values.size())).first;
            if (it->second == values.size()) values.push_back(v);
            key[k] = static_cast<char>(it->second);
        }
        return key;
    }

    std::string_view keyat(std::size_t i) const
    {
        return {reinterpret_cast<const char*>(boards.data()) + i * width, width};
    }

    void boardof(std::size_t i, Board& b) const
    {
        b = *start;
        for (std::size_t k = 0; k < cells.size(); ++k) b.board[cells[k].x][cells[k].y] = values[boards[i * width + k]];
    }

    // The position of the key, added where it is new.
    std::uint32_t find(const std::string& key, bool& added)
    {
        if (2 * count() + 2 > slots.size()) {
            std::vector<std::uint32_t> old(std::max<std::size_t>(64, 2 * slots.size()), 0);
            old.swap(slots);
            for (std::uint32_t s : old)
                if (s != 0) {
                    std::size_t h = std::hash<std::string_view>()(keyat(s - 1)) & (slots.size() - 1);
                    while (slots[h] != 0) h = (h + 1) & (slots.size() - 1);
                    slots[h] = s;
                }
        }
        std::size_t h = std::hash<std::string_view>()(key) & (slots.size() - 1);
        for (; slots[h] != 0; h = (h + 1) & (slots.size() - 1))
            if (keyat(slots[h] - 1) == key) {
                added = false;
                return slots[h] - 1;
            }
        added = true;
        slots[h] = static_cast<std::uint32_t>(count() + 1);
        boards.insert(boards.end(), key.begin(), key.end());
        won.push_back(0);
        depth.push_back(0);
        moves.emplace_back();
        wins.emplace_back();
        return static_cast<std::uint32_t>(count() - 1);
    }
};

std::unique_ptr<WholeGraph> wholegraph(const Board& start, std::size_t most)
{
    auto g = std::make_unique<WholeGraph>();
    g->start = &start;
    for (int x = 0; x < start.areawidth; ++x)
        for (int y = 0; y < start.areaheight; ++y)
            if (start.board[x][y] != walltile)
                g->cells.push_back({static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)});
    g->width = g->cells.size();
    bool added = false;
    g->find(g->keyof(start), added);
    auto work = std::make_unique<Board>();
    MoveSearch search;
    for (std::size_t i = 0; i < g->count(); ++i) {
        if (g->won[i]) continue;
        g->boardof(i, *work);
        std::map<std::uint32_t, bool> to;
        eachmove(search, *work, i == 0, [&](const FoundMove& f, const Board&) {
            const std::uint32_t j = g->find(g->keyof(*work), added);
            if (added) {
                g->won[j] = f.won ? 1 : 0;
                g->depth[j] = g->depth[i] + 1;
            }
            if (j != i) to[j] = to[j] || f.won;
            return Flow::go;
        });
        for (const auto& [j, won] : to) {
            g->moves[i].push_back(j);
            g->wins[i].push_back(won);
        }
        if (g->count() > most) {
            g->toolarge = true;
            return g;
        }
    }
    // Backwards from the won positions and from one more, the win itself,
    // which every winning move leads to.
    const std::size_t win = g->count();
    std::vector<std::vector<std::uint32_t>> from(win + 1);
    for (std::size_t i = 0; i < win; ++i)
        for (std::size_t k = 0; k < g->moves[i].size(); ++k)
            from[g->wins[i][k] ? win : g->moves[i][k]].push_back(static_cast<std::uint32_t>(i));
    std::vector<std::uint32_t> distance(win + 1, nowinmoves);
    std::vector<std::size_t> queue;
    for (std::size_t i = 0; i <= win; ++i)
        if (i == win || g->won[i]) {
            distance[i] = 0;
            queue.push_back(i);
        }
    for (std::size_t q = 0; q < queue.size(); ++q)
        for (std::uint32_t p : from[queue[q]])
            if (distance[p] == nowinmoves) {
                distance[p] = distance[queue[q]] + 1;
                queue.push_back(p);
            }
    g->distance.assign(distance.begin(), distance.end() - 1);
    return g;
}

// The figures of the test's own graph.
TableFigures figuresof(const WholeGraph& g)
{
    TableFigures f;
    f.positions = static_cast<std::int64_t>(g.count());
    std::map<std::int64_t, std::int64_t> traps;
    for (std::size_t i = 0; i < g.count(); ++i) {
        f.won += g.won[i];
        if (g.distance[i] == nowinmoves) continue;
        ++f.winnable;
        if (f.bydistance.size() <= g.distance[i]) f.bydistance.resize(g.distance[i] + 1, 0);
        ++f.bydistance[g.distance[i]];
        for (std::size_t k = 0; k < g.moves[i].size(); ++k)
            if (!g.wins[i][k] && g.distance[g.moves[i][k]] == nowinmoves) ++traps[g.depth[i]];
    }
    f.dead = f.positions - f.winnable;
    for (const auto& [depth, count] : traps) {
        f.trapsbydepth.push_back({depth, count});
        f.traps += count;
    }
    if (g.distance[0] == nowinmoves) return f;
    // The ways from the start, in the order of the positions, which is the
    // order of their moves from the start: a way ends with a winning move
    // or on a won position.
    const std::uint32_t shortest = g.distance[0];
    f.shortest = shortest;
    std::vector<std::uint64_t> ways(g.count(), 0);
    ways[0] = 1;
    std::uint64_t solutions = 0;
    for (std::size_t i = 0; i < g.count(); ++i) {
        if (ways[i] == 0) continue;
        if (g.distance[i] == 0) {
            EXPECT_FALSE(__builtin_add_overflow(solutions, ways[i], &solutions));
            continue;
        }
        int nearer = 0;
        for (std::size_t k = 0; k < g.moves[i].size(); ++k) {
            const std::uint32_t t = g.moves[i][k];
            if (g.wins[i][k] && g.distance[i] == 1) {
                ++nearer;
                EXPECT_FALSE(__builtin_add_overflow(solutions, ways[i], &solutions));
            } else if (g.distance[t] != nowinmoves && g.distance[t] + 1 == g.distance[i]) {
                ++nearer;
                EXPECT_FALSE(__builtin_add_overflow(ways[t], ways[i], &ways[t]));
            }
        }
        if (nearer == 1) ++f.forced;
    }
    f.solutions = std::to_string(solutions);
    return f;
}

void expectsamefigures(const TableFigures& got, const TableFigures& want)
{
    EXPECT_EQ(got.positions, want.positions);
    EXPECT_EQ(got.won, want.won);
    EXPECT_EQ(got.winnable, want.winnable);
    EXPECT_EQ(got.dead, want.dead);
    EXPECT_EQ(got.shortest, want.shortest);
    EXPECT_EQ(got.solutions, want.solutions);
    EXPECT_EQ(got.forced, want.forced);
    EXPECT_EQ(got.traps, want.traps);
    ASSERT_EQ(got.trapsbydepth.size(), want.trapsbydepth.size());
    for (std::size_t k = 0; k < want.trapsbydepth.size(); ++k) {
        EXPECT_EQ(got.trapsbydepth[k].moves, want.trapsbydepth[k].moves);
        EXPECT_EQ(got.trapsbydepth[k].count, want.trapsbydepth[k].count);
    }
    EXPECT_EQ(got.bydistance, want.bydistance);
}

std::vector<std::uint8_t> tablebytes(const TableBuild& t)
{
    std::vector<std::uint8_t> bytes = t.header;
    bytes.insert(bytes.end(), t.records.begin(), t.records.end());
    return bytes;
}

TableBuild tableof(const Board& start, SearchOptions o = {})
{
    auto s = std::make_unique<Solver>();
    setupsolver(*s, start);
    return buildtable(*s, o);
}

// The table of start against the test's own graph g: its figures, and
// every position's moves from the start and to a win; and the hints of a
// few positions against the moves the graph has from them.
void expectmatches(const Board& start, const WholeGraph& g, const TableBuild& t)
{
    ASSERT_TRUE(t.built) << t.failure;
    expectsamefigures(t.figures, figuresof(g));
    const std::vector<std::uint8_t> bytes = tablebytes(t);
    LevelTable table;
    std::string why;
    ASSERT_EQ(readtable(table, bytes, start, why), TableRead::good) << why;
    expectsamefigures(table.figures, t.figures);
    EXPECT_EQ(table.positions, static_cast<std::int64_t>(g.count()));
    auto b = std::make_unique<Board>();
    for (std::size_t i = 0; i < g.count(); ++i) {
        g.boardof(i, *b);
        const TableEntry e = findposition(table, *b);
        ASSERT_TRUE(e.found) << "position " << i;
        EXPECT_EQ(e.depth, g.depth[i]) << "position " << i;
        EXPECT_EQ(e.distance, g.distance[i]) << "position " << i;
    }
    MoveSearch search;
    for (std::size_t i = 0; i < g.count(); i += std::max<std::size_t>(1, g.count() / 40)) {
        g.boardof(i, *b);
        const Hint h = tablehint(table, search, *b, i == 0);
        ASSERT_EQ(h.status, HintStatus::given) << "position " << i;
        EXPECT_EQ(h.distance, g.distance[i]);
        std::vector<std::pair<std::uint32_t, bool>> want;
        for (std::size_t k = 0; k < g.moves[i].size(); ++k) {
            const bool wins = g.wins[i][k] || g.distance[g.moves[i][k]] == 0;
            want.push_back({wins ? 0 : g.distance[g.moves[i][k]], wins});
        }
        std::vector<std::pair<std::uint32_t, bool>> got;
        for (const HintMove& m : h.moves) got.push_back({m.distance, m.wins});
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << "position " << i;
    }
}

std::unique_ptr<Board> bundledstart(const std::string& name)
{
    auto b = loadtext(bundledlevel(name));
    relabelpieces(*b);
    return b;
}

// ---- the bundled levels ----

struct LevelSize {
    const char* name;
    std::size_t positions;  // every position the start reaches
};

class BundledTable : public ::testing::TestWithParam<LevelSize> {};

TEST_P(BundledTable, HoldsWhatAPlainSearchOfTheWholeGraphFinds)
{
    const LevelSize level = GetParam();
    if (level.positions > mostpositions)
        GTEST_SKIP() << "a graph of " << level.positions << " positions is too slow here";
    auto start = bundledstart(level.name);
    auto g = wholegraph(*start, mostpositions);
    ASSERT_FALSE(g->toolarge);
    EXPECT_EQ(g->count(), level.positions);
    SearchOptions o;
    o.threads = 3;
    const TableBuild t = tableof(*start, o);
    expectmatches(*start, *g, t);
    // The table's shortest solution is the solver's.
    const SearchResult solved = searchwith(*start, {}, 1);
    if (solved.outcome == SearchOutcome::solved)
        EXPECT_EQ(t.figures.shortest, static_cast<std::int64_t>(solved.moves.size()));
    else
        EXPECT_EQ(t.figures.shortest, -1);
}

// The whole graphs of the bundled levels; the three largest, of millions
// of positions and up to hundreds of millions of moves, are for the
// benchmarks.
const LevelSize bundledsizes[] = {
    {"01first", 13},      {"02doorway", 462},       {"03makeway", 826},    {"04room", 320'636},
    {"05gates", 815},     {"06gates2", 426'470},    {"07exits", 174},      {"08crumble", 52'943},
    {"09ankh", 2'532},    {"10sleeper", 7'234'240}, {"11barrier", 704},    {"12pluses", 61'252},
    {"13blobs", 140'763}, {"14sliders", 5'209'873}, {"15jam", 1'073},      {"16rubble", 39'690},
    {"17fizz", 934'902},  {"18box", 79'406},        {"19tangle", 526'431}, {"20logjam", 305'403},
    {"21goo", 5'122'372},
};
INSTANTIATE_TEST_SUITE_P(Levels, BundledTable, ::testing::ValuesIn(bundledsizes),
                         [](const auto& info) { return std::string("level") + info.param.name; });

// ---- random small levels ----

// Small random levels of every tile kind, as the search's own test draws
// them; those of more than a few thousand positions are left out.
TEST(RandomTables, HoldWhatAPlainSearchOfTheWholeGraphFinds)
{
    std::mt19937 random(11);
    const std::string tiles = "    @@AABBC..:*,=-+$&\"%/#";
    int compared = 0;
    int winnable = 0;
    for (int n = 0; n < 150; ++n) {
        const int w = 4 + static_cast<int>(random() % 5);
        const int h = 4 + static_cast<int>(random() % 3);
        std::string rows;
        for (int y = 0; y < h; ++y) {
            if (y > 0) rows += '|';
            for (int x = 0; x < w; ++x) {
                const bool ring = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                rows += ring && random() % 10 != 0 ? '#' : tiles[random() % tiles.size()];
            }
        }
        const std::string sliders = random() % 3 == 0 ? std::to_string(2 + random() % (w - 2)) + ",2" : "";
        SCOPED_TRACE(rows + " sliders " + sliders);
        auto start = startboard(rows, sliders);
        auto g = wholegraph(*start, 3000);
        if (g->toolarge) continue;
        ++compared;
        if (g->distance[0] != nowinmoves) ++winnable;
        SearchOptions o;
        o.threads = 1 + n % 3;
        expectmatches(*start, *g, tableof(*start, o));
    }
    EXPECT_GT(compared, 60);
    EXPECT_GT(winnable, 10);
}

// ---- one table, however it is made ----

TEST(TableBytes, AreTheSameOnAnyThreadsAndOnDisk)
{
    auto start = bundledstart("12pluses");
    SearchOptions o;
    o.threads = 1;
    const TableBuild one = tableof(*start, o);
    ASSERT_TRUE(one.built);
    const std::vector<std::uint8_t> bytes = tablebytes(one);
    for (int threads : {2, 5}) {
        o.threads = threads;
        EXPECT_EQ(tablebytes(tableof(*start, o)), bytes) << threads << " threads";
    }
    TempDir dir;
    std::string error;
    auto disk = RunDirectory::open(dir.path().string(), error);
    ASSERT_TRUE(disk) << error;
    for (int threads : {1, 3}) {
        o.threads = threads;
        o.maxmemory = std::size_t{1} << 20;
        o.disk = disk.get();
        const TableBuild ondisk = tableof(*start, o);
        EXPECT_GT(ondisk.search.diskbytes, 0U) << "the search stayed in memory";
        EXPECT_EQ(tablebytes(ondisk), bytes) << threads << " threads on disk";
    }
}

// ---- the count of shortest solutions ----

// No bundled level has more shortest solutions than 64 bits hold; the
// count's sums and its digits past them.
TEST(ShortestSolutions, AreCountedPastEveryFixedWidth)
{
    auto of = [](std::vector<std::uint32_t> limbs) { return BigCount{std::move(limbs)}; };
    struct Case {
        BigCount a;
        BigCount b;
        const char* sum;
    };
    const Case cases[] = {
        {of({}), of({}), "0"},
        {of({}), of({1}), "1"},
        {of({0xFFFFFFFF}), of({1}), "4294967296"},
        {of({999999999}), of({1}), "1000000000"},
        {of({0xFFFFFFFF, 0xFFFFFFFF}), of({1}), "18446744073709551616"},
        {of({1000000000, 0}), of({7}), "1000000007"},
        {of({0, 0, 0, 1}), of({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}), "158456325028528675187087900671"},
    };
    for (const Case& c : cases) {
        BigCount sum = c.a;
        sum.add(c.b);
        EXPECT_EQ(sum.decimal(), c.sum);
    }
    // 2^100, doubled from 1.
    BigCount n = of({1});
    for (int k = 0; k < 100; ++k) n.add(BigCount(n));
    EXPECT_EQ(n.decimal(), "1267650600228229401496703205376");
}

// ---- a table refused ----

// Table bytes read against a start.
TableRead readbytes(const std::vector<std::uint8_t>& bytes, const Board& start, std::string& why)
{
    LevelTable t;
    return readtable(t, bytes, start, why);
}

TEST(TableDamage, ACutChangedOrForeignTableIsRefused)
{
    auto start = bundledstart("05gates");
    const TableBuild t = tableof(*start);
    ASSERT_TRUE(t.built);
    const std::vector<std::uint8_t> bytes = tablebytes(t);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        TableRead read;
        const char* why;
    };
    auto changed = [&](std::size_t at) {
        std::vector<std::uint8_t> b = bytes;
        b[at] ^= 0x10;
        return b;
    };
    std::vector<Case> cases = {
        {"empty", {}, TableRead::damaged, "it is not a table"},
        {"its magic changed", changed(1), TableRead::damaged, "it is not a table"},
        {"another version", changed(8), TableRead::damaged, "it is a table of another version"},
        {"a header byte changed", changed(40), TableRead::damaged, "its header does not match its checksum"},
        {"its last record cut", std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1), TableRead::damaged,
         "it is cut short"},
        {"its header cut", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 30), TableRead::damaged,
         "it is cut short"},
        {"a byte too many", bytes, TableRead::damaged, "it is longer than its records"},
    };
    cases.back().bytes.push_back(0);
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(readbytes(c.bytes, *start, why), c.read) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
    }
    // Another level's start, or one cell of this one's changed.
    auto other = bundledstart("11barrier");
    std::string why;
    EXPECT_EQ(readbytes(bytes, *other, why), TableRead::otherlevel);
    auto edited = bundledstart("05gates");
    edited->board[1][1] = walltile;
    EXPECT_EQ(readbytes(bytes, *edited, why), TableRead::otherlevel);
    EXPECT_EQ(readbytes(bytes, *start, why), TableRead::good);
}

TEST(TableDamage, ALookupInAChangedBlockSaysSo)
{
    auto start = bundledstart("12pluses");
    const TableBuild t = tableof(*start);
    ASSERT_TRUE(t.built);
    std::vector<std::uint8_t> bytes = tablebytes(t);
    // The last record, which lies in the last block, not the start's.
    bytes.back() ^= 0x01;
    LevelTable table;
    std::string why;
    ASSERT_EQ(readtable(table, bytes, *start, why), TableRead::good) << why;
    auto g = wholegraph(*start, mostpositions);
    auto b = std::make_unique<Board>();
    int damaged = 0;
    int found = 0;
    for (std::size_t i = 0; i < g->count(); ++i) {
        g->boardof(i, *b);
        const TableEntry e = findposition(table, *b);
        damaged += e.damaged;
        found += e.found;
        EXPECT_NE(e.found, e.damaged);
    }
    // Every board of the last block, and only those, is in the changed block.
    EXPECT_EQ(damaged, static_cast<int>(g->count() % tableblockrecords));
    EXPECT_EQ(found + damaged, static_cast<int>(g->count()));
}

}  // namespace
}  // namespace tess::testing
