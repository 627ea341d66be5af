// Writing the DOT text. It is written here rather than built through
// libcgraph so that the file is the same, byte for byte, whatever Graphviz
// is installed; the pictures are drawn from this same text.
#include "tessgraph/dot.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "graph/leveltable.hpp"
#include "rules/notation.hpp"
#include "tessgraph/colours.hpp"

namespace tess {

namespace {

// One colour for everything on the shortest known solution, one filling
// for the won positions.
constexpr const char* solutioncolour = "\"#c0392b\"";
constexpr const char* woncolour = "\"#f6d55c\"";

std::string moveslabel(int moves) { return std::to_string(moves) + (moves == 1 ? " move" : " moves"); }

// The attribute list of one element: class names and style parts gathered,
// then written in one fixed order.
struct Attributes {
    std::string label;
    std::string classes;
    std::string styles;
    std::string extra;

    void addclass(const char* c) { classes += (classes.empty() ? "" : " ") + std::string(c); }
    void addstyle(const char* s) { styles += (styles.empty() ? "" : ",") + std::string(s); }
    void add(const std::string& a) { extra += ", " + a; }

    std::string text() const
    {
        std::string t;
        if (!label.empty()) t += ", label=" + dotquoted(label);
        if (!classes.empty()) t += ", class=" + dotquoted(classes);
        if (!styles.empty()) t += ", style=" + dotquoted(styles);
        t += extra;
        return t.empty() ? ";\n" : " [" + t.substr(2) + "];\n";
    }
};

void marksolution(Attributes& a, bool compact)
{
    a.addclass("solution");
    a.addstyle("bold");
    a.add(std::string("color=") + solutioncolour);
    a.add(compact ? "penwidth=2" : std::string("fontcolor=") + solutioncolour);
}

}  // namespace

std::string dotquoted(std::string_view s)
{
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            q += '\\';
            q += c;
        } else if (c == '\n') {
            q += "\\n";
        } else if (c < 0x20 || c > 0x7E) {
            q += '?';
        } else {
            q += c;
        }
    }
    return q + "\"";
}

