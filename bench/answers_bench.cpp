// What checking an answer file costs at load: full stores as tessolve --all
// writes them (the solution, then every position the search reached, as far
// as the 5,000,000-byte area holds them) for bundled levels, and for a roomy
// 30 x 30 one as far as a bounded search reaches; each taken from its image
// as the web edition takes a file and loaded from the disk as the programs
// load it (every check, the index rebuilt), and the parts alone: the checks
// of the records' headers, the level's rules over boards, links and won
// flags, and the checksum of the file's bytes.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/levelstart.hpp"
#include "files/answerfile.hpp"
#include "files/checksum.hpp"
#include "graph/answerrules.hpp"
#include "graph/answers.hpp"
#include "graph/walks.hpp"
#include "rules/level.hpp"
#include "solver/search.hpp"
#include "solver/solution.hpp"

namespace tess {
namespace {

// A level's text, measured as a program has it before it loads the file.
std::unique_ptr<Board> measured(const std::string& text)
{
    auto b = std::make_unique<Board>();
    setleveltext(*b, {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    measurelevel(*b);
    return b;
}

// The answer image of tessolve --all on the level, the search bounded by
// `positions` (a roomy level's search would go on far past what the store
// holds).
std::vector<std::uint8_t> fullstore(const std::string& text, std::int64_t positions)
{
    auto b = measured(text);
    auto store = std::make_unique<PosStore>();
    takeanswers(*store, *b, std::nullopt);
    loadboard(*store, *b, 0);
    auto solver = std::make_unique<Solver>();
    setupsolver(*solver, *b);
    SearchOptions o;
    o.maxpositions = positions;
    SearchResult r = solve(*solver, o);
    auto walks = std::make_unique<Walks>();
    if (r.outcome == SearchOutcome::solved) recordsolution(*store, *walks, *b, r.moves);
    storeexplored(*solver, *store, *walks, r.expanded);
    std::span<const std::uint8_t> image = answerimage(*store);
    return {image.begin(), image.end()};
}

struct SampleLevel {
    std::string text;
    std::vector<std::uint8_t> image;
};

// Each store is built once, for all the benchmarks that look at it.
const SampleLevel& level(const std::string& name)
{
    static std::map<std::string, SampleLevel> levels;
    auto it = levels.find(name);
    if (it != levels.end()) return it->second;
    const bool bundled = name != "room30";
    const std::string dir = bundled ? TESS_LEVELS_DIR : TESS_BENCH_LEVELS_DIR;
    SampleLevel l;
    l.text = bench::readlevel(dir + "/" + name + ".TXT");
    l.image = fullstore(l.text, bundled ? defaultmaxpositions : 3'000'000);
    return levels.emplace(name, std::move(l)).first->second;
}

void counters(benchmark::State& state, const SampleLevel& l, const PosStore& s)
{
    state.counters["bytes"] = static_cast<double>(l.image.size());
    state.counters["positions"] = slotmap(s).highest() + 1;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(l.image.size()));
}

// The whole load from the image, as the web edition takes a file: every
// check, then the index.
void BM_load(benchmark::State& state, const std::string& name)
{
    const SampleLevel& l = level(name);
    auto b = measured(l.text);
    auto s = std::make_unique<PosStore>();
    for (auto _ : state)
        if (takeanswers(*s, *b, std::span<const std::uint8_t>(l.image)) != AnswerLoad::loaded)
            state.SkipWithError("the full store was refused");
    counters(state, l, *s);
}

// The whole load from the disk, as the programs load NAME.AWR: the file read,
// its checksum checked where the file system keeps it, every check, the
// index.
void BM_loadfile(benchmark::State& state, const std::string& name)
{
    const SampleLevel& l = level(name);
    auto b = measured(l.text);
    auto s = std::make_unique<PosStore>();
    takeanswers(*s, *b, std::span<const std::uint8_t>(l.image));
    std::string pattern = (std::filesystem::temp_directory_path() / "tessbench.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr || !saveanswers(*s, pattern + "/lvl")) {
        state.SkipWithError("the store could not be saved");
        return;
    }
    for (auto _ : state)
        if (loadanswers(*s, *b, pattern + "/lvl") != AnswerLoad::loaded) state.SkipWithError("the file was refused");
    counters(state, l, *s);
    std::error_code e;
    std::filesystem::remove_all(pattern, e);
}

// The store as loaded, the level's start beside it, for the parts.
struct Loaded {
    std::unique_ptr<PosStore> store = std::make_unique<PosStore>();
    std::unique_ptr<Board> start;
};

Loaded loaded(const SampleLevel& l)
{
    Loaded d;
    d.start = measured(l.text);
    takeanswers(*d.store, *d.start, std::span<const std::uint8_t>(l.image));
    return d;
}

void BM_headers(benchmark::State& state, const std::string& name)
{
    const SampleLevel& l = level(name);
    Loaded d = loaded(l);
    for (auto _ : state) benchmark::DoNotOptimize(validanswers(*d.store, l.image.size()));
    counters(state, l, *d.store);
}

void BM_rules(benchmark::State& state, const std::string& name)
{
    const SampleLevel& l = level(name);
    Loaded d = loaded(l);
    for (auto _ : state)
        if (!followsrules(*d.store, *d.start)) state.SkipWithError("the rules refused the full store");
    counters(state, l, *d.store);
}

void BM_checksum(benchmark::State& state, const std::string& name)
{
    const SampleLevel& l = level(name);
    Loaded d = loaded(l);
    for (auto _ : state) benchmark::DoNotOptimize(checksumtext(l.image));
    counters(state, l, *d.store);
}

BENCHMARK_CAPTURE(BM_load, level21goo, "21goo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_load, level14sliders, "14sliders")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_load, level18box, "18box")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_load, level13blobs, "13blobs")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_load, room30, "room30")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_loadfile, level21goo, "21goo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_loadfile, level14sliders, "14sliders")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_headers, level21goo, "21goo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_headers, level14sliders, "14sliders")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_rules, level21goo, "21goo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_rules, level14sliders, "14sliders")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_rules, level18box, "18box")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_rules, level13blobs, "13blobs")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_rules, room30, "room30")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_checksum, level21goo, "21goo")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tess
