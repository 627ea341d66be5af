// Pictures of whole stores, as tessolve --all leaves them for bundled
// levels, and of the parts that --solution, --depth and --around pick:
// every PNG within 8000 pixels a side and not more than six times as long
// as it is wide, every SVG label at least 10 pixels high in the PNG, the
// layout named, nothing of Graphviz's own on standard error, and in the
// DOT text one edge for each pair of linked positions that carries every
// one of their moves.
#include <cgraph.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/leveltext.hpp"
#include "tests/support/process.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/tessgraph/pngsize.hpp"

namespace tess::testing {
namespace {

void expectbounded(const Size& s, const std::string& what)
{
    EXPECT_GT(s.width, 0u) << what;
    EXPECT_GT(s.height, 0u) << what;
    EXPECT_LE(s.width, 8000u) << what;
    EXPECT_LE(s.height, 8000u) << what;
    EXPECT_LE(std::max(s.width, s.height), 6 * std::min(s.width, s.height))
        << what << ": " << s.width << " x " << s.height;
}

// The SVG's size in points (a PNG's pixels are 4/3 of them), and the
// height in PNG pixels of its smallest label, 0 when it has none.
struct SvgLook {
    Size size;
    double smallestlabel = 0;
};

SvgLook svglook(const std::string& svg)
{
    SvgLook look;
    std::smatch m;
    if (std::regex_search(svg, m, std::regex("<svg width=\"([0-9]+)pt\" height=\"([0-9]+)pt\""))) {
        look.size = {std::stoul(m[1]), std::stoul(m[2])};
        look.size = {look.size.width * 4 / 3, look.size.height * 4 / 3};
    }
    double scale = 1;
    if (std::regex_search(svg, m, std::regex("class=\"graph\" transform=\"scale\\(([0-9.]+)"))) scale = std::stod(m[1]);
    std::regex font("<text [^>]*font-size=\"([0-9.]+)\"");
    for (auto i = std::sregex_iterator(svg.begin(), svg.end(), font); i != std::sregex_iterator(); ++i) {
        double pixels = std::stod((*i)[1]) * scale * 4 / 3;
        if (look.smallestlabel == 0 || pixels < look.smallestlabel) look.smallestlabel = pixels;
    }
    return look;
}

struct GraphCloser {
    void operator()(Agraph_t* g) const { agclose(g); }
};

// The number of moves in the labels of the DOT text's edges, after
// checking that no two edges join the same two positions and that an edge
// with arrows at both ends carries a move each way.
int dotmoves(const std::string& dot)
{
    std::unique_ptr<Agraph_t, GraphCloser> g(agmemread(dot.c_str()));
    EXPECT_TRUE(g);
    if (!g) return -1;
    std::set<std::pair<std::string, std::string>> pairs;
    int moves = 0;
    for (Agnode_t* n = agfstnode(g.get()); n; n = agnxtnode(g.get(), n))
        for (Agedge_t* e = agfstout(g.get(), n); e; e = agnxtout(g.get(), e)) {
            std::string tail = agnameof(agtail(e));
            std::string head = agnameof(aghead(e));
            EXPECT_TRUE(pairs.insert({std::min(tail, head), std::max(tail, head)}).second) << tail << " -- " << head;
            const char* l = agget(e, const_cast<char*>("label"));
            const char* d = agget(e, const_cast<char*>("dir"));
            std::string label = l ? l : "";
            int lines = label.empty() ? 0 : 1;
            for (std::size_t at = label.find("\\n"); at != std::string::npos; at = label.find("\\n", at + 2)) ++lines;
            if (d && std::string(d) == "both") {
                EXPECT_GE(lines, 2) << tail << " -> " << head;
            }
            moves += lines;
        }
    return moves;
}

class FullStore : public ::testing::TestWithParam<const char*> {};

TEST_P(FullStore, EveryPictureBoundedReadableAndNamed)
{
    TempDir dir;
    std::string name = GetParam();
    dir.write(name + ".TXT", bundledlevel(name));
    RunOptions here;
    here.cwd = dir.path();
    RunResult solved = runprogram({TESSOLVE_PATH, "--all", name}, here);
    ASSERT_EQ(solved.status, 0) << solved.err;
    const std::vector<std::vector<std::string>> selections = {{}, {"--solution"}, {"--depth", "1"}, {"--around", "1"}};
    std::regex wrote("Wrote g\\.png: (([0-9]+) positions?, ([0-9]+) links?), ((dot|sfdp) layout(, compact)?)\\.\n");
    for (const std::vector<std::string>& selection : selections) {
        std::vector<std::string> argv = {TESSGRAPH_PATH};
        argv.insert(argv.end(), selection.begin(), selection.end());
        argv.insert(argv.end(), {"--png", "g.png", "--svg", "g.svg", "--dot", "g.dot", name});
        std::string what = name + (selection.empty() ? "" : " " + selection[0]);
        SCOPED_TRACE(what);
        RunResult r = runprogram(argv, here);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.out, m, wrote)) << r.out;
        EXPECT_EQ(r.out,
                  m.str(0) + "Wrote g.svg: " + m.str(1) + ", " + m.str(4) + ".\nWrote g.dot: " + m.str(1) + ".\n");
        expectbounded(pngsize(dir.read("g.png")), "PNG");
        SvgLook svg = svglook(dir.read("g.svg"));
        expectbounded(svg.size, "SVG");
        if (svg.smallestlabel > 0) {
            EXPECT_GE(svg.smallestlabel, 9.9);
        }
        // Labels are drawn exactly where the picture is not compact.
        EXPECT_EQ(svg.smallestlabel == 0, m[6].matched);
        EXPECT_EQ(dotmoves(dir.read("g.dot")), std::stoi(m[3]));
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, FullStore, ::testing::Values("03makeway", "05gates", "12pluses"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace tess::testing
