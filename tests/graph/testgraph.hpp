// Helpers for the graph tests: the records of a store read back as lists,
// and stores of many distinct positions filled in one call. Graphs drawn as
// tables of nodes are built by tests/support/drawngraph.hpp.
#ifndef TESS_TESTS_GRAPH_TESTGRAPH_HPP
#define TESS_TESTS_GRAPH_TESTGRAPH_HPP

#include <memory>
#include <string>
#include <vector>

#include "graph/answers.hpp"
#include "graph/posstore.hpp"
#include "rules/movesearch.hpp"
#include "tests/support/drawngraph.hpp"
#include "tests/support/testboard.hpp"

namespace tess::testing {

inline std::vector<int> movecounts(const PosStore& s, int count)
{
    std::vector<int> v;
    for (int n = 0; n < count; ++n) v.push_back(movesof(s, n));
    return v;
}

inline std::vector<int> parentsof(const PosStore& s, int count)
{
    std::vector<int> v;
    for (int n = 0; n < count; ++n) v.push_back(parentof(s, n));
    return v;
}

// A 10 x 10 level: walls round an empty floor with two pieces and a gate.
inline std::unique_ptr<Board> tenbyten()
{
    return loadrows(
        "##########|#A       #|#  B     #|#        #|#   =    #|"
        "#        #|#        #|#      @ #|#     .. #|##########");
}

// Positions 1 to count - 1 after the fresh store of b, each stored by a
// move of the rules from the one before: the first, in the move search's
// order, that neither wins nor reaches a stored board. A chain as the
// explorer records one, so that the file passes every check at load.
inline void fillchain(PosStore& s, Board& b, int count)
{
    freshstore(s, b);
    auto search = std::make_unique<MoveSearch>();
    for (int n = 1; n < count; ++n) {
        loadboard(s, b, n - 1);
        bool stored = false;
        eachmove(*search, b, n == 1, [&](const FoundMove& f, const Board& after) {
            if (f.won || findboard(s, after) >= 0) return Flow::go;
            stored = newposition(s, after, n - 1, {{f.fromx, f.fromy}, {f.tox, f.toy}}, false) == n;
            return Flow::stop;
        });
        if (!stored) return;
    }
}

// The bytes the area holds up to its answer length.
inline std::vector<unsigned char> imageof(const PosStore& s)
{
    return {s.area.begin(), s.area.begin() + static_cast<std::ptrdiff_t>(answerlength(s))};
}

}  // namespace tess::testing

#endif
