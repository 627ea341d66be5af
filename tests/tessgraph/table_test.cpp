// What tessgraph makes of the level's table, from whole runs: the table is
// made by the built tessolve --table beside a bundled level, and tessgraph
// prints its figures as tessolve printed them, draws its heat map and the
// graph of its shortest solutions within 2000 pixels a side with the
// figures in their titles, the cells adding up to the table's positions and
// the solutions through each position adding up to all of them at every
// move; a table that is damaged, cut short or made for an older text of the
// level is refused with its reason and never used.
#include <cgraph.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/leveltext.hpp"
#include "tests/support/process.hpp"
#include "tests/support/sanitized.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/tessgraph/pngsize.hpp"

namespace tess::testing {
namespace {

// The size of an SVG picture in pixels: tessgraph's own heat map gives
// pixels, Graphviz's points (a pixel is 3/4 of one).
Size svgsize(const std::string& svg)
{
    std::smatch m;
    if (std::regex_search(svg, m, std::regex("<svg[^>]* width=\"([0-9.]+)(pt)?\" height=\"([0-9.]+)(pt)?\""))) {
        const double scale = m[2].matched ? 4.0 / 3.0 : 1.0;
        return {static_cast<unsigned long>(std::lround(std::stod(m[1]) * scale)),
                static_cast<unsigned long>(std::lround(std::stod(m[3]) * scale))};
    }
    return {};
}

void expectwithin2000(const Size& s, const std::string& what)
{
    EXPECT_GT(s.width, 0u) << what;
    EXPECT_GT(s.height, 0u) << what;
    EXPECT_LE(s.width, 2000u) << what;
    EXPECT_LE(s.height, 2000u) << what;
}

// The table's own figures, as tessolve --table --json prints them.
struct Figures {
    std::string json;  // the object, without its line end
    std::map<std::string, std::string> values;
};

Figures figuresof(const std::string& json)
{
    Figures f;
    f.json = json.substr(0, json.find('\n'));
    for (const char* key :
         {"positions", "won", "winreachable", "dead", "shortest", "shortestsolutions", "forced", "traps"}) {
        std::smatch m;
        if (std::regex_search(f.json, m, std::regex(std::string("\"") + key + "\":\"?([0-9a-z]+)\"?")))
            f.values[key] = m[1];
    }
    return f;
}

// The lines of the figures as every picture of the table titles them.
std::vector<std::string> titlewords(const Figures& f)
{
    auto v = [&](const char* key) { return f.values.at(key); };
    return {v("positions") + " positions reachable from the start",
            v("winreachable") + " positions reach a win, " + v("won") + " of them won; " + v("dead") + " are dead.",
            "Shortest solution: " + v("shortest") + " moves, " + v("shortestsolutions") +
                " different ones; forced moves: " + v("forced") + "; traps: " + v("traps") + "."};
}

// A directory holding a bundled level and its table, made by tessolve.
class TableDir : public TempDir {
public:
    explicit TableDir(const std::string& name) : name_(name)
    {
        write(name + ".TXT", bundledlevel(name));
        here_.cwd = path();
        RunResult made = runprogram({TESSOLVE_PATH, "--table", "--json", name}, here_);
        EXPECT_EQ(made.status, 0) << made.err;
        figures = figuresof(made.out);
    }

    RunResult tessgraph(std::vector<std::string> args) const
    {
        args.insert(args.begin(), TESSGRAPH_PATH);
        return runprogram(args, here_);
    }
    RunResult tessolve(std::vector<std::string> args) const
    {
        args.insert(args.begin(), TESSOLVE_PATH);
        return runprogram(args, here_);
    }

