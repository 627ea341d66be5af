// The figures of a stored graph, from whole runs of tessgraph: the text a
// reader sees, the JSON a script reads, and the histogram's bars scaled to
// the terminal, to $COLUMNS or to 80 columns.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/tessgraph/graphrun.hpp"

namespace tess::testing {
namespace {

TEST(Figures, TextOfTheSampleGraph)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", sample));
    RunResult r = dir.run({"lvl"}, {.columns = "40"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The bars are 40 - 17 = 23 columns at the most, rounded up.
    EXPECT_EQ(r.out,
              "Positions:                8\n"
              "Links:                   10\n"
              "Won positions:            2\n"
              "Shortest known solution:  2 moves\n"
              "Win reachable from:       5 positions\n"
              "Without a stored move:    2 positions\n"
              "\n"
              "Moves  Positions\n"
              "    0          1 ########\n"
              "    1          3 #######################\n"
              "    2          3 #######################\n"
              "    3          1 ########\n");
}

TEST(Figures, TextWithoutASolution)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", {{0, 0, 0, {1}}, {1, 0, 0, {}}}));
    RunResult r = dir.run({"lvl"}, {.columns = "40"});
    EXPECT_EQ(r.status, 0);
    // The values stand right-aligned with "none".
    EXPECT_EQ(r.out,
              "Positions:                  2\n"
              "Links:                      1\n"
              "Won positions:              0\n"
              "Shortest known solution: none\n"
              "Win reachable from:         0 positions\n"
              "Without a stored move:      1 position\n"
              "\n"
              "Moves  Positions\n"
              "    0          1 #######################\n"
              "    1          1 #######################\n");
}

struct JsonCase {
    const char* name;
    std::vector<Node> nodes;
    const char* json;
};

void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.name; }

class Json : public ::testing::TestWithParam<JsonCase> {};

TEST_P(Json, IsOneObjectOfTheFigures)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", GetParam().nodes));
    RunResult r = dir.run({"--json", "lvl"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, std::string(GetParam().json) + "\n");
}

const JsonCase jsoncases[] = {
    {"sample", sample,
     R"({"positions":8,"links":10,"won":2,"solution":2,"solutionpath":[0,1,4],"winreachable":5,"nomove":2,)"
     R"("histogram":[{"moves":0,"positions":1},{"moves":1,"positions":3},{"moves":2,"positions":3},)"
     R"({"moves":3,"positions":1}],"storefull":false,"explored":null})"},
    {"startonly",
     {{0, 0, 0, {}}},
     R"({"positions":1,"links":0,"won":0,"solution":null,"solutionpath":[],"winreachable":0,"nomove":1,)"
     R"("histogram":[{"moves":0,"positions":1}],"storefull":false,"explored":null})"},
    // The fewer moves win over the lower number: #3 (1 move) before #2 (2).
    {"fewestmoves",
     {{0, 0, 0, {1, 3}}, {1, 0, 0, {2}}, {2, 1, 1, {}}, {1, 0, 1, {}}},
     R"({"positions":4,"links":3,"won":2,"solution":1,"solutionpath":[0,3],"winreachable":4,"nomove":2,)"
     R"("histogram":[{"moves":0,"positions":1},{"moves":1,"positions":2},{"moves":2,"positions":1}],"storefull":false,"explored":null})"},
    // A win reachable only round a loop (#1 <> #2) counts for every
    // position of it.
    {"throughaloop",
     {{0, 0, 0, {1}}, {1, 0, 0, {2}}, {2, 1, 0, {1, 3}}, {3, 2, 1, {}}},
     R"({"positions":4,"links":4,"won":1,"solution":3,"solutionpath":[0,1,2,3],"winreachable":4,"nomove":1,)"
     R"("histogram":[{"moves":0,"positions":1},{"moves":1,"positions":1},{"moves":2,"positions":1},)"
     R"({"moves":3,"positions":1}],"storefull":false,"explored":null})"},
    // Depths that skip a value get no line for it: a count that has not
    // caught up with a shorter path.
    {"gapindepths",
     {{0, 0, 0, {1}}, {5, 0, 0, {}}},
     R"({"positions":2,"links":1,"won":0,"solution":null,"solutionpath":[],"winreachable":0,"nomove":1,)"
     R"("histogram":[{"moves":0,"positions":1},{"moves":5,"positions":1}],"storefull":false,"explored":null})"},
};

INSTANTIATE_TEST_SUITE_P(Graphs, Json, ::testing::ValuesIn(jsoncases),
                         [](const auto& info) { return std::string(info.param.name); });

// The longest bar in the output.
int longestbar(const std::string& out)
{
    int best = 0;
    int run = 0;
    for (char c : out) {
        run = c == '#' ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

struct WidthCase {
    const char* name;
    std::optional<std::string> columns;
    int terminal;  // columns of the terminal on standard output; 0 for none
    int bar;
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }

class HistogramWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(HistogramWidth, FollowsTheTerminalThenColumnsThen80)
{
    const WidthCase& c = GetParam();
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", sample));
    RunSetting setting{.columns = c.columns};
    std::string out = c.terminal > 0 ? dir.runonterminal({"lvl"}, static_cast<unsigned short>(c.terminal), setting)
                                     : dir.run({"lvl"}, setting).out;
    EXPECT_EQ(longestbar(out), c.bar) << out;
    // No line is wider than the width, unless the bars are at their narrowest.
    if (c.bar > 10) {
        for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_LE(static_cast<int>(end - start), c.bar + 17);
    }
}

const WidthCase widthcases[] = {
    {"columns40", "40", 0, 23},         {"nocolumns", std::nullopt, 0, 63}, {"columnsnotanumber", "wide", 0, 63},
    {"columnszero", "0", 0, 63},        {"narrowest", "12", 0, 10},         {"terminaloverColumns", "40", 100, 83},
    {"terminal", std::nullopt, 60, 43},
};

INSTANTIATE_TEST_SUITE_P(Widths, HistogramWidth, ::testing::ValuesIn(widthcases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tess::testing
