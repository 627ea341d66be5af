// Reading a level file as the explorer always has: opened for reading and
// writing without creating it (so a file that may only be read is not found
// either), and one read of at most 4000 bytes into the level text. The
// solver reads its levels through the same routine.
#ifndef TESS_FILES_LEVELFILE_HPP
#define TESS_FILES_LEVELFILE_HPP

#include <string>

#include "rules/board.hpp"

namespace tess {

// What the programs stop with when the level file cannot be read.
constexpr const char* nolevelmessage = "Can't find file, din loof";

// False when the file cannot be opened or read; level is then unchanged.
bool readlevelfile(Board& b, const std::string& path);

// The same read with the file opened for reading only, for a program that
// never writes beside the level; errno says why when it fails.
bool readleveltext(Board& b, const std::string& path);

}  // namespace tess

#endif
