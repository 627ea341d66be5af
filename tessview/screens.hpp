// The two back ends behind the graphics operations: a window that shows
// the picture and waits for a key, and a PNG file that takes the picture
// and returns at once.
#ifndef TESS_TESSVIEW_SCREENS_HPP
#define TESS_TESSVIEW_SCREENS_HPP

#include <memory>
#include <string>

#include "picture/graphics.hpp"

namespace tess::viewer {

// Writes the area of the frame buffer, each pixel a scale x scale block, to
// a PNG file: colour type 3 (palette), 8 bits a pixel, the 16 colours of
// the palette. False when the file could not be
// written completely, errno saying why; nothing is then left half-written.
bool writepng(const std::string& path, const Graphics& g, const PixelRect& area = {}, int scale = 1);

class PngScreen final : public Screen {
public:
    explicit PngScreen(std::string path) : path_(std::move(path)) {}
    int open(int& maxx, int& maxy) override;
    bool waitkey(const Graphics& g) override;  // writes the file
    void close() override {}
    void keep(const PixelRect& area, int scale) override;

private:
    std::string path_;
    PixelRect area_;
    int scale_ = 1;
};

// True when this build can open windows at all.
extern const bool windowsupported;

// The window back end. Its open() fails when no window can be opened: no
// display, or a build without window support.
std::unique_ptr<Screen> makewindowscreen();

}  // namespace tess::viewer

#endif
