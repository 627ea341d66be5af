// The canvas's shapes, and its SVG text: numbers in at most two decimals,
// so that the file is the same on every machine, and nothing the user named
// in it unescaped.
#include "tessgraph/canvas.hpp"

#include <cmath>
#include <cstdio>

namespace tess {

Shape& Canvas::rect(double x, double y, double w, double h, Colour fill)
{
    Shape& s = shapes.emplace_back();
    s.kind = ShapeKind::rect;
    s.x = x;
    s.y = y;
    s.w = w;
    s.h = h;
    s.filled = true;
    s.fill = fill;
    return s;
}

Shape& Canvas::line(double x1, double y1, double x2, double y2, Colour stroke, double width)
{
    Shape& s = shapes.emplace_back();
    s.kind = ShapeKind::line;
    s.x = x1;
    s.y = y1;
    s.w = x2 - x1;
    s.h = y2 - y1;
    s.stroke = stroke;
    s.strokewidth = width;
    return s;
}

Shape& Canvas::circle(double x, double y, double r, Colour stroke, double width)
{
    Shape& s = shapes.emplace_back();
    s.kind = ShapeKind::circle;
    s.x = x;
    s.y = y;
    s.w = r;
    s.stroke = stroke;
    s.strokewidth = width;
    return s;
}

Shape& Canvas::text(double x, double y, std::string_view words, double size, Anchor anchor)
{
    Shape& s = shapes.emplace_back();
    s.kind = ShapeKind::text;
    s.x = x;
    s.y = y;
    s.text = words;
    s.size = size;
    s.anchor = anchor;
    s.filled = true;
    return s;
}

std::string xmlescaped(std::string_view s)
{
    std::string out;
    for (unsigned char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c < 0x20 || c > 0x7E ? '?' : static_cast<char>(c);
        }
    }
    return out;
}

namespace {

std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::round(v * 100) / 100);
    std::string t = text;
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    return t == "-0" ? "0" : t;
}

std::string attribute(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + value + "\"";
}

std::string paint(const Shape& s)
{
    std::string out;
    if (s.kind != ShapeKind::line) out += attribute("fill", s.filled ? colourtext(s.fill) : "none");
    if (s.strokewidth > 0) {
        out += attribute("stroke", colourtext(s.stroke)) + attribute("stroke-width", number(s.strokewidth));
        if (s.dashed) out += attribute("stroke-dasharray", number(3 * s.strokewidth));
    }
    if (!s.classes.empty()) out += attribute("class", xmlescaped(s.classes));
    for (const auto& [name, value] : s.data) out += attribute(("data-" + name).c_str(), xmlescaped(value));
    return out;
}

}  // namespace

std::string canvassvg(const Canvas& c)
{
    const std::string w = std::to_string(c.width);
    const std::string h = std::to_string(c.height);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
                      "\" font-family=\"sans-serif\">\n<title>" + xmlescaped(c.title) + "</title>\n";
    out += "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"#ffffff\"/>\n";
    for (const Shape& s : c.shapes) {
        std::string element;
        std::string body = s.tooltip.empty() ? "" : "<title>" + xmlescaped(s.tooltip) + "</title>";
        switch (s.kind) {
            case ShapeKind::rect:
                element = "rect" + attribute("x", number(s.x)) + attribute("y", number(s.y)) +
                          attribute("width", number(s.w)) + attribute("height", number(s.h));
                break;
            case ShapeKind::line:
                element = "line" + attribute("x1", number(s.x)) + attribute("y1", number(s.y)) +
                          attribute("x2", number(s.x + s.w)) + attribute("y2", number(s.y + s.h));
                break;
            case ShapeKind::circle:
                element = "circle" + attribute("cx", number(s.x)) + attribute("cy", number(s.y)) +
                          attribute("r", number(s.w));
                break;
            case ShapeKind::text:
                element = "text" + attribute("x", number(s.x)) + attribute("y", number(s.y)) +
                          attribute("font-size", number(s.size));
                if (s.anchor != Anchor::start)
                    element += attribute("text-anchor", s.anchor == Anchor::middle ? "middle" : "end");
                if (s.bold) element += attribute("font-weight", "bold");
                if (s.upwards) element += attribute("transform", "rotate(-90 " + number(s.x) + " " + number(s.y) + ")");
                body += xmlescaped(s.text);
                break;
        }
        element += paint(s);
        out += body.empty() ? "<" + element + "/>\n"
                            : "<" + element + ">" + body + "</" + element.substr(0, element.find(' ')) + ">\n";
    }
    return out + "</svg>\n";
}

}  // namespace tess
