// Writing the DOT text of the shortest solutions, byte for byte the same
// whatever Graphviz is installed. The nodes are named by their index.
#include "tessgraph/solutiondot.hpp"

#include <map>
#include <vector>

#include "rules/notation.hpp"
#include "tessgraph/colours.hpp"
#include "tessgraph/dot.hpp"

namespace tess {

namespace {

std::string nodename(int i) { return "p" + std::to_string(i); }

std::string moves(std::int64_t n) { return std::to_string(n) + (n == 1 ? " move" : " moves"); }

}  // namespace

std::string solutiondot(const SolutionGraph& g, const SolutionStyle& style)
{
    const bool narrow = style.compact || !style.edgelabels;
    std::string out = "digraph " + dotquoted(style.name) +
                      " {\ngraph [layout=dot, rankdir=LR, ranksep=" + std::string(narrow ? "0.15" : "0.4") +
                      ", nodesep=" + (style.compact ? "0.05" : "0.1");
    if (!style.title.empty()) out += ", label=" + dotquoted(style.title) + ", labelloc=t, fontsize=14";
    out += ", outputorder=edgesfirst];\n";
    if (style.compact)
        out +=
            "node [shape=circle, fixedsize=true, width=0.08, label=\"\", style=filled, penwidth=0.3];\n"
            "edge [penwidth=0.3, arrowsize=0.2, color=\"#00000060\"];\n";
    else
        out +=
            "node [shape=box, style=\"rounded,filled\", fontsize=10, margin=\"0.05,0.02\", width=0.3, height=0.25];\n"
            "edge [fontsize=9, arrowsize=0.6];\n";
    std::map<std::uint32_t, std::vector<int>> ranks;
    for (std::size_t i = 0; i < g.nodes.size(); ++i) {
        const SolutionNode& n = g.nodes[i];
        ranks[n.depth].push_back(static_cast<int>(i));
        std::string label = n.count;
        std::string tip = (n.start ? "the start: " : "") + moves(n.depth) + " from the start, " +
                          (n.won ? std::string("won") : moves(n.towin) + " to a win") + "; " + n.count +
                          (n.count == "1" ? " shortest solution passes" : " shortest solutions pass") + " through it";
        out += nodename(static_cast<int>(i)) + " [";
        out += style.compact ? "label=\"\"" : "label=" + dotquoted(label);
        out += ", tooltip=" + dotquoted(tip);
        std::string classes = n.start ? "start" : "";
        if (n.won) classes += classes.empty() ? "won" : " won";
        if (!classes.empty()) out += ", class=" + dotquoted(classes);
        if (n.start) out += ", peripheries=2";
        const Colour fill = n.won ? towincolour(0, style.shortest) : towinfill(n.towin, style.shortest);
        out += ", fillcolor=\"" + colourtext(fill) + "\"";
        out += ", color=\"" + colourtext(style.compact ? towincolour(n.towin, style.shortest) : Colour{}) + "\"";
        if (style.compact && (n.start || n.won)) out += ", width=0.16";
        out += "];\n";
    }
    for (const auto& [depth, nodes] : ranks) {
        out += "{rank=same;";
        for (int n : nodes) out += " " + nodename(n) + ";";
        out += "}\n";
    }
    for (const SolutionEdge& e : g.edges) {
        const std::string move = movenotation(e.fromx, e.fromy, e.tox, e.toy);
        out += nodename(e.from) + " -> " + nodename(e.to) + " [";
        out += style.compact || !style.edgelabels ? "tooltip=" + dotquoted(move) : "label=" + dotquoted(move);
        if (e.wins) out += ", class=\"wins\"";
        out += "];\n";
    }
    return out + "}\n";
}

}  // namespace tess
