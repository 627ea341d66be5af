// The walks over the position graph. improvepath and fixdepths keep every
// position's move count the shortest that its own parent allows after a
// shorter path has been found; windepth finds the lowest move count of a won
// position reachable from a position. Both are depth-first walks in
// pre-order over the 20 links of each record, carried out on an explicit
// stack so that a chain as long as the store cannot exhaust the call stack.
// The panel needs windepth for each of up to 20 links at every redraw;
// findlinkwins gives the same answers from one pass over the strongly
// connected parts of the graph and keeps them until the store changes.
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
// target; nowin for an empty link and for one that leads to no win. The
// table the panel shows and F8 draws from.
using LinkWins = std::array<std::uint16_t, linkslots>;

// The table walked literally: windepth afresh for every link.
void walklinkwins(const PosStore& s, Walks& w, int n, LinkWins& wins);

// The windepth of positions, found for many at once and kept. A walk's
// answer for t is the lowest win among the won positions reachable from t
// through positions that are not won. Positions that reach each other (a
// strongly connected component, won positions excluded, since their links
// are not followed) share that answer, and a component's answer is the
// lowest of its members' won targets and of the components it leads to. One
// depth-first pass (Tarjan's, on an explicit stack) closes the components
// in the order their answers are complete, so every position it enters gets
// its answer, and a later question about any of them is a look-up. The
// answers hold for the store as it was: any write to it (a new position, a
// link, a changed moves) bumps its edit count, and the next question starts
// afresh. About 1.2 MB: made once (std::make_unique<WinDepths>()).
struct WinDepths {
    const PosStore* store = nullptr;  // the store and its edit count the answers hold for
    std::uint64_t edits = 0;
    PosSet known{};                                  // answer final
    PosSet open{};                                   // entered, its component not yet closed
    std::array<std::uint16_t, slotcount> value{};    // the answer, or the lowest found so far while open
    std::array<std::int32_t, slotcount> order{};     // when the pass entered it
    std::array<std::int32_t, slotcount> low{};       // lowest order it reaches among the open ones
    std::array<std::uint16_t, slotcount> members{};  // the open positions, in the order entered
    std::array<WalkFrame, slotcount> stack{};
};

// windepth(s, w, n) with visited cleared, through d.
std::uint16_t windepthof(const PosStore& s, WinDepths& d, int n);

// The table of walklinkwins through d.
void findlinkwins(const PosStore& s, WinDepths& d, int n, LinkWins& wins);

}  // namespace tess

#endif