std::string dottext(const StoreGraph& g, const std::vector<char>& kept, const std::vector<int>& path,
                    const DotStyle& style)
{
    std::size_t count = g.positions.size();
    // Where each position stands on the solution path, -1 when it does not.
    std::vector<int> step(count, -1);
    for (std::size_t j = 0; j < path.size(); ++j)
        if (int i = indexof(g, path[j]); i >= 0) step[static_cast<std::size_t>(i)] = static_cast<int>(j);

    std::string out = "digraph " + dotquoted(style.name) + " {\n";
    out += "graph [";
    if (!style.layout.empty()) out += "layout=" + style.layout + ", ";
    if (style.layout == "sfdp" && !style.compact) out += "overlap=prism, ";
    // A force layout spaces its dots by their size: the compact picture is
    // scaled up to a size where the shape can be seen.
    if (style.compact) out += "size=\"12,12!\", ";
    if (!style.title.empty()) out += "label=" + dotquoted(style.title) + ", labelloc=t, fontsize=14, ";
    out += "outputorder=edgesfirst];\n";
    if (style.compact)
        out +=
            "node [shape=circle, fixedsize=true, width=0.05, label=\"\", style=filled, fillcolor=\"#4c72b060\", "
            "color=\"#4c72b060\", penwidth=0.3];\n"
            "edge [penwidth=0.3, arrowsize=0.2, color=\"#00000040\"];\n";
    else
        // Filled white, a position hides the edges that pass behind it.
        out += "node [fontsize=10, style=filled, fillcolor=white];\nedge [fontsize=9];\n";

    // The start, the won positions and the solution's come last, so that
    // they are drawn over the others (and a click on one finds it).
    const auto marked = [&](std::size_t i) {
        const GraphPosition& p = g.positions[i];
        return p.num == 0 || p.won || step[i] >= 0;
    };
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < count; ++i)
        if (kept[i] && !marked(i)) order.push_back(i);
    for (std::size_t i = 0; i < count; ++i)
        if (kept[i] && marked(i)) order.push_back(i);
    std::map<int, std::vector<int>> ranks;
    for (std::size_t i = 0; i < count; ++i)
        if (kept[i]) ranks[g.positions[i].moves].push_back(g.positions[i].num);
    for (std::size_t i : order) {
        const GraphPosition& p = g.positions[i];
        Attributes a;
        std::string label = "#" + std::to_string(p.num) + "\n" + moveslabel(p.moves);
        if (p.num == 0) label += "\nstart";
        const bool table = i < style.towin.size();
        const std::uint32_t towin = table ? (p.won ? 0 : style.towin[i]) : 0;
        const bool dead = table && towin == nowinmoves;
        const bool open = table && !dead && !p.won && p.links.empty();
        if (table && !p.won) label += dead ? "\nno win" : "\n" + std::to_string(towin) + " to a win";
        if (style.compact)
            a.add("tooltip=" + dotquoted(label));
        else
            a.label = label;
        if (p.num == 0) {
            a.addclass("start");
            a.add("peripheries=2");
        }
        if (p.won) {
            a.addclass("won");
            a.add(std::string("fillcolor=") + woncolour);
        }
        // A style of its own replaces the filling that every position has.
        if (p.won || step[i] >= 0 || open) a.addstyle("filled");
        if (open) {
            a.addclass("open");
            a.addstyle("dashed");
        }
        if (dead) {
            a.addclass("dead");
            a.add("fillcolor=\"" + colourtext(deadfill) + "\"");
            if (!style.compact && step[i] < 0) a.add("fontcolor=\"" + colourtext(deadtext) + "\"");
        } else if (table && !p.won) {
            a.add("fillcolor=\"" +
                  colourtext(style.compact ? towincolour(towin, style.maxtowin) : towinfill(towin, style.maxtowin)) +
                  "\"");
        }
        if (style.compact && table && !p.won)
            a.add("color=\"" + colourtext(dead ? deadfill : towincolour(towin, style.maxtowin)) + "\"");
        if (step[i] >= 0) marksolution(a, style.compact);
        // The marked positions stand out among the dots.
        if (style.compact && (p.num == 0 || p.won || step[i] >= 0)) a.add("width=0.12");
        out += std::to_string(p.num) + a.text();
    }
    for (const auto& [moves, nums] : ranks) {
        out += "{rank=same;";
        for (int n : nums) out += " " + std::to_string(n) + ";";
        out += "}\n";
    }

    // The links between two positions, either way, make one edge.
    struct Edge {
        int tail = 0;  // position indices
        int head = 0;
        std::vector<std::string> forth;  // the moves from tail to head
        std::vector<std::string> back;   // from head to tail
        bool parent = false;
        bool solution = false;
    };
    std::vector<Edge> edges;
    std::map<std::pair<int, int>, std::size_t> edgeof;
    for (std::size_t i = 0; i < count; ++i) {
        if (!kept[i]) continue;
        const GraphPosition& p = g.positions[i];
        for (std::size_t k = 0; k < p.links.size(); ++k) {
            const GraphLink& l = p.links[k];
            int t = indexof(g, l.target);
            if (t < 0 || !kept[static_cast<std::size_t>(t)]) continue;
            int s = static_cast<int>(i);
            auto [e, added] = edgeof.try_emplace({std::min(s, t), std::max(s, t)}, edges.size());
            if (added) edges.push_back({s, t, {}, {}, false, false});
            Edge& edge = edges[e->second];
            bool first = linkto(g, s, l.target) == static_cast<int>(k);
            bool parent = first && !edge.parent && g.positions[static_cast<std::size_t>(t)].parent == p.num;
            // The edge runs the way of its parent link, when it has one.
            if (parent && edge.tail != s) {
                std::swap(edge.tail, edge.head);
                std::swap(edge.forth, edge.back);
            }
            (edge.tail == s ? edge.forth : edge.back).push_back(movenotation(l.fromx, l.fromy, l.tox, l.toy));
            if (parent) {
                edge.parent = true;
                edge.solution = step[i] >= 0 && step[static_cast<std::size_t>(t)] == step[i] + 1;
            }
        }
    }
    for (const Edge& edge : edges) {
        Attributes a;
        if (!style.compact) {
            std::string moves;
            for (const std::string& m : edge.forth) moves += (moves.empty() ? "" : "\n") + m;
            for (const std::string& m : edge.back) moves += (moves.empty() ? "" : "\n") + m;
            if (style.edgelabels)
                a.label = moves;
            else
                a.add("tooltip=" + dotquoted(moves));
        }
        if (edge.parent)
            a.addclass("parent");
        else
            a.addstyle("dashed");
        if (edge.solution) marksolution(a, style.compact);
        if (!edge.back.empty()) {
            a.addclass("both");
            a.add("dir=both");
        }
        out += std::to_string(g.positions[static_cast<std::size_t>(edge.tail)].num) + " -> " +
               std::to_string(g.positions[static_cast<std::size_t>(edge.head)].num) + a.text();
    }
    return out + "}\n";
}

}  // namespace tess