    Figures figures;

private:
    std::string name_;
    RunOptions here_;
};

struct Cell {
    bool dead = false;
    long long depth = 0;
    long long depthto = 0;
    long long towin = 0;
    long long count = 0;
};

std::vector<Cell> heatcells(const std::string& svg)
{
    std::vector<Cell> cells;
    std::regex cell(
        "class=\"cell( dead)?\" data-depth=\"([0-9]+)\" data-depthto=\"([0-9]+)\" data-towin=\"([0-9]+|none)\" "
        "data-towinto=\"([0-9]+|none)\" data-count=\"([0-9]+)\"");
    for (auto i = std::sregex_iterator(svg.begin(), svg.end(), cell); i != std::sregex_iterator(); ++i) {
        const std::smatch& m = *i;
        Cell c;
        c.dead = m[1].matched;
        c.depth = std::stoll(m[2]);
        c.depthto = std::stoll(m[3]);
        c.towin = c.dead ? -1 : std::stoll(m[4]);
        c.count = std::stoll(m[6]);
        cells.push_back(c);
    }
    return cells;
}

std::vector<std::string> titlesof(const std::string& svg)
{
    std::vector<std::string> lines;
    std::regex title("<text [^>]*class=\"title\">([^<]*)</text>");
    for (auto i = std::sregex_iterator(svg.begin(), svg.end(), title); i != std::sregex_iterator(); ++i)
        lines.push_back((*i)[1]);
    return lines;
}

bool holds(const std::vector<std::string>& lines, const std::string& words)
{
    return std::ranges::any_of(lines, [&](const std::string& l) { return l.find(words) != std::string::npos; });
}

struct GraphCloser {
    void operator()(Agraph_t* g) const { agclose(g); }
};

std::string attr(void* object, const char* name)
{
    const char* v = agget(object, const_cast<char*>(name));
    return v ? v : "";
}

class Levels : public ::testing::TestWithParam<const char*> {};

TEST_P(Levels, MapAndSolutionsWithinTheBoundTitledWithTheTablesFigures)
{
    const std::string name = GetParam();
    if (sanitized && name == "21goo")
        GTEST_SKIP() << "the table of 21goo's 5 million positions takes many minutes under the sanitizers";
    TableDir dir(name);
    ASSERT_EQ(dir.figures.values.size(), 8u) << dir.figures.json;
    const std::vector<std::string> title = titlewords(dir.figures);
    const long long positions = std::stoll(dir.figures.values.at("positions"));
    const long long dead = std::stoll(dir.figures.values.at("dead"));
    const long long won = std::stoll(dir.figures.values.at("won"));

    // The figures: tessgraph gives the table's own, with no answer file beside.
    RunResult json = dir.tessgraph({"--json", name});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, "{\"table\":" + dir.figures.json + "}\n");

    RunResult map = dir.tessgraph({"--map", "--png", "map.png", "--svg", "map.svg", name});
    ASSERT_EQ(map.status, 0) << map.err;
    EXPECT_EQ(map.err, "");
    std::smatch wrote;
    ASSERT_TRUE(std::regex_match(map.out, wrote,
                                 std::regex("Wrote map\\.png: (the heat map of " + std::to_string(positions) +
                                            " positions, [0-9]+ x [0-9]+ cells( and the dead)?)\\.\nWrote map\\.svg: "
                                            "\\1\\.\n")))
        << map.out;
    EXPECT_EQ(wrote[2].matched, dead > 0);
    expectwithin2000(pngsize(dir.read("map.png")), "the map's PNG");
    const std::string svg = dir.read("map.svg");
    expectwithin2000(svgsize(svg), "the map's SVG");
    const std::vector<std::string> titles = titlesof(svg);
    for (const std::string& words : title) EXPECT_TRUE(holds(titles, words)) << words;
    // Every position in one cell; the dead in their band, the won at 0 moves.
    long long all = 0, indead = 0, atwin = 0;
    std::set<std::pair<long long, long long>> places;
    for (const Cell& c : heatcells(svg)) {
        EXPECT_GT(c.count, 0);
        EXPECT_TRUE(places.insert({c.depth, c.towin}).second) << c.depth << " " << c.towin;
        all += c.count;
        indead += c.dead ? c.count : 0;
        atwin += c.towin == 0 ? c.count : 0;
    }
    EXPECT_EQ(all, positions);
    EXPECT_EQ(indead, dead);
    // A cell of 0 moves to a win holds the won positions and no others
    // where each cell is one count of moves.
    EXPECT_EQ(atwin, won);

