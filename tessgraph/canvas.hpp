// A picture that tessgraph draws itself, the heat map: rectangles, lines,
// circles and text on a white ground of whole pixels, kept as a list of
// shapes so that the SVG text and the PNG come from the same drawing. The
// SVG is written here; the PNG is drawn by cairo (canvaspng.cpp).
#ifndef TESS_TESSGRAPH_CANVAS_HPP
#define TESS_TESSGRAPH_CANVAS_HPP

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessgraph/colours.hpp"

namespace tess {

enum class ShapeKind { rect, line, circle, text };
enum class Anchor { start, middle, end };

struct Shape {
    ShapeKind kind = ShapeKind::rect;
    double x = 0, y = 0;  // a rectangle's corner, a line's first end, a circle's centre, text's baseline
    double w = 0, h = 0;  // a rectangle's size, a line's other end (x + w, y + h), a circle's radius in w
    bool filled = false;
    Colour fill;
    double strokewidth = 0;  // 0: no outline
    Colour stroke;
    bool dashed = false;
    // Text: its words, size in pixels, where the point stands, and whether
    // it runs upwards (turned a quarter to the left).
    std::string text;
    double size = 12;
    Anchor anchor = Anchor::start;
    bool bold = false;
    bool upwards = false;
    // For the SVG alone: its class, its tooltip and data-NAME attributes.
    std::string classes;
    std::string tooltip;
    std::vector<std::pair<std::string, std::string>> data;
};

struct Canvas {
    int width = 0;
    int height = 0;
    std::string title;  // the SVG document's title
    std::vector<Shape> shapes;

    Shape& rect(double x, double y, double w, double h, Colour fill);
    Shape& line(double x1, double y1, double x2, double y2, Colour stroke, double width);
    Shape& circle(double x, double y, double r, Colour stroke, double width);
    Shape& text(double x, double y, std::string_view words, double size, Anchor anchor = Anchor::start);
};

// The canvas as an SVG document.
std::string canvassvg(const Canvas& c);

// The canvas drawn into PNG bytes; false, with cairo's reason, where it
// could not be (out of memory).
bool canvaspng(const Canvas& c, std::string& png, std::string& error);

// Text made safe inside XML: the characters with a meaning there as
// references, bytes beyond printable ASCII as "?".
std::string xmlescaped(std::string_view s);

}  // namespace tess

#endif
