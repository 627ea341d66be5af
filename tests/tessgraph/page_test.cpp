// The graph page of --html, from whole runs: which boards it holds (every
// drawn position's up to 300, else the start's, the wins' and the
// solution's), that each is the PNG tessview --position N --board draws,
// that it holds the figures, the SVG picture of --svg and every position's
// links both ways, that nothing of a name escapes into the markup, and that
// it is written as safely as the other outputs. tests/graphpage opens it in
// a browser.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tessgraph/page.hpp"
#include "tests/support/leveltext.hpp"
#include "tests/tessgraph/graphrun.hpp"

namespace tess::testing {
namespace {

constexpr const char* dataprefix = "data:image/png;base64,";

int count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The posnums whose board the page holds, in page order.
std::vector<int> boardsof(const std::string& page)
{
    std::vector<int> nums;
    std::regex board("\n\"([0-9]+)\":\\{[^\n]*\"board\":\"data:image/png;base64,");
    for (auto i = std::sregex_iterator(page.begin(), page.end(), board); i != std::sregex_iterator(); ++i)
        nums.push_back(std::stoi((*i)[1]));
    return nums;
}

// A tree of n positions, each with up to 20 links: position i > 0 is one
// move from (i - 1) / 20, or from the one after that from #21 on. #21 (two
// moves) and the last are won, so the shortest known solution is #0, #1,
// #21; a won position has no moves.
std::vector<Node> tree(int n)
{
    std::vector<Node> nodes(static_cast<std::size_t>(n));
    for (int i = 1; i < n; ++i) {
        int parent = (i - 1) / 20;
        if (parent >= 21) ++parent;
        nodes[static_cast<std::size_t>(i)].parent = parent;
        nodes[static_cast<std::size_t>(i)].moves = nodes[static_cast<std::size_t>(parent)].moves + 1;
        nodes[static_cast<std::size_t>(parent)].links.push_back(i);
    }
    nodes[21].won = 1;
    nodes.back().won = 1;
    return nodes;
}

std::vector<int> upto(int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(i);
    return v;
}

struct BoardCase {
    const char* name;
    int positions;
    std::vector<std::string> selection;
    std::vector<int> boards;
};

void PrintTo(const BoardCase& c, std::ostream* os) { *os << c.name; }

class Boards : public ::testing::TestWithParam<BoardCase> {};

TEST_P(Boards, EveryDrawnPositionUpTo300ElseTheStartTheWinsAndTheSolution)
{
    const BoardCase& c = GetParam();
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", tree(c.positions)));
    std::vector<std::string> args = c.selection;
    args.insert(args.end(), {"--html", "p.html", "lvl"});
    RunResult r = dir.run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string page = dir.read("p.html");
    EXPECT_EQ(boardsof(page), c.boards);
    EXPECT_EQ(count(page, dataprefix), static_cast<int>(c.boards.size()));
    std::regex wrote(
        "Wrote p\\.html: [0-9]+ positions, [0-9]+ links, [a-z]+ layout(, compact)?, "
        "([0-9]+) boards?\\.\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.out, m, wrote)) << r.out;
    EXPECT_EQ(std::stoul(m[2]), c.boards.size());
}

const BoardCase boardcases[] = {
    {"all300", 300, {}, upto(300)},
    {"startwinsandsolutionof301", 301, {}, {0, 1, 21, 300}},
    {"all21ofadepth", 301, {"--depth", "1"}, upto(21)},
    {"allaroundaposition", 301, {"--around", "1"}, {0,  1,  21, 22, 23, 24, 25, 26, 27, 28, 29,
                                                    30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}},
    // #0, #1 and #21 with what is one link off them: #1 to #40.
    {"allofthesolution", 301, {"--solution"}, upto(41)},
    {"startwinsandsolutionbeyond300ofadepth", 500, {"--depth", "2"}, {0, 1, 21}},
};

INSTANTIATE_TEST_SUITE_P(Page, Boards, ::testing::ValuesIn(boardcases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every board of a bundled level's full store is the very PNG that tessview
// draws of that position with --board.
TEST(Page, BoardsAreTheViewersPictures)
{
    TempDir dir;
    dir.write("03makeway.TXT", bundledlevel("03makeway"));
    RunOptions here;
    here.cwd = dir.path();
    RunResult solved = runprogram({TESSOLVE_PATH, "--all", "03makeway"}, here);
    ASSERT_EQ(solved.status, 0) << solved.err;
    RunResult r = runprogram({TESSGRAPH_PATH, "--html", "p.html", "03makeway"}, here);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string page = dir.read("p.html");
    std::regex board("\n\"([0-9]+)\":\\{[^\n]*\"board\":\"data:image/png;base64,([A-Za-z0-9+/=]*)\"");
    int boards = 0;
    for (auto i = std::sregex_iterator(page.begin(), page.end(), board); i != std::sregex_iterator(); ++i, ++boards) {
        std::string n = (*i)[1];
        RunResult v = runprogram({TESSVIEW_PATH, "--position", n, "--board", "--png", "v.png", "03makeway"}, here);
        ASSERT_EQ(v.status, 0) << v.out << v.err;
        EXPECT_EQ((*i)[2], base64(dir.read("v.png"))) << "position #" << n;
    }
    EXPECT_EQ(boards, 63);
    EXPECT_EQ(r.out, "Wrote p.html: 63 positions, 84 links, sfdp layout, 63 boards.\n");
}

// The figures as tessgraph prints them 60 columns wide, the SVG picture as
// --svg draws it, and each position's moves both ways.
TEST(Page, HoldsTheFiguresThePictureAndTheLinks)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", sample));
    RunResult figures = dir.run({"lvl"}, {.columns = "60"});
    ASSERT_EQ(figures.status, 0);
    RunResult r = dir.run({"--svg", "g.svg", "--html", "p.html", "lvl"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Wrote g.svg: 8 positions, 10 links, dot layout.\n"
              "Wrote p.html: 8 positions, 10 links, dot layout, 8 boards.\n");
    std::string page = dir.read("p.html");
    EXPECT_NE(page.find("<pre>" + figures.out + "</pre>"), std::string::npos) << page;
    std::string svg = dir.read("g.svg");
    std::size_t start = svg.find("\n<svg");
    ASSERT_NE(start, std::string::npos);
    EXPECT_NE(page.find("<div id=\"view\">\n" + svg.substr(start + 1) + "</div>"), std::string::npos);
    // #2 is reached from #0 and #1 and leads to #5; #6 from #3 and #7, and
    // leads to both. An entry names the other end and the move.
    auto entry = [](int other, int a, int b) {
        return "[" + std::to_string(other) + ",\"" + linklabel(sample, a, b) + "\"]";
    };
    auto moves = [&](int from, std::vector<int> to) {
        std::string s;
        for (int t : to) s += (s.empty() ? "" : ",") + entry(t, from, t);
        return s;
    };
    auto from = [&](std::vector<int> sources, int to) {
        std::string s;
        for (int f : sources) s += (s.empty() ? "" : ",") + entry(f, f, to);
        return s;
    };
    EXPECT_NE(page.find("\"out\":[" + moves(2, {5}) + "],\"in\":[" + from({0, 1}, 2) + "]"), std::string::npos);
    EXPECT_NE(page.find("\"6\":{\"moves\":2,\"won\":false,\"parent\":3,\"step\":-1,\"out\":[" + moves(6, {3, 7}) +
                        "],\"in\":[" + from({3, 7}, 6) + "]"),
              std::string::npos);
    EXPECT_NE(page.find("\"4\":{\"moves\":2,\"won\":true,\"parent\":1,\"step\":2,"), std::string::npos);
    EXPECT_NE(page.find("data-solution=\"2\""), std::string::npos);
}

// Only the page's own two scripts, its one style and its policy, whatever
// the level is called.
TEST(Page, NamesAreTextNotMarkup)
{
    const std::string name = "x--><script>alert('&')<b>\"";
    GraphDir dir;
    ASSERT_TRUE(dir.graph(name, sample));
    RunResult r = dir.run({"--html", "p.html", "./" + name});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string page = dir.read("p.html");
    const std::string escaped = "x--&gt;&lt;script&gt;alert(&#39;&amp;&#39;)&lt;b&gt;&quot;";
    EXPECT_NE(page.find("<title>" + escaped + ": the graph of positions</title>"), std::string::npos);
    EXPECT_NE(page.find("<h1>" + escaped + "</h1>"), std::string::npos);
    EXPECT_EQ(count(page, "<script"), 2);
    EXPECT_EQ(count(page, "<style"), 1);
    EXPECT_EQ(count(page, "<b>"), 0);
    EXPECT_EQ(count(page, "-->"), count(page, "<!--"));
    EXPECT_EQ(count(page, "http-equiv=\"Content-Security-Policy\" content=\"default-src 'none';"), 1);
    EXPECT_EQ(htmlescaped(std::string("a\x01\x7f\tb\n\xc3\xa9")), std::string("a??\tb\n\xc3\xa9"));
}

TEST(Page, GoesToStandardOutput)
{
    GraphDir dir;
    ASSERT_TRUE(dir.graph("lvl", sample));
    RunResult r = dir.run({"--dot", "g.dot", "--html", "-", "lvl"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 16), "<!DOCTYPE html>\n");
    EXPECT_EQ(r.out.substr(r.out.size() - 8), "</html>\n");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"g.dot", "lvl.AWR", "lvl.TXT"}));
}

TEST(Page, Base64)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\xff\x00\xfe", 3), "/wD+"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(base64(bytes), text) << text;
}

}  // namespace
}  // namespace tess::testing
