// A picture of the viewer as PNG bytes: colour type 3 (palette), 8 bits a
// pixel, the 16 colours of the screen. The image is encoded in memory, so
// that whoever writes it can write it whole or not at all.
#ifndef TESS_PICTURE_PNGIMAGE_HPP
#define TESS_PICTURE_PNGIMAGE_HPP

#include <string>

#include "picture/graphics.hpp"

namespace tess::viewer {

// The PNG of image in out; false (out then unspecified) when libpng could
// not encode it, which only a lack of memory causes.
bool encodepng(const Image& image, std::string& out);

}  // namespace tess::viewer

#endif
