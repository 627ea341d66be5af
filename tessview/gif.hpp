// Animated GIF pictures of the screen: 640 x 480 frames, or a part of the
// screen blown up, in the 16 colours of its palette, each frame after the
// first only the rectangle that changed, drawn over the frame before it,
// each held for its own time, the whole looping for ever. The file is made in memory and written whole.
#ifndef TESS_TESSVIEW_GIF_HPP
#define TESS_TESSVIEW_GIF_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "picture/graphics.hpp"

struct GifFileType;

namespace tess::viewer {

// How long the last frame of an animation stays before it starts again.
constexpr std::int32_t lastframems = 2000;

struct Animation {
    Animation() = default;
    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    GifFileType* gif = nullptr;
    std::string bytes;        // the file so far
    PixelRect area;           // the part of the frame buffer each frame keeps
    int scale = 1;            // each of its pixels a scale x scale block
    int width = screenwidth;  // the size of the frames
    int height = screenheight;
    std::vector<std::uint8_t> previous;  // the pixels of the last frame, empty before the first
    std::vector<std::uint8_t> line;      // one row of a frame, as the encoder takes it
};

// The screen description with the palette and the loop, the frames the
// area of the frame buffer, each pixel a scale x scale block. False when
// the encoder cannot start.
bool startanimation(Animation& a, const PixelRect& area = {}, int scale = 1);

// The frame buffer as the next frame, shown for ms milliseconds (in the
// GIF's hundredths of a second, at least one).
bool addframe(Animation& a, const Graphics& g, std::int32_t ms);

// Ends the file; a.bytes then holds all of it.
bool finishanimation(Animation& a);

}  // namespace tess::viewer

#endif
