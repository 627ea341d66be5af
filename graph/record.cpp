// The drop's bookkeeping. A move to position 0 gets no link, since a target
// of 0 marks an empty entry; a move to a known position that is not linked
// yet, from a position whose 20 links are taken, is given up like a move to
// a new position would be.
#include "graph/record.hpp"

namespace tess {

DropResult recordmove(PosStore& s, Walks& w, const Board& b, std::int32_t curpos, const Move& m, bool won)
{
    std::int32_t f = findboard(s, b);
    if (f == curpos) return {DropOutcome::samepos, curpos};
    if (f >= 0) {
        if (f != 0 && findlink(s, curpos, f) < 0) {
            int k = linkcount(s, curpos);
            if (k == linkslots) return {DropOutcome::givenup, curpos};
            addlink(s, curpos, k, f, m);
        }
        improvepath(s, w, curpos, f);
        return {DropOutcome::known, f};
    }
    if (s.storefull == 1 || linkcount(s, curpos) == linkslots) return {DropOutcome::givenup, curpos};
    std::int32_t n = newposition(s, b, curpos, m, won);
    if (n < 0) return {DropOutcome::gameup, curpos};
    return {DropOutcome::stored, n};
}

}  // namespace tess
