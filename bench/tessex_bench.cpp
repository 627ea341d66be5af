// The costliest things a key of the explorer does on a full store: a drop
// and the full redraw after it, and a key that only jumps to another stored
// position (a letter, F6, Home) and redraws. The panel beside the board
// needs the lowest win through each of its 20 explored moves; each
// benchmark runs once with the panel's one pass over the graph ("pass") and
// once with the 20 literal walks it replaces ("walks"), so that one run
// shows both. The screen output goes to a terminal that only counts it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>

#include "explorer/commandloop.hpp"
#include "graph/answers.hpp"
#include "graph/posstore.hpp"
#include "graph/walks.hpp"
#include "rules/level.hpp"

namespace {

class CountingTerminal final : public tess::Terminal {
public:
    std::size_t written = 0;

    void write(std::string_view bytes) override { written += bytes.size(); }
    void flush() override {}
    int readbyte() override { return tess::endofinput; }
    int readbytewithin(int) override { return tess::endofinput; }
    bool inputisterminal() const override { return false; }
    bool outputisterminal() const override { return false; }
    void rawmode() override {}
    void cookedmode() override {}
    void noteatexit(std::string_view) override {}
};

constexpr std::string_view tenbyten =
    "##########\r\n#A       #\r\n#  B     #\r\n#        #\r\n#   =    #\r\n"
    "#        #\r\n#        #\r\n#      @ #\r\n#     .. #\r\n##########\r\n!\r\n";
constexpr std::string_view onebyone = " \r\n!\r\n";

// The level with all the positions it can store (15,312 for 10 x 10, 38,998
// for 1 x 1): a chain from 0 to the won last one, and 19 more moves from 0
// into the chain, so that each of the 20 walks of the panel runs down the
// whole chain. Positions differ in the first cells of the top row.
void fillstore(tess::PosStore& s, tess::Board& b, std::string_view level)
{
    tess::setleveltext(b, {reinterpret_cast<const unsigned char*>(level.data()), level.size()});
    tess::measurelevel(b);
    tess::freshstore(s, b);
    bool wide = b.areawidth > 3;
    int count = tess::maxpositions(s.recbytes);
    for (int n = 1; n < count; ++n) {
        tess::loadboard(s, b, 0);
        if (wide) {
            b.board[2][1] = static_cast<tess::cellword>(0x100 + n % 1000);
            b.board[3][1] = static_cast<tess::cellword>(0x100 + n / 1000);
        } else {
            b.board[0][0] = static_cast<tess::cellword>(0x100 + n);
        }
        tess::newposition(s, b, n - 1, {{0, 0}, {0, 0}}, n == count - 1);
    }
    for (int k = 1; k < tess::linkslots; ++k) tess::addlink(s, 0, k, k + 1, {{0, 0}, {0, 0}});
}

enum Panel { pass, walks };

// The explorer on the full store of the level, showing position 1.
struct Session {
    std::unique_ptr<tess::Board> board = std::make_unique<tess::Board>();
    std::unique_ptr<tess::PosStore> store = std::make_unique<tess::PosStore>();
    std::unique_ptr<tess::Walks> walks = std::make_unique<tess::Walks>();
    std::unique_ptr<tess::WinDepths> windepths = std::make_unique<tess::WinDepths>();
    CountingTerminal term;
    tess::Console con{term};
    tess::Explorer e{con, *board, *store, *walks, *windepths, "bench"};
    tess::LinkWins walked{};

    explicit Session(std::string_view level)
    {
        fillstore(*store, *board, level);
        e.curpos = 1;
    }

    // What the explorer did before the one pass: the same redraw, its panel
    // walked 20 times. With the store unchanged the redraw's own look-up of
    // the wins costs next to nothing, so the walks are what is measured.
    void walkpanel()
    {
        tess::walklinkwins(*store, *walks, e.curpos, walked);
        benchmark::DoNotOptimize(walked);
    }

    bool full() const { return store->storefull == 1 && e.curpos == 0 && e.linkwins[19] != tess::nowin; }
};

std::string_view levelof(const benchmark::State& state) { return state.range(0) == 10 ? tenbyten : onebyone; }

// The piece put back where position 1 took it from: the drop finds position
// 0 and shows it with its 20 moves. A drop that records something changes
// the store; the pass is made to start afresh each time, as it then would.
void BM_DropAndRedrawOnAFullStore(benchmark::State& state)
{
    Session run(levelof(state));
    auto panel = static_cast<Panel>(state.range(1));
    for (auto _ : state) {
        run.e.curpos = 1;
        run.e.picked = 1;
        tess::loadboard(*run.store, *run.board, 0);
        if (panel == pass) ++run.store->edits;
        tess::Outcome o = tess::drop(run.e, false);
        benchmark::DoNotOptimize(o);
        if (panel == walks) run.walkpanel();
        benchmark::DoNotOptimize(run.term.written);
    }
    if (!run.full()) state.SkipWithError("not the full store");
}

// Home from position 1: the store has not changed since the last redraw.
void BM_JumpOnAFullStore(benchmark::State& state)
{
    Session run(levelof(state));
    auto panel = static_cast<Panel>(state.range(1));
    tess::redrawall(run.e);
    for (auto _ : state) {
        run.e.curpos = 0;
        tess::redrawall(run.e);
        if (panel == walks) run.walkpanel();
        run.e.curpos = 1;
        benchmark::DoNotOptimize(run.term.written);
    }
    run.e.curpos = 0;
    if (!run.full()) state.SkipWithError("not the full store");
}

void sidebyside(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"side", "walks"})->Unit(benchmark::kMicrosecond);
    for (int side : {10, 1})
        for (int panel : {pass, walks}) b->Args({side, panel});
}

BENCHMARK(BM_DropAndRedrawOnAFullStore)->Apply(sidebyside);
BENCHMARK(BM_JumpOnAFullStore)->Apply(sidebyside);

}  // namespace
