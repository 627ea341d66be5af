// The width and height a PNG file's header gives, for the tests that bound
// the pictures' sizes.
#ifndef TESS_TESTS_TESSGRAPH_PNGSIZE_HPP
#define TESS_TESTS_TESSGRAPH_PNGSIZE_HPP

#include <string>

namespace tess::testing {

struct Size {
    unsigned long width = 0;
    unsigned long height = 0;
};

// 0 by 0 for bytes that are no PNG.
inline Size pngsize(const std::string& png)
{
    if (png.size() < 24 || png.compare(0, 16, std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16)) != 0) return {};
    auto word = [&](std::size_t at) {
        unsigned long w = 0;
        for (std::size_t i = 0; i < 4; ++i) w = w << 8 | static_cast<unsigned char>(png[at + i]);
        return w;
    };
    return {word(16), word(20)};
}

}  // namespace tess::testing

#endif
