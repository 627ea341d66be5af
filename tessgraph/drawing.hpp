// Drawing a graph with Graphviz's own libraries: the DOT text read through
// libcgraph, laid out by libgvc with one of its engines (layered `dot`, or
// the force layout `sfdp` that copes with thousands of positions) and
// rendered into memory, once per picture format. Every picture is bounded:
// Graphviz itself scales a layout down (its size attribute, set before the
// layout) so that no side of a PNG goes beyond maxpixels.
#ifndef TESS_TESSGRAPH_DRAWING_HPP
#define TESS_TESSGRAPH_DRAWING_HPP

#include <functional>
#include <string>
#include <vector>

namespace tess {

// The largest side of a PNG picture, in pixels, and the resolution that
// Graphviz draws PNG pictures at.
constexpr double maxpixels = 8000;
constexpr double pngdpi = 96;

struct Drawing {
    bool ok = false;
    bool accepted = true;  // false when the layout was refused and nothing rendered
    double width = 0;      // the layout's size in points, before any scaling
    double height = 0;
    double scale = 1;                   // what Graphviz scales the layout by to draw it
    std::vector<std::string> pictures;  // one per format asked for, in that order
    std::string error;                  // what Graphviz said when it failed
};

// Whether a laid-out graph (its width, height and scale filled in) is worth
// rendering.
using LayoutTest = std::function<bool(const Drawing&)>;

// Lays out `dot` once with the engine `layout` and, unless `test` refuses
// the layout, renders it in each of `formats` ("svg", "png"), no side of
// the PNG beyond `side` pixels. Graphviz's messages are caught through its
// error hook, never printed: warnings are dropped, errors come back in
// `error`.
Drawing drawdot(const std::string& dot, const std::string& layout, const std::vector<std::string>& formats,
                const LayoutTest& test = {}, double side = maxpixels);

// The pixels a point of the layout takes in the PNG of a drawing.
inline double pixelsperpoint(const Drawing& d) { return d.scale * pngdpi / 72; }

}  // namespace tess

#endif
