// Whole runs of the built tessgraph: a graph drawn as a table of nodes is
// stored and saved as an answer file beside a one-cell level text in a fresh
// directory, the program runs there with the given arguments, and its exit
// status, standard output and standard error come back.
#ifndef TESS_TESTS_TESSGRAPH_GRAPHRUN_HPP
#define TESS_TESTS_TESSGRAPH_GRAPHRUN_HPP

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/answerfile.hpp"
#include "graph/posstore.hpp"
#include "rules/notation.hpp"
#include "tests/support/drawngraph.hpp"
#include "tests/support/process.hpp"
#include "tests/support/tempdir.hpp"

namespace tess::testing {

// The squares of the link from n to t: from column n, row 0 to column t,
// row 1, so that every link of a test graph has a label of its own.
inline std::string linklabel(int n, int t) { return movenotation(n, 0, t, 1); }

// The level of every test graph: one wall cell.
inline const std::string onecell = "#\r\n!\r\n";

// The store of buildgraph with every link given the squares of linklabel.
inline std::unique_ptr<PosStore> labelledgraph(const std::vector<Node>& nodes)
{
    auto s = buildgraph(nodes);
    for (int n = 0; n < static_cast<int>(nodes.size()); ++n)
        for (int k = 0; k < static_cast<int>(nodes[n].links.size()); ++k)
            addlink(*s, n, k, nodes[n].links[k], {{n, 0}, {nodes[n].links[k], 1}});
    return s;
}

// The graph most tests look at:
//
//   #0 (0 moves) -> #1, #2, #3
//   #1 (1) -> #4, #2        #4 (2, won)
//   #2 (1) -> #5            #5 (2, won) -> #7
//   #3 (1) -> #6            #6 (2) -> #3
//                           #7 (3) -> #6
//
// Every position's parent is the first that links to it, except that #2's
// parent is #0 (so #1 -> #2 is no parent link) and #3's is #0 (so #6 -> #3
// is none either). The shortest known solution is #0, #1, #4 (two moves;
// #5 has as many but a higher number). #3, #6 and #7 cannot reach a win.
inline const std::vector<Node> sample = {
    {0, 0, 0, {1, 2, 3}}, {1, 0, 0, {4, 2}}, {1, 0, 0, {5}}, {1, 0, 0, {6}},
    {2, 1, 1, {}},        {2, 2, 1, {7}},    {2, 3, 0, {3}}, {3, 5, 0, {6}},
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

    // NAME.TXT (the one-cell level) and NAME.AWR of the graph.
    void graph(const std::string& name, const std::vector<Node>& nodes) const
    {
        write(name + ".TXT", onecell);
        saveanswers(*labelledgraph(nodes), at(name));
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
