// The cost of the rules on the largest board: one performed push of a large
// letter piece, and one relabelling of a board with many pieces. Counts the
// allocations made inside the timed loops, which must be none.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>

#include "rules/level.hpp"
#include "rules/move.hpp"
#include "rules/relabel.hpp"

namespace {

long allocations = 0;

}  // namespace

// Kept out of line together with the deletes, so the compiler does not pair
// the malloc with a delete.
[[gnu::noinline]] void* operator new(std::size_t n)
{
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using tess::Board;

// A 50 x 50 level closed by walls with a 20 x 20 letter piece of 400 cells
// in the middle and room around it.
std::string bigpiecelevel()
{
    std::string text;
    for (int y = 0; y < tess::maxside; ++y) {
        for (int x = 0; x < tess::maxside; ++x) {
            bool ring = x == 0 || y == 0 || x == tess::maxside - 1 || y == tess::maxside - 1;
            bool piece = x >= 15 && x < 35 && y >= 15 && y < 35;
            text += ring ? '#' : piece ? 'A' : ' ';
        }
        text += "\r\n";
    }
    return text + "!";
}

void loadlevel(Board& b, const std::string& text)
{
    tess::setleveltext(b, {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    tess::measurelevel(b);
    tess::parselevel(b);
}

// The piece goes right and back left, so every push moves all 400 cells.
void performedpush(benchmark::State& state)
{
    static Board b;
    loadlevel(b, bigpiecelevel());
    b.cursorx = 15;
    b.cursory = 15;
    int dx = 1;
    long before = allocations;
    for (auto _ : state) {
        if (tess::push(b, dx, 0) != tess::MoveResult::moved) state.SkipWithError("push refused");
        dx = -dx;
        benchmark::DoNotOptimize(b.board);
    }
    state.counters["allocations"] = static_cast<double>(allocations - before);
}
BENCHMARK(performedpush);

// A 50 x 50 board whose inner area is tiled with 1152 two-cell pieces; each
// iteration is the relabelpieces of a drop.
void relabelling(benchmark::State& state)
{
    static Board b;
    tess::setboardsize(b, tess::maxside, tess::maxside);
    for (int x = 0; x < tess::maxside; ++x)
        for (int y = 0; y < tess::maxside; ++y) {
            bool ring = x == 0 || y == 0 || x == tess::maxside - 1 || y == tess::maxside - 1;
            b.board[x][y] = ring ? tess::walltile : 0x100 + ((y - 1) * 24 + (x - 1) / 2);
        }
    long before = allocations;
    for (auto _ : state) {
        tess::relabelpieces(b);
        benchmark::DoNotOptimize(b.board);
    }
    state.counters["allocations"] = static_cast<double>(allocations - before);
}
BENCHMARK(relabelling);

}  // namespace
