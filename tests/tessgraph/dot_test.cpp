// The graph in the DOT language, from whole runs of tessgraph: the text
// itself for a small graph, the sample graph read back through libcgraph
// with its nodes, edges, labels and marks, and the positions that --depth,
// --around and --solution keep.
#include <cgraph.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/tessgraph/graphrun.hpp"

namespace tess::testing {
namespace {

TEST(Dot, TextOfASmallGraph)
{
    // #0 -> #1, #0 -> #2, #1 -> #2 (no parent link), #1 -> #3 (won): "A"
    // from B2 to C2 and D2, and on from C2 to D2; the "@" won from K21.
    GraphDir dir;
    ASSERT_TRUE(dir.graph("tiny", {{0, 0, 0, {1, 2}}, {1, 0, 0, {2, 3}}, {1, 0, 0, {}}, {2, 1, 1, {}}}));
    RunResult r = dir.run({"--dot", "tiny.dot", "tiny"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "Wrote tiny.dot: 4 positions, 4 links.\n");
    EXPECT_EQ(dir.read("tiny.dot"),
              "digraph \"tiny\" {\n"
              "graph [layout=dot, outputorder=edgesfirst];\n"
              "node [fontsize=10, style=filled, fillcolor=white];\n"
              "edge [fontsize=9];\n"
              "2 [label=\"#2\\n1 move\"];\n"
              "0 [label=\"#0\\n0 moves\\nstart\", class=\"start solution\", style=\"filled,bold\", peripheries=2, "
              "color=\"#c0392b\", fontcolor=\"#c0392b\"];\n"
              "1 [label=\"#1\\n1 move\", class=\"solution\", style=\"filled,bold\", color=\"#c0392b\", "
              "fontcolor=\"#c0392b\"];\n"
              "3 [label=\"#3\\n2 moves\", class=\"won solution\", style=\"filled,bold\", fillcolor=\"#f6d55c\", "
              "color=\"#c0392b\", fontcolor=\"#c0392b\"];\n"
              "{rank=same; 0;}\n"
              "{rank=same; 1; 2;}\n"
              "{rank=same; 3;}\n"
              "0 -> 1 [label=\"(B2)-(C2)\", class=\"parent solution\", style=\"bold\", color=\"#c0392b\", "
              "fontcolor=\"#c0392b\"];\n"
              "0 -> 2 [label=\"(B2)-(D2)\", class=\"parent\"];\n"
              "1 -> 2 [label=\"(C2)-(D2)\", style=\"dashed\"];\n"
              "1 -> 3 [label=\"(K21)-(L21)\", class=\"parent solution\", style=\"bold\", color=\"#c0392b\", "
              "fontcolor=\"#c0392b\"];\n"
              "}\n");
}

// A DOT text as libcgraph reads it.
struct ReadGraph {
    // A unique_ptr does not call its deleter on null, so a text that failed to parse needs no
    // special case here.
    struct Closer {
        void operator()(Agraph_t* g) const { agclose(g); }
    };
    std::unique_ptr<Agraph_t, Closer> g;

    // agmemread gives null for a text it cannot parse. The constructor does not report that, so a
    // test has to check g before it calls the methods below.
    explicit ReadGraph(const std::string& text) : g(agmemread(text.c_str())) {}

    // agget gives null when no object of that kind declares the attribute, and the default when
    // this one leaves it unset. Both come back as "", so a test cannot tell them apart. The
    // const_cast is there because cgraph takes names as plain char pointers.
    static std::string attr(void* object, const char* name)
    {
        const char* v = agget(object, const_cast<char*>(name));
        return v ? v : "";
    }
    std::set<int> nodes() const
    {
        std::set<int> s;
        // Node names are the position numbers in decimal. A name that does not begin with a number
        // makes stoi throw, which fails the test.
        for (Agnode_t* n = agfstnode(g.get()); n; n = agnxtnode(g.get(), n)) s.insert(std::stoi(agnameof(n)));
        return s;
    }
    // The last argument 0 asks for a lookup without creating the node. With 1 a wrong number would
    // quietly add a node to the graph under test.
    Agnode_t* node(int n) const { return agnode(g.get(), const_cast<char*>(std::to_string(n).c_str()), 0); }
    std::string nodeattr(int n, const char* name) const { return attr(node(n), name); }

    // tail, head and the value of one attribute of every edge.
    std::set<std::tuple<int, int, std::string>> edges(const char* name) const
    {
        // Being a set, this merges parallel edges with equal values. A test that must rule out
        // doubled edges has to count them separately, as the one on edge labels does with
        // agnedges.
        std::set<std::tuple<int, int, std::string>> s;
        // Walking the out-edges alone meets each edge once, at its tail; walking all edges of a
        // node would meet it again at its head.
        for (Agnode_t* n = agfstnode(g.get()); n; n = agnxtnode(g.get(), n))
            for (Agedge_t* e = agfstout(g.get(), n); e; e = agnxtout(g.get(), e))
                s.insert({std::stoi(agnameof(agtail(e))), std::stoi(agnameof(aghead(e))), attr(e, name)});
        return s;
    }
    // The members of every subgraph of rank "same".
    std::set<std::set<int>> ranks() const
    {
        std::set<std::set<int>> s;
        // This visits the direct subgraphs of the root, which is where the {rank=same; ...} groups
        // stand.
        for (Agraph_t* sub = agfstsubg(g.get()); sub; sub = agnxtsubg(sub)) {
            if (attr(sub, "rank") != "same") continue;
            std::set<int> members;
            for (Agnode_t* n = agfstnode(sub); n; n = agnxtnode(sub, n)) members.insert(std::stoi(agnameof(n)));
            s.insert(members);
        }
        return s;
    }
};

class SampleDot : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.graph("lvl", sample));
        RunResult r = dir.run({"--dot", "-", "lvl"});
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.err, "");
        dot = std::make_unique<ReadGraph>(r.out);
        ASSERT_TRUE(dot->g);
    }
    GraphDir dir;
    std::unique_ptr<ReadGraph> dot;
};

