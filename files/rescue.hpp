// The rescue file: where a save that failed keeps the graph, and how the
// next run that finds the answer file damaged or missing takes the graph
// back from it, as a database rolls its journal back on the next open.
// Rescue files are named NAME.AWR-N: no level's answer file can have
// such a name, so a rescue file is never read as another level's graph.
#ifndef TESS_FILES_RESCUE_HPP
#define TESS_FILES_RESCUE_HPP

#include <string>
#include <string_view>
#include <vector>

#include "files/answerfile.hpp"
#include "graph/posstore.hpp"
#include "rules/board.hpp"

namespace tess {

// How many names NAME.AWR-1, -2 ... a rescue tries in one directory.
constexpr int rescuetries = 1000;

// The n-th rescue name of an answer file (a path, kept as it is given).
std::string rescuename(std::string_view answerpath, int n);

// Where a failed save keeps the graph: the same image, complete and flushed,
// in a new file NAME.AWR-N beside the answer file for the smallest N
// from 1 that is free, else under the answer file's own name in $TMPDIR (or
// /tmp). The file gets its name only once it is complete, and nothing that
// is there already is ever overwritten; it records the answer file it was
// kept for. Returns the file's path, or an empty string when no such file
// could be written, and then `why` (when given) says where and why not.
std::string rescueanswers(const PosStore& s, std::string_view name, std::string* why = nullptr);

// What a program says on standard error after a failed save ("PATH: REASON"), given
// what rescueanswers returned (and why, when it returned nothing).
std::string rescuenote(std::string_view kept, std::string_view name, std::string_view why = {});

// After saveanswers failed: keeps the graph in a rescue file unless the save
// has done so (or found that it cannot), and returns the lines for standard
// error, each "PROGRAM: FILE: REASON": why the save failed, then rescuenote.
std::string keepgraph(const PosStore& s, std::string_view name, const SaveFailure& failure, std::string_view program);

// Run by a program that will write the answer file, once it holds the lock
// and has measured the level of b, before it loads the answer file. Every
// rescue file of the answer file that holds a whole graph of this level
// (it passes every check that loading makes) is looked at, the newest first:
// - where the answer file is damaged or missing, the newest takes its place,
//   and a damaged file is kept as NAME.AWR.damaged, never deleted;
// - where the answer file is whole and the rescue holds all of its graph and
//   more (a save that was stopped before it wrote the answer file), the
//   rescue takes its place too;
// - a rescue that holds no more than the answer file then holds goes;
// - any other is left, and said.
// The rescue files that take a place go. Returns the lines to say on
// standard error, none when nothing was done.
std::vector<std::string> recoveranswers(const Board& b, std::string_view name);

}  // namespace tess

#endif
