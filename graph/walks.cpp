// The walks on an explicit stack. Each frame is one entered position and the
// index of its next link to look at; a position is marked when it is
// entered, so it enters the stack at most once and the stack never needs
// more than one frame per slot. The order of entering is the one a recursive
// walk would give: a position, then its links 0 to 19, each link's whole
// subtree before the next link.
#include "graph/walks.hpp"

#include <algorithm>

namespace tess {

namespace {

bool validpos(int n) { return n >= 0 && n < slotcount; }

int moves(const PosStore& s, int n) { return recword(s, n, movesoffset); }

// fixdepths' step on entering n: re-derive its count from its own parent.
void lowerfromparent(PosStore& s, int n)
{
    int p = recword(s, n, parentoffset);
    if (moves(s, n) >= moves(s, p) + 2) setrecword(s, n, movesoffset, moves(s, p) + 1);
}

}  // namespace

void improvepath(PosStore& s, Walks& w, int from, int to)
{
    if (!validpos(from) || !validpos(to)) return;
    if (moves(s, to) < moves(s, from) + 2) return;
    setrecword(s, to, movesoffset, moves(s, from) + 1);
    setrecword(s, to, parentoffset, from);
    w.visited.clear();
    fixdepths(s, w, to);
}

void fixdepths(PosStore& s, Walks& w, int n)
{
    if (!validpos(n)) return;
    std::size_t top = 0;
    w.visited.insert(n);
    lowerfromparent(s, n);
    w.stack[top++] = {static_cast<std::uint16_t>(n), 0, 0};
    while (top > 0) {
        WalkFrame& f = w.stack[top - 1];
        if (f.nextlink == linkslots) {
            --top;
            continue;
        }
        int t = recword(s, f.pos, targetoffset(f.nextlink++));
        if (t == 0 || w.visited.contains(t)) continue;
        w.visited.insert(t);
        lowerfromparent(s, t);
        w.stack[top++] = {static_cast<std::uint16_t>(t), 0, 0};
    }
}

std::uint16_t windepth(const PosStore& s, Walks& w, int n)
{
    if (!validpos(n)) return nowin;
    w.visited.insert(n);
    if (recbyte(s, n, wonoffset) == 1) return static_cast<std::uint16_t>(moves(s, n));
    std::size_t top = 0;
    w.stack[top++] = {static_cast<std::uint16_t>(n), 0, nowin};
    for (;;) {
        WalkFrame& f = w.stack[top - 1];
        if (f.nextlink == linkslots) {
            std::uint16_t r = f.best;
            if (--top == 0) return r;
            WalkFrame& up = w.stack[top - 1];
            up.best = std::min(up.best, r);
            continue;
        }
        int t = recword(s, f.pos, targetoffset(f.nextlink++));
        if (t == 0 || w.visited.contains(t)) continue;
        w.visited.insert(t);
        // A won position answers with its own count; its links are not followed.
        if (recbyte(s, t, wonoffset) == 1) {
            f.best = std::min(f.best, static_cast<std::uint16_t>(moves(s, t)));
            continue;
        }
        w.stack[top++] = {static_cast<std::uint16_t>(t), 0, nowin};
    }
}

void findlinkwins(const PosStore& s, Walks& w, int n, LinkWins& wins)
{
    for (int k = 0; k < linkslots; ++k) {
        int t = recword(s, n, targetoffset(k));
        wins[static_cast<std::size_t>(k)] = nowin;
        if (t == 0) continue;
        w.visited.clear();
        wins[static_cast<std::size_t>(k)] = windepth(s, w, t);
    }
}

}  // namespace tess
