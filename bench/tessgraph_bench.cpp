// Speed of tessgraph: the figures of a full store (38,998 positions of
// twenty links each, which the backward search for wins must take in one
// pass), the DOT text of it, and the compact force-layout picture of a graph
// the size of 12pluses' full store (about 6,700 positions, 45,000 links)
// drawn into SVG.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graph/posstore.hpp"
#include "tessgraph/dot.hpp"
#include "tessgraph/drawing.hpp"
#include "tessgraph/figures.hpp"
#include "tessgraph/selection.hpp"
#include "tessgraph/storegraph.hpp"

namespace tess {
namespace {

// `count` positions of a one-cell level as a breadth-first search stores
// them: each a child of an earlier one, one move deeper, with further links
// to positions near it; every 997th won.
std::unique_ptr<PosStore> searchlike(int count, int links)
{
    auto s = std::make_unique<PosStore>();
    auto b = std::make_unique<Board>();
    setgeometry(*s, 1, 1);
    std::mt19937 random(7);
    for (int n = 0; n < count; ++n) {
        b->board[0][0] = static_cast<cellword>(n);
        storeboard(*s, *b, n);
        int parent = n == 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(n));
        if (n > 0) setparent(*s, n, parent);
        setmoves(*s, n, n == 0 ? 0 : movesof(*s, parent) + 1);
        setwon(*s, n, n % 997 == 996);
    }
    std::vector<int> filled(static_cast<std::size_t>(count), 0);
    auto link = [&](int from, int to) {
        int& k = filled[static_cast<std::size_t>(from)];
        if (to == 0 || k == linkslots) return;
        addlink(*s, from, k++, to, {{0, 0}, {0, 0}});
    };
    for (int n = 1; n < count; ++n) link(parentof(*s, n), n);
    for (int n = 0; n < count; ++n)
        while (filled[static_cast<std::size_t>(n)] < links) {
            int near = n + static_cast<int>(random() % 200) - 100;
            if (near > 0 && near < count) link(n, near);
        }
    return s;
}

void BM_FiguresOfAFullStore(benchmark::State& state)
{
    auto s = searchlike(38998, linkslots);
    for (auto _ : state) {
        Figures f = countgraph(readgraph(*s));
        benchmark::DoNotOptimize(f.winreachable);
    }
}
BENCHMARK(BM_FiguresOfAFullStore)->Unit(benchmark::kMillisecond);

void BM_DotOfAFullStore(benchmark::State& state)
{
    auto s = searchlike(38998, linkslots);
    StoreGraph g = readgraph(*s);
    std::vector<int> path = solutionpath(g);
    std::vector<char> kept(g.positions.size(), 1);
    for (auto _ : state) {
        std::string dot = dottext(g, kept, path, {});
        benchmark::DoNotOptimize(dot.data());
    }
}
BENCHMARK(BM_DotOfAFullStore)->Unit(benchmark::kMillisecond);

void BM_CompactForceLayoutSvg(benchmark::State& state)
{
    auto s = searchlike(6700, 7);
    StoreGraph g = readgraph(*s);
    std::vector<int> path = solutionpath(g);
    std::vector<char> kept(g.positions.size(), 1);
    DotStyle style;
    style.layout = "sfdp";
    style.compact = true;
    std::string dot = dottext(g, kept, path, style);
    state.counters["links"] = keptlinks(g, kept);
    for (auto _ : state) {
        Drawing d = drawdot(dot, "sfdp", {"svg"});
        if (!d.ok) state.SkipWithError(d.error.c_str());
    }
}
BENCHMARK(BM_CompactForceLayoutSvg)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace tess