    RunResult solutions = dir.tessgraph({"--solutions", "--png", "s.png", "--svg", "s.svg", "--dot", "s.dot", name});
    ASSERT_EQ(solutions.status, 0) << solutions.err;
    EXPECT_EQ(solutions.err, "");
    std::regex solutionwrote(
        "Wrote s\\.png: ([0-9]+) positions and ([0-9]+) moves of the shortest solutions, dot layout[a-z, ]*\\.\n"
        "Wrote s\\.svg: .*\nWrote s\\.dot: [0-9]+ positions and [0-9]+ moves of the shortest solutions\\.\n");
    ASSERT_TRUE(std::regex_match(solutions.out, wrote, solutionwrote)) << solutions.out;
    expectwithin2000(pngsize(dir.read("s.png")), "the solutions' PNG");
    expectwithin2000(svgsize(dir.read("s.svg")), "the solutions' SVG");
    std::unique_ptr<Agraph_t, GraphCloser> g(agmemread(dir.read("s.dot").c_str()));
    ASSERT_TRUE(g);
    const std::string label = attr(g.get(), "label");
    for (const std::string& words : title)
        if (words.find("reachable") == std::string::npos) {
            EXPECT_NE(label.find(words), std::string::npos) << label;
        }
    const std::string& count = dir.figures.values.at("shortestsolutions");
    EXPECT_NE(label.find("the graph of its " + count + " shortest solutions"), std::string::npos) << label;
    // The title stands in the picture as it does in the DOT text.
    EXPECT_NE(dir.read("s.svg").find(">Shortest solution: " + dir.figures.values.at("shortest")), std::string::npos);

    // Every solution passes through one position at each count of moves:
    // the counts through the positions of one count add up to them all.
    // The start has them all, each end at the solution's length is won,
    // and a position with one move on the graph is a forced one.
    std::map<long long, long long> bymoves;
    std::map<long long, int> out;
    int nodes = 0, forced = 0, edges = 0;
    const long long shortest = std::stoll(dir.figures.values.at("shortest"));
    const long long total = std::stoll(count);
    for (Agnode_t* n = agfstnode(g.get()); n; n = agnxtnode(g.get(), n)) {
        ++nodes;
        const std::string tip = attr(n, "tooltip");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(tip, m, std::regex("([0-9]+) moves? from the start"))) << tip;
        const long long depth = std::stoll(m[1]);
        ASSERT_TRUE(std::regex_search(tip, m, std::regex("; ([0-9]+) shortest solutions? pass"))) << tip;
        const long long through = std::stoll(m[1]);
        if (!attr(n, "label").empty()) {
            EXPECT_EQ(attr(n, "label"), m.str(1));
        }
        bymoves[depth] += through;
        int moves = 0;
        for (Agedge_t* e = agfstout(g.get(), n); e; e = agnxtout(g.get(), e)) {
            ++moves;
            ++edges;
            const std::string move = attr(e, "label").empty() ? attr(e, "tooltip") : attr(e, "label");
            EXPECT_TRUE(std::regex_match(move, std::regex("\\([A-Za-z][0-9]+\\)-\\([A-Za-z][0-9]+\\)"))) << move;
        }
        const bool end = attr(n, "class").find("won") != std::string::npos;
        EXPECT_EQ(end, depth == shortest) << tip;
        EXPECT_EQ(end, moves == 0) << tip;
        forced += moves == 1;
        if (depth == 0) {
            EXPECT_EQ(attr(n, "class"), "start");
            EXPECT_EQ(through, total);
        }
    }
    EXPECT_EQ(nodes, std::stoi(wrote[1]));
    EXPECT_EQ(edges, std::stoi(wrote[2]));
    EXPECT_EQ(forced, std::stoi(dir.figures.values.at("forced")));
    ASSERT_EQ(bymoves.size(), static_cast<std::size_t>(shortest + 1));
    for (const auto& [depth, through] : bymoves) EXPECT_EQ(through, total) << depth << " moves";
}

INSTANTIATE_TEST_SUITE_P(Bundled, Levels, ::testing::Values("12pluses", "18box", "21goo"),
                         [](const auto& info) { return std::string(info.param); });

