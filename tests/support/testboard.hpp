// A level drawn as text in a test becomes a loaded Board.
#ifndef TESS_TESTS_SUPPORT_TESTBOARD_HPP
#define TESS_TESTS_SUPPORT_TESTBOARD_HPP

#include <memory>
#include <string>
#include <string_view>

#include "rules/board.hpp"
#include "rules/level.hpp"
#include "tests/support/leveltext.hpp"

namespace tess::testing {

// The level text as it stands, line ends included.
inline std::unique_ptr<Board> loadtext(std::string_view text)
{
    auto b = std::make_unique<Board>();
    setleveltext(*b, {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    measurelevel(*b);
    parselevel(*b);
    return b;
}

// The level drawn as rows joined by "|" and slider lines, as leveltext
// writes it: loadrows("#A#|#.#", "1,1").
inline std::unique_ptr<Board> loadrows(std::string_view rows, std::string_view sliders = "")
{
    return loadtext(leveltext(rows, sliders));
}

}  // namespace tess::testing

#endif
