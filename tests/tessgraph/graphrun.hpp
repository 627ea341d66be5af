// Whole runs of the built tessgraph: a graph drawn as a table of nodes is
// stored, as the explorer would have stored those moves on a level made for
// it, and saved as an answer file beside the level's text in a fresh
// directory; the program runs there with the given arguments, and its exit
// status, standard output and standard error come back.
#ifndef TESS_TESTS_TESSGRAPH_GRAPHRUN_HPP
#define TESS_TESTS_TESSGRAPH_GRAPHRUN_HPP

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/answerfile.hpp"
#include "graph/posstore.hpp"
#include "rules/movesearch.hpp"
#include "rules/notation.hpp"
#include "rules/relabel.hpp"
#include "tests/support/drawngraph.hpp"
#include "tests/support/leveltext.hpp"
#include "tests/support/process.hpp"
#include "tests/support/tempdir.hpp"

namespace tess::testing {

// The level of every test graph, 22 x 22 so that tessview draws its boards
// in the graph page: a room of 20 x 19 with two pieces, "A" in the upper ten
// rows and "B" in the lower nine, and an "@" in a niche of the wall below
// beside its goal.
inline std::string graphrows()
{
    std::string rows = std::string(22, '#');
    for (int y = 1; y <= 19; ++y) {
        std::string row = "#" + std::string(20, ' ') + "#";
        if (y == 1) row[1] = 'A';
        if (y == 11) row[1] = 'B';
        rows += "|" + row;
    }
    return rows + "|##########@.##########|" + std::string(22, '#');
}

inline const std::string graphlevel = leveltext(graphrows());
constexpr int graphside = 22;

// The level of a store whose every node is the start: one wall cell.
inline const std::string onecell = "#\r\n!\r\n";

// Where "A" may stand (the upper rows, row by row) and where "B" may (the
// lower rows).
inline Cell acell(int i) { return {1 + i % 20, 1 + i / 20}; }
inline Cell bcell(int i) { return {1 + i % 20, 11 + i / 20}; }
constexpr int acells = 200;
constexpr int bcells = 180;

// What stands where in the board of each node: the places of "A" and "B"
// (indices of acell and bcell), and for a won node no "@", which won on the
// goal from the board of the one position that links to it. Where the
// non-won nodes fit the room of "A", "B" stays at the start and every
// board is a move of "A" from every other; beyond that, each node takes
// the first free place of "A" in the row of "B" of the node that first
// links to it, else of "B" in the column of "A": a tree or a chain so
// placed has each link a move of one piece. The links are then checked
// to be moves of the rules (buildgraphstore).
struct Placement {
    std::vector<int> a;
    std::vector<int> b;
};

inline Placement placenodes(const std::vector<Node>& nodes)
{
    const std::size_t count = nodes.size();
    Placement p{std::vector<int>(count, 0), std::vector<int>(count, 0)};
    std::vector<int> linker(count, -1);
    for (std::size_t n = 0; n < count; ++n)
        for (int t : nodes[n].links)
            if (linker[static_cast<std::size_t>(t)] < 0) linker[static_cast<std::size_t>(t)] = static_cast<int>(n);
    int plain = 0;
    for (const Node& n : nodes) plain += n.won == 0;
    std::vector<std::vector<bool>> taken(acells, std::vector<bool>(bcells, false));
    int next = 0;
    for (std::size_t n = 0; n < count; ++n) {
        if (nodes[n].won == 1) continue;
        if (plain <= acells) {
            p.a[n] = next++;
        } else if (n > 0 && linker[n] >= 0) {
            const int a = p.a[static_cast<std::size_t>(linker[n])];
            const int b = p.b[static_cast<std::size_t>(linker[n])];
            int i = 0;
            while (i < acells && taken[static_cast<std::size_t>(i)][static_cast<std::size_t>(b)]) ++i;
            if (i < acells) {
                p.a[n] = i;
                p.b[n] = b;
            } else {
                int j = 0;
                while (j < bcells - 1 && taken[static_cast<std::size_t>(a)][static_cast<std::size_t>(j)]) ++j;
                p.a[n] = a;
                p.b[n] = j;
            }
        }
        taken[static_cast<std::size_t>(p.a[n])][static_cast<std::size_t>(p.b[n])] = true;
    }
    // A won node stands where its linker did, having been won from there.
    for (std::size_t n = 0; n < count; ++n) {
        if (nodes[n].won == 0 || linker[n] < 0) continue;
        p.a[n] = p.a[static_cast<std::size_t>(linker[n])];
        p.b[n] = p.b[static_cast<std::size_t>(linker[n])];
    }
    return p;
}

// The board of node n: "A" and "B" on their places, and no "@" when won.
inline std::unique_ptr<Board> graphboard(const Placement& p, const std::vector<Node>& nodes, int n)
{
    auto b = loadtext(graphlevel);
    const auto i = static_cast<std::size_t>(n);
    b->board[1][1] = emptytile;
    b->board[1][11] = emptytile;
    if (nodes[i].won == 1) b->board[10][20] = emptytile;
    const Cell a = acell(p.a[i]);
    const Cell c = bcell(p.b[i]);
    b->board[a.x][a.y] = 'A';
    b->board[c.x][c.y] = 'B';
    relabelpieces(*b);
    return b;
}

// The move of the rules from node n to node t, as the explorer records it.
inline std::optional<MoveRoute> graphmove(const Placement& p, const std::vector<Node>& nodes, int n, int t)
{
    auto from = graphboard(p, nodes, n);
    auto to = graphboard(p, nodes, t);
    auto search = std::make_unique<MoveSearch>();
    return findmove(*search, *from, n == 0, *to, nodes[static_cast<std::size_t>(t)].won == 1);
}

// The store of the graph on graphlevel: each node's board as placenodes
// places it, its record fields, and each link the move of the rules
// between the two boards. Null when a link is no move, or two nodes share
// a board: a table the explorer could not have written.
inline std::unique_ptr<PosStore> buildgraphstore(const std::vector<Node>& nodes)
{
    const Placement p = placenodes(nodes);
    auto s = std::make_unique<PosStore>();
    auto b = loadtext(graphlevel);
    freshstore(*s, *b);
    for (int n = 0; n < static_cast<int>(nodes.size()); ++n) {
        auto board = graphboard(p, nodes, n);
        if (const int same = findboard(*s, *board); same >= 0 && same != n) {
            ADD_FAILURE() << "#" << n << " has the board of #" << same;
            return nullptr;
        }
        storeboard(*s, *board, n);
        putnodefields(*s, n, nodes[static_cast<std::size_t>(n)]);
    }
    for (int n = 0; n < static_cast<int>(nodes.size()); ++n) {
        const std::vector<int>& links = nodes[static_cast<std::size_t>(n)].links;
        for (int k = 0; k < static_cast<int>(links.size()); ++k) {
            const int t = links[static_cast<std::size_t>(k)];
            std::optional<MoveRoute> m = graphmove(p, nodes, n, t);
            if (!m) {
                ADD_FAILURE() << "#" << n << " -> #" << t << " is no move: \"A\" " << p.a[static_cast<std::size_t>(n)]
                              << " to " << p.a[static_cast<std::size_t>(t)] << ", \"B\" "
                              << p.b[static_cast<std::size_t>(n)] << " to " << p.b[static_cast<std::size_t>(t)];
                return nullptr;
            }
            addlink(*s, n, k, t, {{m->fromx, m->fromy}, {m->tox, m->toy}});
        }
    }
    return s;
}

// The squares of the link from n to t, as the panel and the pictures show
// them: where the piece it moved was picked up and where it was put down.
inline std::string linklabel(const std::vector<Node>& nodes, int n, int t)
{
    std::optional<MoveRoute> m = graphmove(placenodes(nodes), nodes, n, t);
    return m ? movenotation(m->fromx, m->fromy, m->tox, m->toy) : "no move";
}

// The graph most tests look at:
//
//   #0 (0 moves) -> #1, #2, #3
//   #1 (1) -> #4, #2        #4 (2, won)
//   #2 (1) -> #5            #5 (2, won)
//   #3 (1) -> #6            #6 (2) -> #3, #7
//                           #7 (3) -> #6
//
// Every position's parent is the first that links to it, except that #2's
// parent is #0 (so #1 -> #2 is no parent link) and #3's is #0 (so #6 -> #3
// is none either). The shortest known solution is #0, #1, #4 (two moves;
// #5 has as many but a higher number). #3, #6 and #7 cannot reach a win.
// A won position has no moves: no piece is picked up there.
inline const std::vector<Node> sample = {
    {0, 0, 0, {1, 2, 3}}, {1, 0, 0, {4, 2}}, {1, 0, 0, {5}},    {1, 0, 0, {6}},
    {2, 1, 1, {}},        {2, 2, 1, {}},     {2, 3, 0, {3, 7}}, {3, 6, 0, {6}},
};

// How the program is started beyond its arguments.
struct RunSetting {
    std::optional<std::string> columns{};  // $COLUMNS, unset when empty
    int fileblocks = 0;                    // the largest file it may write, in 512-byte blocks; 0 for any
};

class GraphDir : public TempDir {
public:
    // The names in the directory and below it, sorted; links not followed.
    std::vector<std::string> names() const
    {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::recursive_directory_iterator(path()))
            v.push_back(e.path().lexically_relative(path()).string());
        std::sort(v.begin(), v.end());
        return v;
    }

