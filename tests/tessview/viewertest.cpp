// The helpers of viewertest.hpp.
#include "tests/tessview/viewertest.hpp"

#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tess::viewer::testing {

// The pixels of a PNG file as colour numbers, or an empty table; the
// header must say 640 x 480, 8 bits, palette or RGB.
std::vector<int> readpicture(const std::filesystem::path& path)
{
    unsigned width = 0;
    unsigned height = 0;
    std::vector<int> colours = readpicture(path, width, height);
    // An empty table means the reader has already reported its failure, so the size checks are
    // skipped and add no second one.
    if (colours.empty()) return colours;
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
    return colours;
}

std::vector<int> readpicture(const std::filesystem::path& path, unsigned& width, unsigned& height)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // 33 bytes are the 8-byte signature and the whole IHDR chunk (length 4, type 4, data 13,
    // checksum 4), so the reads up to byte 25 stay in range.
    if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) {
        ADD_FAILURE() << "not a PNG file";
        return {};
    }
    // Plain char may be signed: without the cast, a byte such as 0x80 would turn negative and
    // spoil the sums below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // Big-endian: 640 is stored as 0, 0, 2, 128, and 2 << 8 | 128 gives 640.
    width = byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19);
    height = byte(20) << 24 | byte(21) << 16 | byte(22) << 8 | byte(23);
    // Depth and colour type are checked on the raw header because the RGB conversion below hides
    // them.
    EXPECT_EQ(byte(24), 8) << "bit depth";
    EXPECT_TRUE(byte(25) == 3 || byte(25) == 2) << "colour type " << int(byte(25));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        ADD_FAILURE() << image.message;
        return {};
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << image.message;
        return {};
    }
    std::vector<int> colours;
    for (std::size_t p = 0; p + 2 < rgb.size(); p += 3) {
        int colour = -1;
        // No early exit: if the palette holds a colour twice, the higher number wins.
        for (std::size_t c = 0; c < palette.size(); ++c)
            if (palette[c].r == rgb[p] && palette[c].g == rgb[p + 1] && palette[c].b == rgb[p + 2])
                colour = static_cast<int>(c);
        colours.push_back(colour);
    }
    return colours;
}

std::filesystem::path tessviewpath() { return TESSVIEW_PATH; }
std::filesystem::path tessexpath() { return TESSEX_PATH; }
std::filesystem::path tessolvepath() { return TESSOLVE_PATH; }

bool onpath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    std::string dir;
    // Empty PATH entries are skipped; an unset PATH gives no entries and so false.
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0) return true;
    return false;
}

}  // namespace tess::viewer::testing
