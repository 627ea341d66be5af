// Reading a level file as the explorer always has: opened for reading and
// writing without creating it (so a file that may only be read is not found
// either), and one read of at most 4000 bytes into the level text. The
// solver reads its levels through the same routine.
#ifndef TESS_CONSOLE_LEVELFILE_HPP
#define TESS_CONSOLE_LEVELFILE_HPP

#include <string>

#include "explorer/rules/board.hpp"

namespace tess {

// False when the file cannot be opened or read; level is then unchanged.
bool readlevelfile(Board& b, const std::string& path);

}  // namespace tess

#endif
