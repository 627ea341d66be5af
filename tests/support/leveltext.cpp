// The level texts of leveltext.hpp.
#include "tests/support/leveltext.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tess::testing {

namespace {

// Builds level texts from compact row strings and reads the bundled ones from TESS_LEVELS_DIR.
// Each block ends in a line of its own with "!", so "#A#|#.#" becomes "#A#\r\n#.#\r\n!\r\n".
void addlines(std::string& text, std::string_view lines)
{
    for (char c : lines) text += c == '|' ? std::string("\r\n") : std::string(1, c);
    text += "\r\n!\r\n";
}

}  // namespace

std::string leveltext(std::string_view rows, std::string_view sliders)
{
    std::string text;
    addlines(text, rows);
    if (!sliders.empty()) addlines(text, sliders);
    return text;
}

std::string lfonly(std::string_view text)
{
    std::string lf;
    for (char c : text)
        if (c != '\r') lf += c;
    return lf;
}

std::string bundledlevel(const std::string& name)
{
    std::ifstream in(std::string(TESS_LEVELS_DIR) + "/" + name + ".TXT", std::ios::binary);
    // A stream that failed to open yields no characters, which is how a missing file comes out
    // empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> bundledlevels()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(TESS_LEVELS_DIR))
        if (entry.path().extension() == ".TXT") names.push_back(entry.path().stem().string());
    // Directory iteration has no fixed order; sorting gives the same list on every system.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tess::testing
