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

// fixdepths' step on entering n: re-derive its count from its own parent.
void lowerfromparent(PosStore& s, int n)
{
    int p = parentof(s, n);
    if (movesof(s, n) >= movesof(s, p) + 2) setmoves(s, n, movesof(s, p) + 1);
}

}  // namespace

namespace {

// Whether a is met on the way from n up its parents to position 0. Where
// the counts follow the parents, as the explorer keeps them, a shorter path
// never leads through the position it shortens; a loaded file whose counts
// do not would otherwise have its parents made a loop, which the next start
// refuses. The chain is bounded, so even such parents end the walk.
bool isancestor(const PosStore& s, int a, int n)
{
    for (int steps = 0; steps < slotcount; ++steps) {
        if (n == a) return true;
        if (n == 0) return false;
        n = parentof(s, n);
    }
    return false;
}

}  // namespace

void improvepath(PosStore& s, Walks& w, int from, int to)
{
    if (!validpos(from) || !validpos(to)) return;
    if (movesof(s, to) < movesof(s, from) + 2) return;
    if (isancestor(s, to, from)) return;
    setmoves(s, to, movesof(s, from) + 1);
    setparent(s, to, from);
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
        int t = linktarget(s, f.pos, f.nextlink++);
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
    if (iswon(s, n)) return static_cast<std::uint16_t>(movesof(s, n));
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
        int t = linktarget(s, f.pos, f.nextlink++);
        if (t == 0 || w.visited.contains(t)) continue;
        w.visited.insert(t);
        // A won position answers with its own count; its links are not followed.
        if (iswon(s, t)) {
            f.best = std::min(f.best, static_cast<std::uint16_t>(movesof(s, t)));
            continue;
        }
        w.stack[top++] = {static_cast<std::uint16_t>(t), 0, nowin};
    }
}

void walklinkwins(const PosStore& s, Walks& w, int n, LinkWins& wins)
{
    for (int k = 0; k < linkslots; ++k) {
        int t = linktarget(s, n, k);
        wins[static_cast<std::size_t>(k)] = nowin;
        if (t == 0) continue;
        w.visited.clear();
        wins[static_cast<std::size_t>(k)] = windepth(s, w, t);
    }
}

namespace {

// Forgets every answer when the store has been written since they were found.
void keepcurrent(const PosStore& s, WinDepths& d)
{
    if (d.store == &s && d.edits == s.edits) return;
    d.store = &s;
    d.edits = s.edits;
    d.known.clear();
}

// A won position is its own component: its answer is its own count.
void settlewon(const PosStore& s, WinDepths& d, int n)
{
    d.known.insert(n);
    d.value[static_cast<std::size_t>(n)] = static_cast<std::uint16_t>(movesof(s, n));
}

// The pass from root, which is neither known nor won. Every position it
// enters is known at its end. A position is open from its entry until its
// component closes; an open position met again belongs to the component of
// the position that meets it, so only its order is taken there, and the
// component's answer is gathered over all its members when it closes.
void settle(const PosStore& s, WinDepths& d, int root)
{
    std::int32_t entered = 0;
    std::size_t top = 0;
    std::size_t open = 0;
    auto enter = [&](int n) {
        auto i = static_cast<std::size_t>(n);
        d.open.insert(n);
        d.order[i] = d.low[i] = entered++;
        d.value[i] = nowin;
        d.members[open++] = static_cast<std::uint16_t>(n);
        d.stack[top++] = {static_cast<std::uint16_t>(n), 0, 0};
    };
    enter(root);
    while (top > 0) {
        WalkFrame& f = d.stack[top - 1];
        auto v = static_cast<std::size_t>(f.pos);
        if (f.nextlink < linkslots) {
            int t = linktarget(s, f.pos, f.nextlink++);
            if (t == 0) continue;
            auto ti = static_cast<std::size_t>(t);
            if (d.open.contains(t)) {
                d.low[v] = std::min(d.low[v], d.order[ti]);
                continue;
            }
            if (!d.known.contains(t)) {
                if (!iswon(s, t)) {
                    enter(t);
                    continue;
                }
                settlewon(s, d, t);
            }
            d.value[v] = std::min(d.value[v], d.value[ti]);
            continue;
        }
        if (d.low[v] == d.order[v]) {
            // v heads a component: its members are v and everything opened after it.
            std::size_t first = open;
            std::uint16_t best = nowin;
            do best = std::min(best, d.value[d.members[--first]]);
            while (d.members[first] != f.pos);
            for (std::size_t m = first; m < open; ++m) {
                d.value[d.members[m]] = best;
                d.open.erase(d.members[m]);
                d.known.insert(d.members[m]);
            }
            open = first;
        }
        if (--top == 0) break;
        auto u = static_cast<std::size_t>(d.stack[top - 1].pos);
        d.low[u] = std::min(d.low[u], d.low[v]);
        d.value[u] = std::min(d.value[u], d.value[v]);
    }
}

}  // namespace

std::uint16_t windepthof(const PosStore& s, WinDepths& d, int n)
{
    if (!validpos(n)) return nowin;
    keepcurrent(s, d);
    if (!d.known.contains(n)) {
        if (iswon(s, n))
            settlewon(s, d, n);
        else
            settle(s, d, n);
    }
    return d.value[static_cast<std::size_t>(n)];
}

void findlinkwins(const PosStore& s, WinDepths& d, int n, LinkWins& wins)
{
    for (int k = 0; k < linkslots; ++k) {
        int t = linktarget(s, n, k);
        wins[static_cast<std::size_t>(k)] = t == 0 ? nowin : windepthof(s, d, t);
    }
}

}  // namespace tess
