// How many positions the search explored that filled an answer file, kept
// beside the file (in an extended attribute, as its checksum is) so that a
// reader of the graph can say how much of the search it holds. The note is
// bound to the bytes it was written for: once the file changes (a session
// saved over it), it no longer counts.
#ifndef TESS_FILES_EXPLOREDNOTE_HPP
#define TESS_FILES_EXPLOREDNOTE_HPP

#include <cstdint>
#include <string>

namespace tess {

inline constexpr char exploredattribute[] = "user.tessik.explored";

// Notes `explored` on the answer file at path for its present bytes; false
// where the file system keeps no such note (the file is then left without
// one).
bool noteexplored(const std::string& path, std::int64_t explored);

// The number noted on the answer file at path, or 0 where it carries none,
// or one written for other bytes than it holds now.
std::int64_t explorednote(const std::string& path);

}  // namespace tess

#endif
