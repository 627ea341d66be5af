// The calls into libgvc and libcgraph. Graphviz reports through one message
// hook for the whole process, so the hook is set for the duration of a
// drawing and gathers what it is told; warnings (a font not found, a node
// pushed aside) are dropped, errors are handed back to the caller. The
// bound on a picture's size goes in as the graph's size attribute before
// the layout, since Graphviz reads it there, and the scale it comes to is
// worked out again from the laid-out bounding box. The resolution is left
// as Graphviz has it, pngdpi for a PNG and points for an SVG: this Graphviz
// draws an SVG of a graph that names its dpi beyond the SVG's own view.
#include "tessgraph/drawing.hpp"

#include <cgraph.h>
#include <gvc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>

namespace tess {

namespace {

// A picture's bound in inches, a little within its pixels so that the
// margin Graphviz pads the drawing with fits as well.
double boundinches(double side) { return (side - 32) / pngdpi; }

// What Graphviz said during the current drawing, without the level.
std::string messages;
bool keeping = false;

// Graphviz's callback type takes a char*, which it never expects changed.
int keepmessage(char* message)  // NOLINT(readability-non-const-parameter)
{
    std::string_view m = message;
    // The level of a message stands at its start, maybe as a message of
    // its own; a continuation carries none.
    for (auto [level, keep] : {std::pair{std::string_view("Error"), true}, {std::string_view("Warning"), false}}) {
        if (!m.starts_with(level)) continue;
        keeping = keep;
        m.remove_prefix(level.size());
        if (m.starts_with(":")) m.remove_prefix(1);
        while (m.starts_with(" ")) m.remove_prefix(1);
    }
    if (keeping) messages += m;
    return 0;
}

// One context for every drawing of the process: this Graphviz's text
// measuring remembers the last font it was asked for past the context
// that named it, so a second context would read what the first freed.
GVC_t* context()
{
    static GVC_t* gvc = gvContext();
    return gvc;
}

struct GraphCloser {
    void operator()(Agraph_t* g) const { agclose(g); }
};

// Trailing line ends taken off, so that the caller can put the message in a line of its own.
std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s.empty() ? "Graphviz failed without saying why" : s;
}

std::string attribute(Agraph_t* g, const char* name)
{
    const char* v = agget(g, const_cast<char*>(name));
    return v ? v : "";
}

void setattribute(Agraph_t* g, const char* name, const std::string& value)
{
    agsafeset(g, const_cast<char*>(name), const_cast<char*>(value.c_str()), const_cast<char*>(""));
}

// The laid-out size from the bounding box Graphviz leaves in "bb", and the
// scale that the size attribute "W,H" (inches; "!" to scale up as well)
// draws it at.
void measure(Agraph_t* g, Drawing& d)
{
    double llx = 0, lly = 0, urx = 0, ury = 0;
    std::string bb = attribute(g, "bb");
    std::replace(bb.begin(), bb.end(), ',', ' ');
    if (std::sscanf(bb.c_str(), "%lf %lf %lf %lf", &llx, &lly, &urx, &ury) != 4) return;
    d.width = std::max(0.0, urx - llx);
    d.height = std::max(0.0, ury - lly);
    double w = 0, h = 0;
    std::string size = attribute(g, "size");
    std::replace(size.begin(), size.end(), ',', ' ');
    if (std::sscanf(size.c_str(), "%lf %lf", &w, &h) != 2 || d.width <= 0 || d.height <= 0) return;
    d.scale = std::min(72 * w / d.width, 72 * h / d.height);
    if (size.find('!') == std::string::npos) d.scale = std::min(1.0, d.scale);
}

}  // namespace

Drawing drawdot(const std::string& dot, const std::string& layout, const std::vector<std::string>& formats,
                const LayoutTest& test, double side)
{
    Drawing d;
    messages.clear();
    keeping = false;
    agusererrf previous = agseterrf(keepmessage);
    GVC_t* gvc = context();
    std::unique_ptr<Agraph_t, GraphCloser> g(gvc ? agmemread(dot.c_str()) : nullptr);
    if (g) {
        char buffer[64];
        const double bound = boundinches(side);
        std::snprintf(buffer, sizeof buffer, "%.2f,%.2f", bound, bound);
        // A size of the text's own (the compact pictures') is kept when it is within the bound.
        double w = 0, h = 0;
        std::string size = attribute(g.get(), "size");
        if (std::sscanf(size.c_str(), "%lf,%lf", &w, &h) != 2 || w <= 0 || h <= 0 || w > bound || h > bound)
            setattribute(g.get(), "size", buffer);
    }
    if (g && gvLayout(gvc, g.get(), layout.c_str()) == 0) {
        d.ok = true;
        measure(g.get(), d);
        d.accepted = !test || test(d);
        for (std::size_t f = 0; d.accepted && f < formats.size(); ++f) {
            char* data = nullptr;
            unsigned int length = 0;
            if (gvRenderData(gvc, g.get(), formats[f].c_str(), &data, &length) != 0) {
                d.ok = false;
                break;
            }
            d.pictures.emplace_back(data, length);
            gvFreeRenderData(data);
        }
        // The layered layout of this Graphviz frees the labels of two edges
        // that leave one position within its rank twice when it is freed, so
        // it is left to the end of the program; the graph itself is closed.
        if (layout != "dot") gvFreeLayout(gvc, g.get());
    }
    g.reset();
    agseterrf(previous);
    if (!d.ok) {
        d.pictures.clear();
        d.error = trimmed(messages);
    }
    return d;
}

}  // namespace tess
