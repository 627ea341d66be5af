// The benchmarks' levels: a level file's text, and position 0 of a level as
// the explorer stores it.
#ifndef TESS_BENCH_LEVELSTART_HPP
#define TESS_BENCH_LEVELSTART_HPP

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "rules/board.hpp"
#include "rules/level.hpp"
#include "rules/relabel.hpp"

namespace tess::bench {

inline std::string readlevel(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Decoded and lettered, as the explorer stores it.
inline std::unique_ptr<Board> startboard(const std::string& text)
{
    auto b = std::make_unique<Board>();
    setleveltext(*b, {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    measurelevel(*b);
    parselevel(*b);
    relabelpieces(*b);
    return b;
}

}  // namespace tess::bench

#endif