// The figures of the table follow the answer file's, exactly as tessolve
// printed them, in the text and in the JSON.
TEST(TableFigures, FollowTheAnswerFilesAsTessolvePrintsThem)
{
    TableDir dir("03makeway");
    ASSERT_EQ(dir.tessolve({"03makeway"}).status, 0);
    std::string table = dir.tessolve({"--table", "--dry-run", "03makeway"}).out;
    table = table.substr(0, table.find("Time: "));
    RunResult text = dir.tessgraph({"03makeway"});
    RunResult json = dir.tessgraph({"--json", "03makeway"});
    RunResult beside = dir.tessgraph({"--json", "--map", "--svg", "/dev/null", "03makeway"});
    std::filesystem::remove(dir.at("03makeway.TAB"));
    const std::string alone = dir.tessgraph({"03makeway"}).out;
    const std::string without = dir.tessgraph({"--json", "03makeway"}).out;
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(text.out, alone + "\nThe level's table, 03makeway.TAB:\n" + table);
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, without.substr(0, without.size() - 2) + ",\"table\":" + dir.figures.json + "}\n");
    EXPECT_EQ(beside.out, json.out);
}

// A table that cannot be used is said as "tessgraph: PATH: REASON" and never
// used: the answer file's figures still print, and the run fails.
struct Refusal {
    const char* name;
    std::function<void(const TableDir&)> spoil;
    const char* reason;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class Refusals : public ::testing::TestWithParam<Refusal> {};

void flip(const TableDir& d, long at)
{
    std::string tab = d.read("03makeway.TAB");
    const std::size_t i = at >= 0 ? static_cast<std::size_t>(at) : tab.size() - static_cast<std::size_t>(-at);
    tab[i] = static_cast<char>(tab[i] ^ 0x10);
    d.write("03makeway.TAB", tab);
}

const Refusal refusals[] = {
    {"recordchanged", [](const TableDir& d) { flip(d, -1); },
     "the table is damaged: a block of its records does not match its checksum"},
    {"headerchanged", [](const TableDir& d) { flip(d, 40); },
     "the table is damaged: its header does not match its checksum"},
    {"cutshort",
     [](const TableDir& d) {
         const std::string tab = d.read("03makeway.TAB");
         d.write("03makeway.TAB", tab.substr(0, tab.size() - 3));
     },
     "the table is damaged: it is cut short"},
    {"notatable", [](const TableDir& d) { d.write("03makeway.TAB", "not a table"); },
     "the table is damaged: it is not a table"},
    {"anotherlevels",
     [](const TableDir& d) {
         TableDir other("05gates");
         d.write("03makeway.TAB", other.read("05gates.TAB"));
     },
     "the table was made for another level, or for an older text of this one"},
};

TEST_P(Refusals, SaidAndNeverUsed)
{
    const Refusal& r = GetParam();
    TableDir dir("03makeway");
    ASSERT_EQ(dir.tessolve({"03makeway"}).status, 0);
    std::filesystem::rename(dir.at("03makeway.TAB"), dir.at("kept.TAB"));
    const std::string figures = dir.tessgraph({"03makeway"}).out;
    const std::string json = dir.tessgraph({"--json", "03makeway"}).out;
    const std::string dot = dir.tessgraph({"--dot", "-", "03makeway"}).out;
    std::filesystem::rename(dir.at("kept.TAB"), dir.at("03makeway.TAB"));
    r.spoil(dir);
    const std::string spoilt = dir.read("03makeway.TAB");
    const std::string said =
        std::string("tessgraph: 03makeway.TAB: ") + r.reason + "; make it again with tessolve --table 03makeway\n";
    struct Run {
        std::vector<std::string> args;
        std::string out;
    };
    const Run runs[] = {
        {{"03makeway"}, figures},
        {{"--json", "03makeway"}, json},
        {{"--dot", "-", "03makeway"}, dot},
        {{"--map", "--svg", "map.svg", "03makeway"}, ""},
        {{"--solutions", "--png", "s.png", "03makeway"}, ""},
    };
    for (const Run& run : runs) {
        RunResult result = dir.tessgraph(run.args);
        SCOPED_TRACE(run.args[0]);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, said);
        EXPECT_EQ(result.out, run.out);
    }
    EXPECT_FALSE(dir.exists("map.svg"));
    EXPECT_FALSE(dir.exists("s.png"));
    EXPECT_EQ(dir.read("03makeway.TAB"), spoilt);
}

