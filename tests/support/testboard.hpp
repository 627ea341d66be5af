// Helpers for the rules tests: a level drawn as text in the test becomes a
// loaded Board, and a board prints back as rows of text for comparison.
#ifndef TESS_TESTS_SUPPORT_TESTBOARD_HPP
#define TESS_TESTS_SUPPORT_TESTBOARD_HPP

#include <memory>
#include <string>
#include <string_view>

#include "rules/board.hpp"
#include "rules/level.hpp"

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

// Rows joined by "|", each row written with CR LF as a level file would be,
// followed by "!" and the slider lines: loadrows("#A#|#.#", "1,1").
inline std::unique_ptr<Board> loadrows(std::string_view rows, std::string_view sliders = "")
{
    std::string text;
    for (char c : rows) text += c == '|' ? std::string("\r\n") : std::string(1, c);
    text += "\r\n!\r\n";
    for (char c : sliders) text += c == '|' ? std::string("\r\n") : std::string(1, c);
    if (!sliders.empty()) text += "\r\n!\r\n";
    return loadtext(text);
}

}  // namespace tess::testing

#endif
