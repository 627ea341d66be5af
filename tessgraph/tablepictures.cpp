// Drawing the table's pictures. The solutions graph is tried with its
// labels first, kept where they come out at least labelpixels high within
// the bound, and drawn compact otherwise; past compactnodes positions the
// labelled layout is not tried at all, since the layered layout of so many
// takes minutes and could not show them anyway.
#include "tessgraph/tablepictures.hpp"

#include "tessgraph/drawing.hpp"
#include "tessgraph/heatmap.hpp"
#include "tessgraph/solutiondot.hpp"

namespace tess {

namespace {

constexpr double labelpixels = 10;
constexpr double edgefont = 9;
constexpr double nodefont = 10;
constexpr std::size_t compactnodes = 2000;

std::string count(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

TablePictures drawheatmap(const TableScan& s, const TableFigures& f, const std::string& name,
                          const std::vector<std::string>& formats)
{
    TablePictures p;
    const HeatMap m = heatmap(s, f, name);
    for (const std::string& format : formats) {
        std::string bytes;
        if (format == "png") {
            if (!canvaspng(m.canvas, bytes, p.error)) {
                p.pictures.clear();
                return p;
            }
        } else {
            bytes = canvassvg(m.canvas);
        }
        p.pictures.push_back(std::move(bytes));
    }
    p.ok = true;
    p.drawn = "the heat map of " + count(static_cast<std::size_t>(f.positions), "position", "positions") + ", " +
              std::to_string(m.columns) + " x " + std::to_string(m.rows) + " cells" +
              (f.dead > 0 ? " and the dead" : "");
    return p;
}

TablePictures drawsolutions(const SolutionGraph& g, const TableFigures& f, const std::string& name,
                            const std::vector<std::string>& formats)
{
    TablePictures p;
    SolutionStyle style;
    style.name = name;
    style.shortest = f.shortest;
    style.title = name + ": the graph of its " + f.solutions +
                  (f.solutions == "1" ? " shortest solution" : " shortest solutions") + ", " +
                  count(g.nodes.size(), "position", "positions") + " on them and " +
                  count(g.edges.size(), "move", "moves") + " between them\n" + tabletitle(f);
    std::vector<std::string> drawn;
    for (const std::string& format : formats)
        if (format != "dot") drawn.push_back(format);
    // Labels on the moves and the positions, on the positions alone, or
    // none: the first whose labels stay readable, the last whatever it looks
    // like. With no picture asked for, the DOT text is the first that its
    // size allows.
    struct Attempt {
        bool compact;
        bool edgelabels;
    };
    std::vector<Attempt> attempts;
    if (g.nodes.size() <= compactnodes) attempts = {{false, true}, {false, false}};
    attempts.push_back({true, false});
    Drawing d;
    for (std::size_t a = 0; a < attempts.size(); ++a) {
        style.compact = attempts[a].compact;
        style.edgelabels = attempts[a].edgelabels;
        if (drawn.empty()) break;
        const double font = style.edgelabels ? edgefont : nodefont;
        LayoutTest readable;
        if (a + 1 < attempts.size())
            readable = [font](const Drawing& l) { return font * pixelsperpoint(l) >= labelpixels; };
        d = drawdot(solutiondot(g, style), "dot", drawn, readable, tablepixels);
        if (!d.ok) {
            p.error = "cannot draw the graph: " + d.error;
            return p;
        }
        if (d.accepted) break;
    }
    std::size_t next = 0;
    for (const std::string& format : formats)
        p.pictures.push_back(format == "dot" ? solutiondot(g, style) : std::move(d.pictures[next++]));
    p.ok = true;
    p.drawn = count(g.nodes.size(), "position", "positions") + " and " + count(g.edges.size(), "move", "moves") +
              " of the shortest solutions";
    p.layout = style.compact ? "dot layout, compact" : style.edgelabels ? "dot layout" : "dot layout, moves unlabelled";
    return p;
}

}  // namespace tess