INSTANTIATE_TEST_SUITE_P(Tables, Refusals, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The table of an older text of the level, with no answer file beside it.
TEST(Refusals, AnEditedLevelsTable)
{
    TableDir dir("03makeway");
    std::string level = dir.read("03makeway.TXT");
    const std::size_t at = level.find("  ");
    ASSERT_NE(at, std::string::npos);
    level[at] = '#';
    dir.write("03makeway.TXT", level);
    RunResult r = dir.tessgraph({"--map", "--png", "map.png", "03makeway"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "tessgraph: 03makeway.TAB: the table was made for another level, or for an older text of this one; "
              "make it again with tessolve --table 03makeway\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(dir.exists("map.png"));
}

TEST(Refusals, NoTableNoSolutionAndNoAnswerFile)
{
    TempDir dir;
    RunOptions here;
    here.cwd = dir.path();
    dir.write("lvl.TXT", bundledlevel("03makeway"));
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), TESSGRAPH_PATH);
        return runprogram(args, here);
    };
    RunResult nomap = run({"--map", "--png", "m.png", "lvl"});
    EXPECT_EQ(nomap.status, 1);
    EXPECT_EQ(nomap.err, "tessgraph: lvl.TAB: there is no table of the level; make it with tessolve --table lvl\n");
    // The answer file is what a graph needs and the table cannot stand for.
    ASSERT_EQ(runprogram({TESSOLVE_PATH, "--table", "lvl"}, here).status, 0);
    RunResult nograph = run({"--svg", "g.svg", "lvl"});
    EXPECT_EQ(nograph.status, 1);
    EXPECT_EQ(nograph.err, "tessgraph: lvl.AWR: No such file or directory\n");
    // A level whose "@" cannot reach its goal.
    dir.write("dead.TXT", leveltext("######|#@#..#|######"));
    ASSERT_EQ(runprogram({TESSOLVE_PATH, "--table", "dead"}, here).status, 1);
    RunResult nosolution = run({"--solutions", "--svg", "s.svg", "dead"});
    EXPECT_EQ(nosolution.status, 1);
    EXPECT_EQ(nosolution.err,
              "tessgraph: dead.TAB: no win can be reached from the start, so there is no solution to draw\n");
    EXPECT_EQ(run({"--map", "--svg", "d.svg", "dead"}).status, 0);
    for (const char* file : {"m.png", "g.svg", "s.svg"}) EXPECT_FALSE(dir.exists(file)) << file;
}

