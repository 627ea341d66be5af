// The explorer's keys by name, as a pipe carries them to tessex: the
// scripted sessions of the explorer's tests, and the keys that play a
// solution, are spelled with them.
#ifndef TESS_TESTS_SUPPORT_KEYNAMES_HPP
#define TESS_TESTS_SUPPORT_KEYNAMES_HPP

#include <string>

namespace tess::testing {

// Keys as the pipe carries them: extended keys as 224 and their code.
inline std::string extended(int code) { return std::string{static_cast<char>(224), static_cast<char>(code)}; }
inline const std::string Enter = "\r";
inline const std::string Escape = "\x1b";
inline const std::string Backspace = "\b";
inline const std::string Up = extended(72);
inline const std::string Left = extended(75);
inline const std::string Right = extended(77);
inline const std::string Down = extended(80);
inline const std::string Home = extended(71);
inline std::string F(int n) { return extended(58 + n); }  // F1 to F10
inline const std::string ShiftF9 = extended(92);

}  // namespace tess::testing

#endif
