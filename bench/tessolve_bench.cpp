// The solver's speed and memory: a whole search of each bundled level, with
// the positions explored per second and the bytes of the seen table per
// seen position; a bounded search of a roomy 22 x 22 level, with the
// pushes tried per second; the same searches on 1, 2, 4 and 8 threads and
// on every core, each with its speed against one thread's in the same run;
// and how the cost grows with the positions seen in a 30 x 30 room of five
// one-cell pieces that has no goal (bench/levels/room30).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "bench/levelstart.hpp"
#include "solver/crew.hpp"
#include "solver/search.hpp"

namespace {

using tess::Board;

using tess::bench::readlevel;
using tess::bench::startboard;

std::string bundled(const std::string& name) { return readlevel(std::string(TESS_LEVELS_DIR) + "/" + name + ".TXT"); }

void report(benchmark::State& state, const tess::SearchResult& r, std::int64_t positions, std::int64_t pushes)
{
    using benchmark::Counter;
    state.counters["positions"] = static_cast<double>(r.positions);
    state.counters["moves"] = static_cast<double>(r.moves.size());
    state.counters["positions/s"] = Counter(static_cast<double>(positions), Counter::kIsRate);
    state.counters["pushes/s"] = Counter(static_cast<double>(pushes), Counter::kIsRate);
    state.counters["bytes/position"] =
        static_cast<double>(r.seenbytes) / static_cast<double>(r.positions > 0 ? r.positions : 1);
    state.counters["bits/cell"] = r.bitspercell;
}

// The search from start as often as the benchmark asks, its figures
// reported; the last search's result.
tess::SearchResult searcheach(benchmark::State& state, const Board& start, const tess::SearchOptions& o)
{
    auto s = std::make_unique<tess::Solver>();
    tess::setupsolver(*s, start);
    tess::SearchResult r;
    std::int64_t positions = 0;
    std::int64_t pushes = 0;
    for (auto _ : state) {
        r = tess::solve(*s, o);
        positions += r.positions;
        pushes += r.pushes;
    }
    report(state, r, positions, pushes);
    return r;
}

void solvelevel(benchmark::State& state, const std::string& name)
{
    tess::SearchOptions o;
    o.threads = 1;
    if (searcheach(state, *startboard(bundled(name)), o).outcome != tess::SearchOutcome::solved)
        state.SkipWithError("not solved");
}

// The room searched up to so many positions.
std::unique_ptr<Board> roomboard()
{
    auto start = startboard(readlevel(std::string(TESS_BENCH_LEVELS_DIR) + "/room30.TXT"));
    if (start->boardwidth != 30 || start->boardheight != 30) return nullptr;
    return start;
}

// Positions per second on one thread of each search below, kept for the
// ratio of the runs on more threads, which come after it.
std::map<std::string, double> onethread;

// A search on state.range(0) threads (0: every core), with its positions
// per second against one thread's as "x1 thread". Measured in real time,
// as the threads share the work.
void onthreads(benchmark::State& state, const std::string& what, const Board* start, std::int64_t maxpositions)
{
    if (start == nullptr) {
        state.SkipWithError("no such level");
        return;
    }
    tess::SearchOptions o;
    o.maxpositions = maxpositions;
    o.threads = state.range(0) > 0 ? static_cast<int>(state.range(0)) : tess::corecount();
    auto s = std::make_unique<tess::Solver>();
    tess::setupsolver(*s, *start);
    tess::SearchResult r;
    std::int64_t positions = 0;
    std::int64_t pushes = 0;
    double seconds = 0;
    for (auto _ : state) {
        auto began = std::chrono::steady_clock::now();
        r = tess::solve(*s, o);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        positions += r.positions;
        pushes += r.pushes;
    }
    report(state, r, positions, pushes);
    const double rate = static_cast<double>(positions) / seconds;
    if (o.threads == 1) onethread[what] = rate;
    state.counters["threads"] = o.threads;
    if (auto one = onethread.find(what); one != onethread.end()) state.counters["x1 thread"] = rate / one->second;
}

void threads21goo(benchmark::State& state)
{
    static const auto start = startboard(bundled("21goo"));
    onthreads(state, "21goo", start.get(), tess::defaultmaxpositions);
}

void threads19tangle(benchmark::State& state)
{
    static const auto start = startboard(bundled("19tangle"));
    onthreads(state, "19tangle", start.get(), tess::defaultmaxpositions);
}

void threadsroom30(benchmark::State& state)
{
    static const auto start = roomboard();
    onthreads(state, "room30", start.get(), 1'000'000);
}

// Nine rooms of a 22 x 22 level joined by gates and open doorways, with
// pieces of several shapes: much room for every piece, so the search spends
// its time pushing.
const char* roomylevel =
    "######################\r\n"
    "#@@   #      #   AAA #\r\n"
    "#@@   #  BB  #     C #\r\n"
    "#     #  BB  =     C #\r\n"
    "#  DD        #  EE   #\r\n"
    "#  D  ####=###  E    #\r\n"
    "#     #      #       #\r\n"
    "###=###  FF  ####=####\r\n"
    "#     #  F   #       #\r\n"
    "#  GG #      #  HHH  #\r\n"
    "#     =   II #    H  #\r\n"
    "#  J  #   I  =       #\r\n"
    "#  J  #      #  KK   #\r\n"
    "#######  LL  #########\r\n"
    "#     #  L   #       #\r\n"
    "#  M  #      #   NN  #\r\n"
    "#  M  ####=###   N   #\r\n"
    "#     =      =       #\r\n"
    "#  PP #  QQ  #  ..   #\r\n"
    "#     #  Q   #  ..   #\r\n"
    "#     #      #       #\r\n"
    "######################\r\n"
    "!\r\n";

void roomy22(benchmark::State& state)
{
    auto start = startboard(roomylevel);
    if (start->boardwidth != 22 || start->boardheight != 22) state.SkipWithError("not 22 x 22");
    tess::SearchOptions o;
    o.maxpositions = 50'000;
    o.threads = 1;
    searcheach(state, *start, o);
}

// The room searched up to state.range(0) positions on every core:
// positions per second and bytes per seen position at that size. The
// search's own bound on memory holds 100,000,000 positions of 20 bytes.
void room30(benchmark::State& state)
{
    static const auto start = roomboard();
    if (start == nullptr) {
        state.SkipWithError("not 30 x 30");
        return;
    }
    tess::SearchOptions o;
    o.maxpositions = state.range(0);
    o.threads = tess::corecount();
    if (searcheach(state, *start, o).positions != o.maxpositions) state.SkipWithError("the room ran out of positions");
}

}  // namespace

BENCHMARK_CAPTURE(solvelevel, level02doorway, std::string("02doorway"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solvelevel, level06gates2, std::string("06gates2"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solvelevel, level13blobs, std::string("13blobs"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solvelevel, level15jam, std::string("15jam"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solvelevel, level18box, std::string("18box"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solvelevel, level20logjam, std::string("20logjam"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solvelevel, level21goo, std::string("21goo"))->Unit(benchmark::kMillisecond);
BENCHMARK(roomy22)->Unit(benchmark::kMillisecond);
// One thread first: the others' ratios are to its figure.
BENCHMARK(threads21goo)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(threads19tangle)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(threadsroom30)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(room30)->Arg(100'000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(room30)->Arg(1'000'000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(room30)->Arg(10'000'000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(room30)->Arg(100'000'000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
