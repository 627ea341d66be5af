// Speed of the position graph: findboard through the cell index against a
// plain scan of every used record, windepth over a store-sized graph, and an
// answer file of a full store loaded (with every check a load makes, the
// checksum among them) and saved.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/answerfile.hpp"
#include "graph/answers.hpp"
#include "graph/posstore.hpp"
#include "graph/record.hpp"
#include "graph/walks.hpp"
#include "rules/level.hpp"
#include "rules/movesearch.hpp"

namespace tess {
namespace {

std::unique_ptr<Board> levelof(int w, int h)
{
    std::string text;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) text += (x == 0 || y == 0 || x == w - 1 || y == h - 1) && w > 2 ? '#' : ' ';
        text += "\r\n";
    }
    text += "!\r\n";
    auto b = std::make_unique<Board>();
    setleveltext(*b, {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    measurelevel(*b);
    parselevel(*b);
    return b;
}

// A 10 x 10 room with a one-cell piece in each corner.
std::unique_ptr<Board> fourpieces()
{
    std::string text = "##########\r\n#A      B#\r\n";
    for (int y = 2; y < 8; ++y) text += "#        #\r\n";
    text += "#C      D#\r\n##########\r\n!\r\n";
    auto b = std::make_unique<Board>();
    setleveltext(*b, {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    measurelevel(*b);
    parselevel(*b);
    return b;
}

// Position n of a 22 x 22 store: three pieces placed along rows 5, 10 and
// 15 by the base-20 digits of n, so boards differ in the middle of the
// grid as the positions of a real level do.
void placepieces(Board& b, int n)
{
    for (int i = 0; i < 3; ++i) {
        int row = 5 + 5 * i;
        for (int x = 1; x < 21; ++x) b.board[x][row] = emptytile;
        b.board[1 + n % 20][row] = 0x41 + static_cast<cellword>(i);
        n /= 20;
    }
}

void setposition(Board& b, int w, int n)
{
    if (w == 1)
        b.board[0][0] = static_cast<cellword>(n + 100);
    else
        placepieces(b, n);
}

struct FullStore {
    std::unique_ptr<PosStore> store = std::make_unique<PosStore>();
    std::unique_ptr<Board> board;
    int count = 0;
    std::vector<std::unique_ptr<Board>> queries;  // stored boards spread over the store
    std::unique_ptr<Board> miss;

    explicit FullStore(int side) : board(levelof(side, side))
    {
        setgeometry(*store, side, side);
        count = maxpositions(store->recbytes);
        for (int n = 0; n < count; ++n) {
            setposition(*board, side, n);
            storeboard(*store, *board, n);
        }
        for (int i = 0; i < 64; ++i) {
            queries.push_back(std::make_unique<Board>(*board));
            setposition(*queries.back(), side, static_cast<int>((i * 7919L) % count));
        }
        miss = std::make_unique<Board>(*board);
        setposition(*miss, side, count);
    }
};

FullStore& store22()
{
    static FullStore s(22);
    return s;
}

FullStore& store1()
{
    static FullStore s(1);
    return s;
}

// findboard as a plain scan: every used record in order, cell by cell, up to
// the first difference.
int findboardscan(const PosStore& s, const Board& b)
{
    for (int n = 0; n < slotcount; ++n) {
        if (!slotused(s, n)) continue;
        bool same = true;
        for (int y = 0; y < s.boardheight && same; ++y)
            for (int x = 0; x < s.boardwidth && same; ++x) same = storedcell(s, n, x, y) == b.board[x][y];
        if (same) return n;
    }
    return -1;
}

template <int (*find)(const PosStore&, const Board&)>
void lookhits(benchmark::State& state, FullStore& f)
{
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(find(*f.store, *f.queries[i]));
        i = (i + 1) % f.queries.size();
    }
}

template <int (*find)(const PosStore&, const Board&)>
void lookmiss(benchmark::State& state, FullStore& f)
{
    for (auto _ : state) benchmark::DoNotOptimize(find(*f.store, *f.miss));
}

void BM_findboard_index_22x22_hit(benchmark::State& st) { lookhits<findboard>(st, store22()); }
void BM_findboard_scan_22x22_hit(benchmark::State& st) { lookhits<findboardscan>(st, store22()); }
void BM_findboard_index_22x22_miss(benchmark::State& st) { lookmiss<findboard>(st, store22()); }
void BM_findboard_scan_22x22_miss(benchmark::State& st) { lookmiss<findboardscan>(st, store22()); }
void BM_findboard_index_1x1_hit(benchmark::State& st) { lookhits<findboard>(st, store1()); }
void BM_findboard_scan_1x1_hit(benchmark::State& st) { lookhits<findboardscan>(st, store1()); }
void BM_findboard_index_1x1_miss(benchmark::State& st) { lookmiss<findboard>(st, store1()); }
void BM_findboard_scan_1x1_miss(benchmark::State& st) { lookmiss<findboardscan>(st, store1()); }
BENCHMARK(BM_findboard_index_22x22_hit);
BENCHMARK(BM_findboard_scan_22x22_hit);
BENCHMARK(BM_findboard_index_22x22_miss);
BENCHMARK(BM_findboard_scan_22x22_miss);
BENCHMARK(BM_findboard_index_1x1_hit);
BENCHMARK(BM_findboard_scan_1x1_hit);
BENCHMARK(BM_findboard_index_1x1_miss);
BENCHMARK(BM_findboard_scan_1x1_miss);

// A full 1 x 1 store as a graph: each position links to the next and to two
// others spread over the store; only the last one is won, so a walk from 0
// enters every position.
void BM_windepth_38998(benchmark::State& state)
{
    FullStore& f = store1();
    PosStore& s = *f.store;
    int count = f.count;
    for (int n = 0; n < count; ++n) {
        setmoves(s, n, n);
        int k = 0;
        for (long t : {n + 1L, (n * 31L + 7) % count, (n * 17L + 3) % count})
            if (t > 0 && t < count) addlink(s, n, k++, static_cast<int>(t), {{0, 0}, {0, 0}});
    }
    setwon(s, count - 1, true);
    auto walks = std::make_unique<Walks>();
    for (auto _ : state) {
        walks->visited.clear();
        benchmark::DoNotOptimize(windepth(s, *walks, 0));
    }
    for (int n = 0; n < count; ++n) {
        for (int k = 0; k < linkslots; ++k) addlink(s, n, k, 0, {{0, 0}, {0, 0}});
        setwon(s, n, false);
    }
}
BENCHMARK(BM_windepth_38998)->Unit(benchmark::kMillisecond);

// A full 10 x 10 store, 15,312 positions: 4,999,904 bytes of answer file,
// recorded as the explorer records moves, breadth first from the start of
// a room of four one-cell pieces, so that the file passes every check a
// load makes.
struct FullFile {
    std::string dir;
    std::unique_ptr<PosStore> store = std::make_unique<PosStore>();
    std::unique_ptr<Board> board = fourpieces();

    FullFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessbench.XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) dir = pattern;
        freshstore(*store, *board);
        auto search = std::make_unique<MoveSearch>();
        auto walks = std::make_unique<Walks>();
        auto work = std::make_unique<Board>(*board);
        for (int n = 0; n <= slotmap(*store).highest() && store->storefull == 0; ++n) {
            loadboard(*store, *work, n);
            eachmove(*search, *work, n == 0, [&](const FoundMove& f, const Board& after) {
                checkfull(*store);
                recordmove(*store, *walks, after, n, {{f.fromx, f.fromy}, {f.tox, f.toy}}, f.won);
                checkfull(*store);
                return store->storefull == 1 ? Flow::stop : Flow::go;
            });
        }
    }
    ~FullFile()
    {
        std::error_code e;
        std::filesystem::remove_all(dir, e);
    }
};

void BM_save_and_load_full_store(benchmark::State& state)
{
    FullFile f;
    auto loaded = std::make_unique<PosStore>();
    std::string name = f.dir + "/maze1";
    for (auto _ : state) {
        if (!saveanswers(*f.store, name)) state.SkipWithError("Can't save");
        if (loadanswers(*loaded, *f.board, name) != AnswerLoad::loaded) state.SkipWithError("not loaded");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 *
                            static_cast<std::int64_t>(answerlength(*f.store)));
}
BENCHMARK(BM_save_and_load_full_store)->Unit(benchmark::kMillisecond);

void BM_load_full_store(benchmark::State& state)
{
    FullFile f;
    auto loaded = std::make_unique<PosStore>();
    std::string name = f.dir + "/maze1";
    saveanswers(*f.store, name);
    for (auto _ : state)
        if (loadanswers(*loaded, *f.board, name) != AnswerLoad::loaded) state.SkipWithError("not loaded");
}
BENCHMARK(BM_load_full_store)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tess
