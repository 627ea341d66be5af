// The PNG encoder over libpng, writing into a string.
#include "picture/pngimage.hpp"

#include <png.h>

#include <array>
#include <new>

namespace tess::viewer {
namespace {

void appendbytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    try {
        out->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

void flushnothing(png_structp /*png*/) {}

// libpng reports failures by a long jump back into this function, so it
// holds no object with a destructor between setjmp and the end.
bool encodepngimage(std::string* out, const Image* image)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendbytes, flushnothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, palette.size()> colours{};
    for (std::size_t c = 0; c < palette.size(); ++c) colours[c] = {palette[c].r, palette[c].g, palette[c].b};
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_write_info(png, info);
    for (int y = 0; y < image->height; ++y)
        png_write_row(png, image->pixels.data() + static_cast<std::ptrdiff_t>(y) * image->width);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool encodepng(const Image& image, std::string& out)
{
    out.clear();
    return encodepngimage(&out, &image);
}

}  // namespace tess::viewer
