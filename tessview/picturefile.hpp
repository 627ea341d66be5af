// Where a finished picture (PNG) or animation (GIF) goes: the file the user
// named, written whole or not at all, or standard output for "-", as
// tessgraph takes it.
#ifndef TESS_TESSVIEW_PICTUREFILE_HPP
#define TESS_TESSVIEW_PICTUREFILE_HPP

#include <string>
#include <string_view>

namespace tess::viewer {

// The file name of --png and --gif that stands for standard output.
constexpr std::string_view standardoutputname = "-";

// Puts bytes in the file at path, or on standard output for "-". Returns 0,
// or the errno of what failed.
int putpicture(const std::string& path, std::string_view bytes);

}  // namespace tess::viewer

#endif
