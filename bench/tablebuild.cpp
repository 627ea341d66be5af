// The level's table as tessolve --table makes it, as a whole process of its
// own that bench/table_bench.sh times beside tessolve's: the search, the
// table made from it and the file written, with the time of each. Unlike
// tessolve it also makes the table of a search that a bound stopped, the
// positions it did not expand taken as having no moves, so that a level
// without an end (bench/levels/room30) is measured to a bound as the
// solver's own search is.
//
//   build/bench/tablebuild LEVEL THREADS [MAXPOSITIONS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/levelstart.hpp"
#include "files/tablefile.hpp"
#include "graph/leveltable.hpp"
#include "solver/tablebuild.hpp"

namespace {

double secondssince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: tablebuild LEVEL THREADS [MAXPOSITIONS]\n");
        return 2;
    }
    const std::string level = argv[1];
    const std::string text = tess::bench::readlevel(level + ".TXT");
    if (text.empty()) {
        std::fprintf(stderr, "tablebuild: cannot read %s.TXT\n", level.c_str());
        return 2;
    }
    auto start = tess::bench::startboard(text);
    tess::SearchOptions o;
    o.threads = std::atoi(argv[2]);
    o.whole = true;
    o.maxmemory = std::size_t{8} << 30;
    o.maxpositions = argc > 3 ? std::atoll(argv[3]) : tess::tablecapacity;
    const auto began = std::chrono::steady_clock::now();
    auto s = std::make_unique<tess::Solver>();
    tess::setupsolver(*s, *start);
    const tess::SearchResult r = tess::solve(*s, o);
    const double search = secondssince(began);
    tess::TableBuild t;
    if (!tess::tableofsearch(*s, r, o.threads, t)) {
        std::fprintf(stderr, "tablebuild: %s\n", t.failure.c_str());
        return 2;
    }
    const double table = secondssince(began) - search;
    if (int e = tess::savetable(level + ".TAB", t.header, t.records); e != 0) {
        std::fprintf(stderr, "tablebuild: cannot write %s.TAB\n", level.c_str());
        return 2;
    }
    const double total = secondssince(began);
    std::printf("%s: %lld positions, %llu moves, %zu bytes; search %.2f s, table %.2f s, written %.2f s\n",
                level.c_str(), static_cast<long long>(r.positions), static_cast<unsigned long long>(t.moves),
                t.header.size() + t.records.size(), search, table, total - search - table);
    return 0;
}
