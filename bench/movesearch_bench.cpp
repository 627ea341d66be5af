// The move search alone, on one thread: every move of a fixed list of
// positions, handed to a visitor that only counts them, with the pushes
// tried per second. Each list is searched by the move search and by the one
// it replaced, which copied every intermediate board whole
// (tests/support/wholeboardmoves), so that the two are measured in the same
// binary; "x wholeboard" is the speed against the other's in the same run.
//
// The lists: the positions that a search of 21goo expands on its way to the
// 215,041 positions its whole search sees, and those that a search of the
// 30 x 30 room (bench/levels/room30) expands on its way to 1,000,000
// positions, in the order the search takes them.
//
// Instruction counts, which a shared machine repeats where times do not:
//   valgrind --tool=callgrind --callgrind-out-file=cg.out build/bench/movesearch_bench
//       --benchmark_min_time=0 --benchmark_filter=21goo      (one line)
//   callgrind_annotate --inclusive=yes cg.out | grep -E 'searchnow|searchwholeboard'
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/levelstart.hpp"
#include "rules/movesearch.hpp"
#include "tests/support/wholeboardmoves.hpp"

namespace {

using tess::Board;

using tess::bench::readlevel;
using tess::bench::startboard;

// A position as the cells in which it differs from the start, each as its
// number (column by column) and its value, two bytes each.
using Cells = std::string;

Cells changesof(const Board& start, const Board& b)
{
    Cells c;
    int k = 0;
    for (int x = 0; x < b.areawidth; ++x)
        for (int y = 0; y < b.areaheight; ++y, ++k)
            if (b.board[x][y] != start.board[x][y])
                for (unsigned v : {static_cast<unsigned>(k), static_cast<unsigned>(b.board[x][y])}) {
                    c += static_cast<char>(v & 0xFF);
                    c += static_cast<char>(v >> 8);
                }
    return c;
}

// Puts the position on b, which holds the start; with `back`, puts the
// start's cells back over the position's.
void putchanges(Board& b, const Cells& c, const Board* back = nullptr)
{
    auto word = [&](std::size_t k) {
        return static_cast<unsigned>(static_cast<unsigned char>(c[k])) |
               static_cast<unsigned>(static_cast<unsigned char>(c[k + 1])) << 8;
    };
    for (std::size_t k = 0; k < c.size(); k += 4) {
        const unsigned n = word(k);
        const unsigned x = n / static_cast<unsigned>(b.areaheight);
        const unsigned y = n % static_cast<unsigned>(b.areaheight);
        b.board[x][y] = back != nullptr ? back->board[x][y] : word(k + 2);
    }
}

struct Positions {
    std::unique_ptr<Board> start;  // the level's size and gate groups
    std::vector<Cells> expanded;   // in the order a breadth-first search expands them; the first is the start
};

// The positions a breadth-first search from the start expands until it has
// seen `limit` positions (or all of them), in its order. The positions seen
// are told apart by a hash of their changes alone, which serves a list.
Positions walk(std::unique_ptr<Board> start, std::size_t limit)
{
    Positions p;
    if (start == nullptr || start->areawidth == 0) return p;
    p.start = std::move(start);
    auto b = std::make_unique<Board>(*p.start);
    tess::MoveSearch m;
    std::unordered_set<std::size_t> seen{std::hash<Cells>{}(Cells())};
    std::deque<Cells> queue{Cells()};
    while (!queue.empty() && seen.size() < limit) {
        p.expanded.push_back(queue.front());
        queue.pop_front();
        *b = *p.start;
        putchanges(*b, p.expanded.back());
        tess::eachmove(m, *b, p.expanded.size() == 1, [&](const tess::FoundMove& f, const Board& after) {
            if (f.won || seen.size() >= limit) return tess::Flow::go;
            Cells c = changesof(*p.start, after);
            if (seen.insert(std::hash<Cells>{}(c)).second) queue.push_back(std::move(c));
            return tess::Flow::go;
        });
    }
    return p;
}

// The positions a whole search of 21goo sees before its solution.
constexpr std::size_t goopositions = 215'041;

const Positions& positionsof(const std::string& name)
{
    if (name == "21goo") {
        static const Positions goo =
            walk(startboard(readlevel(std::string(TESS_LEVELS_DIR) + "/21goo.TXT")), goopositions);
        return goo;
    }
    static const Positions room =
        walk(startboard(readlevel(std::string(TESS_BENCH_LEVELS_DIR) + "/room30.TXT")), 1'000'000);
    return room;
}

// Seconds a pass over each list took with the whole-board search, for the
// ratio of the move search's run, which comes after it.
std::map<std::string, double> wholeboardpass;

// Passes over the list's positions as often as the benchmark asks, from
// one position to the next by the cells in which they differ.
template <class Search>
void searchall(benchmark::State& state, const std::string& name, bool wholeboard)
{
    const Positions& p = positionsof(name);
    if (p.expanded.empty()) {
        state.SkipWithError("no such level");
        return;
    }
    auto b = std::make_unique<Board>(*p.start);
    Search m;
    std::int64_t moves = 0;
    std::uint64_t sum = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        for (std::size_t k = 0; k < p.expanded.size(); ++k) {
            // From the last position to this one by the cells of the two.
            if (k > 0) putchanges(*b, p.expanded[k - 1], p.start.get());
            putchanges(*b, p.expanded[k]);
            eachmove(m, *b, k == 0, [&](const tess::FoundMove& f, const Board& after) {
                ++moves;
                sum += after.board[f.tox][f.toy];
                return tess::Flow::go;
            });
        }
        putchanges(*b, p.expanded.back(), p.start.get());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    }
    benchmark::DoNotOptimize(sum);
    using benchmark::Counter;
    const double passes = static_cast<double>(state.iterations());
    state.counters["positions"] = static_cast<double>(p.expanded.size());
    state.counters["pushes/s"] = Counter(static_cast<double>(m.pushes), Counter::kIsRate);
    state.counters["moves/s"] = Counter(static_cast<double>(moves), Counter::kIsRate);
    state.counters["pushes/position"] = static_cast<double>(m.pushes) / passes / static_cast<double>(p.expanded.size());
    if (wholeboard)
        wholeboardpass[name] = seconds / passes;
    else if (auto w = wholeboardpass.find(name); w != wholeboardpass.end())
        state.counters["x wholeboard"] = w->second / (seconds / passes);
}

void searchwholeboard(benchmark::State& state, const std::string& name)
{
    searchall<tess::testing::wholeboard::MoveSearch>(state, name, true);
}

void searchnow(benchmark::State& state, const std::string& name) { searchall<tess::MoveSearch>(state, name, false); }

// Walks to a list before its searches, so that no search's time or
// instructions include it.
void walkthelist(benchmark::State& state, const std::string& name)
{
    for (auto _ : state) benchmark::DoNotOptimize(positionsof(name).expanded.size());
}

}  // namespace

BENCHMARK_CAPTURE(walkthelist, 21goo, std::string("21goo"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchwholeboard, 21goo, std::string("21goo"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchnow, 21goo, std::string("21goo"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(walkthelist, room30, std::string("room30"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchwholeboard, room30, std::string("room30"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchnow, room30, std::string("room30"))->Unit(benchmark::kMillisecond);