    // NAME.TXT (graphlevel) and NAME.AWR of the graph; false when the
    // table is none the explorer could have written.
    bool graph(const std::string& name, const std::vector<Node>& nodes) const
    {
        write(name + ".TXT", graphlevel);
        auto s = buildgraphstore(nodes);
        return s && saveanswers(*s, at(name));
    }

    // Runs tessgraph here; standard input is empty.
    RunResult run(const std::vector<std::string>& args, const RunSetting& setting = {}) const
    {
        return runprogram(command(args, setting), options(setting));
    }

    // Runs tessgraph here with standard output on a terminal of `columns`
    // columns; what it showed there, without the terminal's carriage returns.
    std::string runonterminal(const std::vector<std::string>& args, unsigned short columns,
                              const RunSetting& setting = {}) const
    {
        TerminalRun t(columns, 24);
        t.start(command(args, setting), options(setting));
        t.finish();
        std::string text = t.output;
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }

private:
    // A limit on the file size goes through the shell; the signal of a
    // write beyond it stays as the program sets it.
    static std::vector<std::string> command(const std::vector<std::string>& args, const RunSetting& setting)
    {
        std::vector<std::string> argv;
        if (setting.fileblocks > 0)
            argv = {"/bin/sh", "-c", "ulimit -f " + std::to_string(setting.fileblocks) + "; exec \"$0\" \"$@\""};
        argv.push_back(TESSGRAPH_PATH);
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }

    RunOptions options(const RunSetting& setting) const
    {
        RunOptions o;
        o.cwd = path();
        if (setting.columns)
            o.setenv = {"COLUMNS=" + *setting.columns};
        else
            o.unsetenv = {"COLUMNS"};
        return o;
    }
};

}  // namespace tess::testing

#endif
