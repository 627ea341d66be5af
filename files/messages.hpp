// The words of the programs' own messages, so that one problem reads alike
// whichever program meets it. Every such message is one line on standard
// error, "PROG: PATH: REASON" (or "PROG: REASON" where no file is
// concerned); files/ gives the "PATH: REASON" part, the program puts its
// name before it.
#ifndef TESS_FILES_MESSAGES_HPP
#define TESS_FILES_MESSAGES_HPP

#include <string>
#include <string_view>
#include <vector>

#include "files/levelname.hpp"

namespace tess {

// "PATH: REASON".
std::string problemat(std::string_view path, std::string_view reason);

// A system call on PATH that failed with `error`: "PATH: REASON" for an
// open, where the reason says it all, else "PATH: cannot VERB: REASON".
std::string systemproblem(std::string_view verb, std::string_view path, int error);

// The line a program writes: "PROG: PROBLEM" and a line feed.
std::string messageline(std::string_view program, std::string_view problem);

constexpr std::string_view damagedreason = "damaged answer file";
constexpr std::string_view busyreason = "the level is open in another program; nothing was written";

// The warning for a level whose lines mix CR LF and LF alone: the level is
// read all the same, as a file with a CR always is.
std::string mixedlinereason(int line);

// "the board is WxH, larger than LxL".
std::string toolargereason(int width, int height, int largest);

// Up to three of the levels whose names come closest to `name` (the case
// and a leading number left aside), nearest first; none that are far off.
std::vector<std::string> closestlevels(std::string_view name, const std::vector<ListedLevel>& levels);

// Why a level name found nothing: for a name without a directory the
// places it was looked for in, the closest names there and where the
// whole list is; else the system's reason.
std::string notfoundproblem(std::string_view program, std::string_view name, const LevelPath& path, int error);

}  // namespace tess

#endif
