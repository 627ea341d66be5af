// The canvas drawn by cairo into an image in memory and encoded as PNG
// there, so that the caller writes the file whole or not at all. Text takes
// the system's sans-serif face through fontconfig, as Graphviz's pictures
// do.
#include <cairo.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "tessgraph/canvas.hpp"

namespace tess {

namespace {

struct SurfaceCloser {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextCloser {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

void source(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

void outline(cairo_t* cr, const Shape& s)
{
    if (s.strokewidth <= 0) return;
    source(cr, s.stroke);
    cairo_set_line_width(cr, s.strokewidth);
    const double dash = 3 * s.strokewidth;
    cairo_set_dash(cr, &dash, s.dashed ? 1 : 0, 0);
    cairo_stroke(cr);
}

void drawtext(cairo_t* cr, const Shape& s)
{
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           s.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, s.size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.text.c_str(), &e);
    const double shift = s.anchor == Anchor::start ? 0 : s.anchor == Anchor::middle ? e.x_advance / 2 : e.x_advance;
    cairo_save(cr);
    cairo_translate(cr, s.x, s.y);
    if (s.upwards) cairo_rotate(cr, -std::numbers::pi / 2);
    cairo_move_to(cr, -shift, 0);
    source(cr, s.fill);
    cairo_show_text(cr, s.text.c_str());
    cairo_restore(cr);
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool canvaspng(const Canvas& c, std::string& png, std::string& error)
{
    std::unique_ptr<cairo_surface_t, SurfaceCloser> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, c.width, c.height));
    std::unique_ptr<cairo_t, ContextCloser> context(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const Shape& s : c.shapes) {
        switch (s.kind) {
            case ShapeKind::rect:
                cairo_rectangle(cr, s.x, s.y, s.w, s.h);
                if (s.filled) {
                    source(cr, s.fill);
                    cairo_fill_preserve(cr);
                }
                outline(cr, s);
                cairo_new_path(cr);
                break;
            case ShapeKind::line:
                cairo_move_to(cr, s.x, s.y);
                cairo_line_to(cr, s.x + s.w, s.y + s.h);
                outline(cr, s);
                cairo_new_path(cr);
                break;
            case ShapeKind::circle:
                cairo_new_sub_path(cr);
                cairo_arc(cr, s.x, s.y, s.w, 0, 2 * std::numbers::pi);
                if (s.filled) {
                    source(cr, s.fill);
                    cairo_fill_preserve(cr);
                }
                outline(cr, s);
                cairo_new_path(cr);
                break;
            case ShapeKind::text: drawtext(cr, s); break;
        }
    }
    cairo_surface_flush(surface.get());
    png.clear();
    cairo_status_t status = cairo_status(cr);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png_stream(surface.get(), append, &png);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        png.clear();
        return false;
    }
    return true;
}

}  // namespace tess
