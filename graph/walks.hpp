// The two walks over the position graph. improvepath and fixdepths keep
// every position's move count the shortest that its own parent allows after
// a shorter path has been found; windepth finds the lowest move count of a
// won position reachable from a position. Both are depth-first walks in
// pre-order over the 20 links of each record, carried out on an explicit
// stack so that a chain as long as the store cannot exhaust the call stack.
#ifndef TESS_GRAPH_WALKS_HPP
#define TESS_GRAPH_WALKS_HPP

#include <array>
#include <cstdint>

#include "graph/posbits.hpp"
#include "graph/posstore.hpp"

namespace tess {

// windepth's answer when no won position is reachable.
constexpr std::uint16_t nowin = 65535;

// One entered position of a walk: where it is and which link comes next.
struct WalkFrame {
    std::uint16_t pos = 0;
    std::uint8_t nextlink = 0;
    std::uint16_t best = 0;  // windepth: the lowest win found below so far
};

// The scratch of the walks: the positions one walk has entered and its
// explicit stack. Whoever runs walks owns one; about 400 kB, so it is made
// once (std::make_unique<Walks>()). Whoever starts a walk clears visited
// first: improvepath for fixdepths, findlinkwins before each windepth.
struct Walks {
    PosSet visited{};
    std::array<WalkFrame, slotcount> stack{};
};

// After a move from `from` to the known position `to`: when the path through
// `from` is shorter by at least one move, `to` takes it and fixdepths walks on
// from `to`.
void improvepath(PosStore& s, Walks& w, int from, int to);

// Lowers the move count of n and of everything reachable from it that is not
// yet visited, each from its own parent's count as it stands when the walk
// enters it. Parents are never changed.
void fixdepths(PosStore& s, Walks& w, int n);

// The lowest moves of a won position reachable from n without passing through
// another won position, nowin for none. Expects visited cleared.
std::uint16_t windepth(const PosStore& s, Walks& w, int n);

// For each of the 20 links of n, the lowest win through it: windepth of its
// target, walked afresh for every link; nowin for an empty link and for one
// that leads to no win. The table the panel shows and F8 draws from.
using LinkWins = std::array<std::uint16_t, linkslots>;
void findlinkwins(const PosStore& s, Walks& w, int n, LinkWins& wins);

}  // namespace tess

#endif
