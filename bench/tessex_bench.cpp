// The costliest thing a key of the explorer does: a drop on a full store and
// the full redraw after it, whose panel walks the graph once for each of 20
// explored moves. The screen output goes to a terminal that only counts it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "tessex/commandloop.hpp"
#include "graph/answers.hpp"
#include "graph/posstore.hpp"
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
    [[noreturn]] void quit(int) override { std::abort(); }
};

constexpr std::string_view tenbyten =
    "##########\r\n#A       #\r\n#  B     #\r\n#        #\r\n#   =    #\r\n"
    "#        #\r\n#        #\r\n#      @ #\r\n#     .. #\r\n##########\r\n!\r\n";

// The 10 x 10 level with all 15,312 positions it can store: a chain from 0
// to the won last one, and 19 more moves from 0 into the chain, so that each
// of the 20 walks of the panel runs down the whole chain.
void fillstore(tess::PosStore& s, tess::Board& b)
{
    tess::setleveltext(b, {reinterpret_cast<const unsigned char*>(tenbyten.data()), tenbyten.size()});
    tess::measurelevel(b);
    tess::freshstore(s, b);
    int count = tess::maxpositions(s.recbytes);
    for (int n = 1; n < count; ++n) {
        tess::loadboard(s, b, 0);
        b.board[2][1] = static_cast<tess::cellword>(0x100 + n % 1000);
        b.board[3][1] = static_cast<tess::cellword>(0x100 + n / 1000);
        tess::newposition(s, b, n - 1, {{1, 1}, {2, 1}}, n == count - 1 ? 1 : 0);
    }
    for (int k = 1; k < tess::linkslots; ++k) tess::addlink(s, 0, k, k + 1, {{1, 1}, {2, 1}});
}

void BM_DropAndRedrawOnAFullStore(benchmark::State& state)
{
    auto board = std::make_unique<tess::Board>();
    auto store = std::make_unique<tess::PosStore>();
    auto walks = std::make_unique<tess::Walks>();
    auto windepths = std::make_unique<tess::WinDepths>();
    fillstore(*store, *board);
    CountingTerminal term;
    tess::Console con{term};
    tess::Explorer e{con, *board, *store, *walks, *windepths, "bench"};
    for (auto _ : state) {
        // The piece put back where position 1 took it from: the drop finds
        // position 0 and shows it with its 20 moves.
        e.curpos = 1;
        e.picked = 1;
        tess::loadboard(*store, *board, 0);
        tess::drop(e, false);
        benchmark::DoNotOptimize(term.written);
    }
    if (store->storefull != 1 || e.curpos != 0 || e.linkwins[19] == tess::nowin) state.SkipWithError("not the full store");
}
BENCHMARK(BM_DropAndRedrawOnAFullStore)->Unit(benchmark::kMicrosecond);

}  // namespace
