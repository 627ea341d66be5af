// The PNG back end: the finished picture goes into a file, written as a
// paletted image with the 16 colours of the screen. The image is made in
// memory and the file written whole, so that a failed write leaves no
// picture cut off in the middle.
#include <cerrno>
#include <string>

#include "picture/pngimage.hpp"
#include "tessview/picturefile.hpp"
#include "tessview/screens.hpp"

namespace tess::viewer {

bool writepng(const std::string& path, const Graphics& g, const PixelRect& area, int scale)
{
    std::string bytes;
    if (!encodepng(cutout(g, area, scale), bytes)) {
        errno = ENOMEM;
        return false;
    }
    const int failure = putpicture(path, bytes);
    errno = failure;
    return failure == 0;
}

int PngScreen::open(int& maxx, int& maxy)
{
    maxx = screenwidth - 1;
    maxy = screenheight - 1;
    return graphicsok;
}

bool PngScreen::waitkey(const Graphics& g) { return writepng(path_, g, area_, scale_); }

void PngScreen::keep(const PixelRect& area, int scale)
{
    area_ = area;
    scale_ = scale;
}

}  // namespace tess::viewer
