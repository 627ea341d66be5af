// The two walks over the position graph. improvepath and fixdepths keep
// every position's move count the shortest that its own parent allows after
// a shorter path has been found; windepth finds the lowest move count of a
// won position reachable from a position. Both are depth-first walks in
// pre-order over the 20 links of each record, carried out on an explicit
// stack so that a chain as long as the store cannot exhaust the call stack.
#ifndef TESS_GRAPH_WALKS_HPP
#define TESS_GRAPH_WALKS_HPP

#include <cstdint>

#include "graph/posstore.hpp"

namespace tess {

// windepth's answer when no won position is reachable.
constexpr std::uint16_t nowin = 65535;

// The visited bitmap, in the bit order of the slotmap. Whoever starts a walk
// clears it first: improvepath for fixdepths, the panel before each windepth.
void clearvisited(PosStore& s);
bool isvisited(const PosStore& s, int n);
void markvisited(PosStore& s, int n);

// After a move from `from` to the known position `to`: when the path through
// `from` is shorter by at least one move, `to` takes it and fixdepths walks on
// from `to`.
void improvepath(PosStore& s, int from, int to);

// Lowers the move count of n and of everything reachable from it that is not
// yet visited, each from its own parent's count as it stands when the walk
// enters it. Parents are never changed.
void fixdepths(PosStore& s, int n);

// The lowest moves of a won position reachable from n without passing through
// another won position, nowin for none. Expects visited cleared.
std::uint16_t windepth(PosStore& s, int n);

}  // namespace tess

#endif
