// The GIF encoder over giflib. The frames are drawn over each other (the
// disposal "do not dispose"), so a frame needs only the rectangle in which
// it differs from the one before; a push changes a few cells, so most frames
// are a small fraction of the screen.
#include "tessview/gif.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <new>
#include <utility>

namespace tess::viewer {
namespace {

int appendbytes(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::string*>(gif->UserData);
    try {
        out->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return length;
}

struct Box {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The smallest rectangle holding every pixel that differs; one pixel when
// nothing does, since every frame holds an image.
Box changedbox(const std::vector<std::uint8_t>& before, const Image& now)
{
    if (before.size() != now.pixels.size()) return {0, 0, now.width, now.height};
    int left = now.width;
    int right = -1;
    int top = now.height;
    int bottom = -1;
    for (int y = 0; y < now.height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(now.width);
        for (int x = 0; x < now.width; ++x) {
            if (before[row + static_cast<std::size_t>(x)] == now.pixels[row + static_cast<std::size_t>(x)]) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {0, 0, 1, 1};
    return {left, top, right - left + 1, bottom - top + 1};
}

int hundredths(std::int32_t ms) { return std::clamp((ms + 5) / 10, 1, 65535); }

}  // namespace

Animation::~Animation()
{
    if (gif != nullptr) EGifCloseFile(gif, nullptr);
}

bool startanimation(Animation& a, const PixelRect& area, int scale)
{
    int failure = 0;
    a.area = area;
    a.scale = scale;
    a.width = clip(area).width * std::max(scale, 1);
    a.height = clip(area).height * std::max(scale, 1);
    a.bytes.clear();
    a.previous.clear();
    a.gif = EGifOpen(&a.bytes, appendbytes, &failure);
    if (a.gif == nullptr) return false;
    EGifSetGifVersion(a.gif, true);

    std::array<GifColorType, palette.size()> colours{};
    for (std::size_t c = 0; c < palette.size(); ++c) colours[c] = {palette[c].r, palette[c].g, palette[c].b};
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    if (map == nullptr) return false;
    // The screen takes a copy of the colour map.
    const bool described = EGifPutScreenDesc(a.gif, a.width, a.height, 4, black, map) == GIF_OK;
    GifFreeMapObject(map);
    if (!described) return false;

    // The application extension that makes the animation loop for ever.
    std::array<GifByteType, 11> application{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    std::array<GifByteType, 3> loop{1, 0, 0};  // sub-block 1, loop count 0: for ever
    return EGifPutExtensionLeader(a.gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(a.gif, static_cast<int>(application.size()), application.data()) == GIF_OK &&
           EGifPutExtensionBlock(a.gif, static_cast<int>(loop.size()), loop.data()) == GIF_OK &&
           EGifPutExtensionTrailer(a.gif) == GIF_OK;
}

bool addframe(Animation& a, const Graphics& g, std::int32_t ms)
{
    if (a.gif == nullptr) return false;
    Image now = cutout(g, a.area, a.scale);
    const Box box = changedbox(a.previous, now);

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = hundredths(ms);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    std::array<GifByteType, 4> extension{};
    const auto length = static_cast<int>(EGifGCBToExtension(&control, extension.data()));
    if (EGifPutExtension(a.gif, GRAPHICS_EXT_FUNC_CODE, length, extension.data()) != GIF_OK) return false;

    if (EGifPutImageDesc(a.gif, box.left, box.top, box.width, box.height, false, nullptr) != GIF_OK) return false;
    a.line.resize(static_cast<std::size_t>(box.width));
    for (int y = box.top; y < box.top + box.height; ++y) {
        const auto row = now.pixels.begin() + static_cast<std::ptrdiff_t>(y) * now.width + box.left;
        std::copy_n(row, box.width, a.line.begin());
        if (EGifPutLine(a.gif, a.line.data(), box.width) != GIF_OK) return false;
    }
    a.previous = std::move(now.pixels);
    return true;
}

bool finishanimation(Animation& a)
{
    if (a.gif == nullptr) return false;
    int failure = 0;
    const bool closed = EGifCloseFile(a.gif, &failure) == GIF_OK;
    a.gif = nullptr;
    return closed;
}

}  // namespace tess::viewer
