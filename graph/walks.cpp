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

void clearvisited(PosStore& s) { s.visited.fill(0); }

bool isvisited(const PosStore& s, int n)
{
    if (!validpos(n)) return true;  // a posnum that names no slot is never entered
    return (s.visited[static_cast<std::size_t>(n) / 8] & (0x80 >> (n % 8))) != 0;
}

void markvisited(PosStore& s, int n)
{
    if (!validpos(n)) return;
    s.visited[static_cast<std::size_t>(n) / 8] |= static_cast<std::uint8_t>(0x80 >> (n % 8));
}

void improvepath(PosStore& s, int from, int to)
{
    if (!validpos(from) || !validpos(to)) return;
    if (moves(s, to) < moves(s, from) + 2) return;
    setrecword(s, to, movesoffset, moves(s, from) + 1);
    setrecword(s, to, parentoffset, from);
    clearvisited(s);
    fixdepths(s, to);
}

void fixdepths(PosStore& s, int n)
{
    if (!validpos(n)) return;
    std::size_t top = 0;
    markvisited(s, n);
    lowerfromparent(s, n);
    s.walkstack[top++] = {static_cast<std::uint16_t>(n), 0, 0};
    while (top > 0) {
        WalkFrame& f = s.walkstack[top - 1];
        if (f.nextlink == linkslots) {
            --top;
            continue;
        }
        int t = recword(s, f.pos, targetoffset(f.nextlink++));
        if (t == 0 || isvisited(s, t)) continue;
        markvisited(s, t);
        lowerfromparent(s, t);
        s.walkstack[top++] = {static_cast<std::uint16_t>(t), 0, 0};
    }
}

std::uint16_t windepth(PosStore& s, int n)
{
    if (!validpos(n)) return nowin;
    markvisited(s, n);
    if (recbyte(s, n, wonoffset) == 1) return static_cast<std::uint16_t>(moves(s, n));
    std::size_t top = 0;
    s.walkstack[top++] = {static_cast<std::uint16_t>(n), 0, nowin};
    for (;;) {
        WalkFrame& f = s.walkstack[top - 1];
        if (f.nextlink == linkslots) {
            std::uint16_t r = f.best;
            if (--top == 0) return r;
            WalkFrame& up = s.walkstack[top - 1];
            up.best = std::min(up.best, r);
            continue;
        }
        int t = recword(s, f.pos, targetoffset(f.nextlink++));
        if (t == 0 || isvisited(s, t)) continue;
        markvisited(s, t);
        // A won position answers with its own count; its links are not followed.
        if (recbyte(s, t, wonoffset) == 1) {
            f.best = std::min(f.best, static_cast<std::uint16_t>(moves(s, t)));
            continue;
        }
        s.walkstack[top++] = {static_cast<std::uint16_t>(t), 0, nowin};
    }
}

}  // namespace tess