// With the table, every stored position is filled by its moves to a win
// and says them; the dead are apart from those only not explored, and the
// moves of the rules hold them together: no move gains more than one move
// on a win, and none leads out of the dead.
TEST(TableColours, StoredPositionsByMovesToAWinTheDeadApart)
{
    TableDir dir("12pluses");
    ASSERT_EQ(dir.tessolve({"--all", "12pluses"}).status, 0);
    RunResult r = dir.tessgraph({"--dot", "-", "--svg", "g.svg", "12pluses"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::unique_ptr<Agraph_t, GraphCloser> g(agmemread(r.out.c_str()));
    ASSERT_TRUE(g);
    EXPECT_NE(attr(g.get(), "label").find("filled by moves to a win"), std::string::npos);
    const long long none = -1;
    std::map<std::string, long long> towin;
    std::map<std::string, std::string> classes;
    for (Agnode_t* n = agfstnode(g.get()); n; n = agnxtnode(g.get(), n)) {
        const std::string label = attr(n, "label");
        const std::string c = attr(n, "class");
        std::smatch m;
        if (c.find("won") != std::string::npos)
            towin[agnameof(n)] = 0;
        else if (std::regex_search(label, m, std::regex("\\\\n([0-9]+) to a win$")))
            towin[agnameof(n)] = std::stoll(m[1]);
        else if (label.ends_with("\\nno win"))
            towin[agnameof(n)] = none;
        else
            ADD_FAILURE() << agnameof(n) << ": " << label;
        classes[agnameof(n)] = c;
        EXPECT_EQ(c.find("dead") != std::string::npos, towin[agnameof(n)] == none) << agnameof(n);
    }
    EXPECT_EQ(towin.at("0"), std::stoll(dir.figures.values.at("shortest")));
    std::set<std::string> moving;
    auto step = [&](const std::string& from, const std::string& to) {
        moving.insert(from);
        if (towin.at(from) == none) {
            EXPECT_EQ(towin.at(to), none) << from << " -> " << to;
        } else if (towin.at(to) != none && towin.at(from) > 0) {
            EXPECT_LE(towin.at(from), towin.at(to) + 1) << from << " -> " << to;
        }
    };
    for (Agnode_t* n = agfstnode(g.get()); n; n = agnxtnode(g.get(), n))
        for (Agedge_t* e = agfstout(g.get(), n); e; e = agnxtout(g.get(), e)) {
            step(agnameof(agtail(e)), agnameof(aghead(e)));
            if (attr(e, "dir") == "both") step(agnameof(aghead(e)), agnameof(agtail(e)));
        }
    int dead = 0, open = 0;
    for (const auto& [name, c] : classes) {
        const bool unexplored = !moving.contains(name) && towin.at(name) > 0;
        EXPECT_EQ(c.find("open") != std::string::npos, unexplored) << name;
        dead += towin.at(name) == none;
        open += unexplored;
    }
    EXPECT_GT(dead, 0);
    EXPECT_GT(open, 0);
    const std::string svg = dir.read("g.svg");
    EXPECT_NE(svg.find("class=\"node dead\""), std::string::npos);
    EXPECT_NE(svg.find("class=\"node open\""), std::string::npos);
}

// The page with the table: its figures and heat map, each position's moves
// to a win, and the moves on a shortest solution marked.
TEST(TablePage, HoldsTheFiguresTheHeatMapAndTheMovesToAWin)
{
    TableDir dir("05gates");
    ASSERT_EQ(dir.tessolve({"--all", "05gates"}).status, 0);
    RunResult r = dir.tessgraph({"--html", "p.html", "05gates"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = dir.read("p.html");
    std::string table = dir.tessolve({"--table", "--dry-run", "05gates"}).out;
    table = table.substr(0, table.find("Time: "));
    EXPECT_NE(page.find("<pre>" + table + "</pre>"), std::string::npos);
    const std::string map = dir.tessgraph({"--map", "--svg", "-", "05gates"}).out;
    EXPECT_NE(page.find(map.substr(map.find("<svg"))), std::string::npos);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        page, m, std::regex("\"0\":\\{[^}]*\"towin\":([0-9]+),\"fromstart\":0,\"out\":\\[([^}]*)\\]")));
    EXPECT_EQ(m.str(1), dir.figures.values.at("shortest"));
    // From the start, a move is on a shortest solution exactly where it
    // comes one move nearer a win.
    const long long start = std::stoll(m[1]);
    const std::string moves = m[2];
    int best = 0;
    std::regex move("\\[([0-9]+),\"[^\"]*\",([0-9]+|null),(true|false)\\]");
    for (auto i = std::sregex_iterator(moves.begin(), moves.end(), move); i != std::sregex_iterator(); ++i) {
        const std::string towin = (*i)[2];
        const bool nearer = towin != "null" && std::stoll(towin) + 1 == start;
        EXPECT_EQ((*i)[3] == "true", nearer) << (*i)[0];
        best += nearer;
    }
    EXPECT_GT(best, 0);
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class TableUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(TableUsage, RefusedBeforeAnythingIsRead)
{
    TempDir dir;
    RunOptions here;
    here.cwd = dir.path();
    std::vector<std::string> argv = {TESSGRAPH_PATH};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    RunResult r = runprogram(argv, here);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), std::string("tessgraph: ") + GetParam().message + "\n");
    EXPECT_EQ(r.out, "");
}

const UsageCase usagecases[] = {
    {"both",
     {"--map", "--solutions", "--svg", "x.svg", "lvl"},
     "--map and --solutions draw different pictures; give one of them"},
    {"mapalone", {"--map", "lvl"}, "--map draws into --svg or --png"},
    {"solutionsalone", {"--solutions", "lvl"}, "--solutions draws into --dot, --svg or --png"},
    {"mapdot",
     {"--map", "--dot", "x.dot", "lvl"},
     "--map draws no DOT text; the page and the DOT text show the answer file's graph"},
    {"solutionspage",
     {"--solutions", "--html", "x.html", "lvl"},
     "--solutions draws no page; the page and the DOT text show the answer file's graph"},
    {"mapdepth",
     {"--map", "--depth", "3", "--png", "x.png", "lvl"},
     "--map draws the whole table; --depth, --around, --solution and --layout choose in the answer file's graph"},
};

INSTANTIATE_TEST_SUITE_P(Options, TableUsage, ::testing::ValuesIn(usagecases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tess::testing