TEST_F(SampleDot, OneNodePerPositionWithItsNumberAndMoves)
{
    EXPECT_EQ(dot->nodes(), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (int n = 1; n < 8; ++n) {
        int moves = sample[static_cast<std::size_t>(n)].moves;
        EXPECT_EQ(dot->nodeattr(n, "label"),
                  "#" + std::to_string(n) + "\\n" + std::to_string(moves) + (moves == 1 ? " move" : " moves"));
    }
    EXPECT_EQ(dot->nodeattr(0, "label"), "#0\\n0 moves\\nstart");
}

TEST_F(SampleDot, MarksTheStartTheWinsAndTheSolution)
{
    const std::map<int, std::tuple<std::string, std::string, std::string>> marks = {
        // class, style, colour: every position filled, so that no edge
        // crosses its text
        {0, {"start solution", "filled,bold", "#c0392b"}},
        {1, {"solution", "filled,bold", "#c0392b"}},
        {2, {"", "filled", ""}},
        {3, {"", "filled", ""}},
        {4, {"won solution", "filled,bold", "#c0392b"}},
        {5, {"won", "filled", ""}},
        {6, {"", "filled", ""}},
        {7, {"", "filled", ""}},
    };
    for (const auto& [n, m] : marks) {
        SCOPED_TRACE(n);
        EXPECT_EQ(dot->nodeattr(n, "class"), std::get<0>(m));
        EXPECT_EQ(dot->nodeattr(n, "style"), std::get<1>(m));
        EXPECT_EQ(dot->nodeattr(n, "color"), std::get<2>(m));
    }
    EXPECT_EQ(dot->nodeattr(0, "peripheries"), "2");
    EXPECT_EQ(dot->nodeattr(1, "peripheries"), "");
    EXPECT_EQ(dot->nodeattr(4, "fillcolor"), dot->nodeattr(5, "fillcolor"));
    EXPECT_NE(dot->nodeattr(4, "fillcolor"), "");
    EXPECT_EQ(dot->nodeattr(2, "fillcolor"), "white");
    EXPECT_EQ(dot->nodeattr(0, "fillcolor"), "white");
}

TEST_F(SampleDot, OneEdgePerPairOfPositionsLabelledWithItsMoves)
{
    // #3 -> #6 and #6 -> #3 make one edge, the parent link's way, with
    // arrows at both ends and that link's move first; so do #6 -> #7 and
    // #7 -> #6.
    std::set<std::tuple<int, int, std::string>> expected;
    for (int n = 0; n < 8; ++n)
        for (int t : sample[static_cast<std::size_t>(n)].links)
            if ((n != 6 || t != 3) && (n != 7 || t != 6)) expected.insert({n, t, linklabel(sample, n, t)});
    for (auto [a, b] : {std::pair{3, 6}, std::pair{6, 7}}) {
        expected.erase({a, b, linklabel(sample, a, b)});
        expected.insert({a, b, linklabel(sample, a, b) + "\\n" + linklabel(sample, b, a)});
    }
    EXPECT_EQ(dot->edges("label"), expected);
    EXPECT_EQ(agnedges(dot->g.get()), 8);
    for (const auto& [tail, head, dir] : dot->edges("dir"))
        EXPECT_EQ(dir, (tail == 3 && head == 6) || (tail == 6 && head == 7) ? "both" : "") << tail << " -> " << head;
}

TEST_F(SampleDot, ParentLinksSolidOthersDashedSolutionBold)
{
    EXPECT_EQ(dot->edges("style"), (std::set<std::tuple<int, int, std::string>>{
                                       {0, 1, "bold"},
                                       {0, 2, ""},
                                       {0, 3, ""},
                                       {1, 4, "bold"},
                                       {1, 2, "dashed"},
                                       {2, 5, ""},
                                       {3, 6, ""},
                                       {6, 7, ""},
                                   }));
    EXPECT_EQ(dot->edges("color"), (std::set<std::tuple<int, int, std::string>>{
                                       {0, 1, "#c0392b"},
                                       {0, 2, ""},
                                       {0, 3, ""},
                                       {1, 4, "#c0392b"},
                                       {1, 2, ""},
                                       {2, 5, ""},
                                       {3, 6, ""},
                                       {6, 7, ""},
                                   }));
    EXPECT_EQ(dot->edges("class"), (std::set<std::tuple<int, int, std::string>>{
                                       {0, 1, "parent solution"},
                                       {0, 2, "parent"},
                                       {0, 3, "parent"},
                                       {1, 4, "parent solution"},
                                       {1, 2, ""},
                                       {2, 5, "parent"},
                                       {3, 6, "parent both"},
                                       {6, 7, "parent both"},
                                   }));
}

TEST(Dot, LinksBothWaysWithoutAParentLinkAreOneDashedEdge)
{
    // #0 -> #1, #0 -> #2 (the parents), #1 -> #2 and #2 -> #1: one edge
    // from #1 to #2 with its move, then the one back.
    GraphDir dir;
    const std::vector<Node> pair = {{0, 0, 0, {1, 2}}, {1, 0, 0, {2}}, {1, 0, 0, {1}}};
    ASSERT_TRUE(dir.graph("pair", pair));
    RunResult r = dir.run({"--dot", "-", "pair"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string both = "1 -> 2 [label=\"" + linklabel(pair, 1, 2) + "\\n" + linklabel(pair, 2, 1) +
                       "\", class=\"both\", style=\"dashed\", dir=both];\n";
    EXPECT_NE(r.out.find(both), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("2 -> 1"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(" -> ", r.out.find(both) + both.size()), std::string::npos) << r.out;
}

TEST_F(SampleDot, PositionsOfOneMoveCountShareARank)
{
    // The groups follow the move counts 0, 1, 2 and 3. A position that is alone at its count still
    // gets a group of its own.
    EXPECT_EQ(dot->ranks(), (std::set<std::set<int>>{{0}, {1, 2, 3}, {4, 5, 6}, {7}}));
}

// args holds just the options that choose positions; the test adds the output and the level name.
// kept is the full set of positions expected in the graph.
struct KeepCase {
    const char* name;
    std::vector<std::string> args;
    std::set<int> kept;
};

// googletest finds this by argument lookup and shows the name on failure; without it the case
// would be printed as raw bytes.
void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class Keeps : public ::testing::TestWithParam<KeepCase> {};

TEST_P(Keeps, ExactlyTheChosenPositionsAndTheirLinks)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", sample));
    std::vector<std::string> args = GetParam().args;
    args.insert(args.end(), {"--dot", "-", "lvl"});
    RunResult r = dir.run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    ReadGraph dot(r.out);
    ASSERT_TRUE(dot.g);
    const std::set<int>& kept = GetParam().kept;
    EXPECT_EQ(dot.nodes(), kept);
    // Every kept link's move on the one edge between its two positions.
    std::set<std::tuple<int, int, std::string>> links;
    for (int n : kept)
        for (int t : sample[static_cast<std::size_t>(n)].links)
            if (kept.contains(t)) links.insert({std::min(n, t), std::max(n, t), linklabel(sample, n, t)});
    std::set<std::tuple<int, int, std::string>> moves;
    std::set<std::pair<int, int>> pairs;
    for (const auto& [tail, head, label] : dot.edges("label")) {
        EXPECT_TRUE(pairs.insert({std::min(tail, head), std::max(tail, head)}).second) << tail << " -> " << head;
        for (std::size_t at = 0, end = 0; at <= label.size(); at = end + 2) {
            end = std::min(label.find("\\n", at), label.size());
            moves.insert({std::min(tail, head), std::max(tail, head), label.substr(at, end - at)});
        }
    }
    EXPECT_EQ(moves, links);
}

const KeepCase keepcases[] = {
    {"depth0", {"--depth", "0"}, {0}},
    {"depth1", {"--depth", "1"}, {0, 1, 2, 3}},
    {"depthbeyondall", {"--depth", "65535"}, {0, 1, 2, 3, 4, 5, 6, 7}},
    // #6 is linked from #3 and #7 and links to both.
    {"around6radius1", {"--around", "6", "--radius", "1"}, {3, 6, 7}},
    {"around6radius2", {"--around", "6", "--radius", "2"}, {0, 3, 6, 7}},
    {"around0radius0", {"--around", "0", "--radius", "0"}, {0}},
    {"aroundradius1bydefault", {"--around", "4"}, {1, 4}},
    // The path #0, #1, #4 and what links to or from it.
    {"solution", {"--solution"}, {0, 1, 2, 3, 4}},
    {"solutiondepth1", {"--solution", "--depth", "1"}, {0, 1, 2, 3}},
    {"around5depth2", {"--around", "5", "--depth", "2"}, {2, 5}},
    {"nothingleft", {"--around", "7", "--radius", "0", "--depth", "2"}, {}},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Choices, Keeps, ::testing::ValuesIn(keepcases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Dot, WrittenLineCountsWhatIsKept)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", sample));
    RunResult r = dir.run({"--solution", "--dot", "out.dot", "lvl"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Wrote out.dot: 5 positions, 5 links.\n");
    r = dir.run({"--around", "0", "--radius", "0", "--dot", "out.dot", "lvl"});
    EXPECT_EQ(r.out, "Wrote out.dot: 1 position, 0 links.\n");
}

TEST(Dot, GraphNameIsTheLevelsQuotedSafely)
{
    GraphDir dir;
    std::filesystem::create_directory(dir.at("sub"));
    ASSERT_TRUE(dir.graph("sub/a\"b\\c", sample));
    RunResult r = dir.run({"--dot", "-", "sub/a\"b\\c"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "digraph \"a\\\"b\\\\c\" {");
    ReadGraph dot(r.out);
    ASSERT_TRUE(dot.g);
    // DOT takes back the escaped quote and keeps the doubled backslash, which
    // a label shows as one.
    EXPECT_EQ(std::string(agnameof(dot.g.get())), "a\"b\\\\c");
    EXPECT_EQ(dot.nodes().size(), sample.size());
}

}  // namespace
}  // namespace tess::testing
