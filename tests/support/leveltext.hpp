// Level texts for the tests: a level drawn in the test as rows, and the
// bundled levels of levels/.
#ifndef TESS_TESTS_SUPPORT_LEVELTEXT_HPP
#define TESS_TESTS_SUPPORT_LEVELTEXT_HPP

#include <string>
#include <string_view>
#include <vector>

namespace tess::testing {

// Rows joined by "|", each ended by CR LF as in a level file, then "!" and
// the slider lines joined by "|" with their own "!": leveltext("#A#|#.#", "1,1").
std::string leveltext(std::string_view rows, std::string_view sliders = "");

// The level text with every CR taken out, as the editors of Linux save it.
std::string lfonly(std::string_view text);

// The file levels/NAME.TXT as it is, or "" when there is none.
std::string bundledlevel(const std::string& name);

// The names of the bundled levels, without ".TXT", sorted.
std::vector<std::string> bundledlevels();

}  // namespace tess::testing

#endif
