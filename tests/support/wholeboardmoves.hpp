// The move search as it stood when it copied every intermediate board
// whole, with the move engine and tile effects it ran on, kept word for word
// as a reference: the tests hold the move search against it move for move,
// and the benchmark measures the two in one binary. Nothing else uses it.
#ifndef TESS_TESTS_SUPPORT_WHOLEBOARDMOVES_HPP
#define TESS_TESTS_SUPPORT_WHOLEBOARDMOVES_HPP

#include <cstdint>
#include <memory>

#include "rules/movesearch.hpp"

namespace tess::testing::wholeboard {

struct MoveScratch;

struct MoveSearch {
    MoveSearch();
    ~MoveSearch();
    MoveSearch(const MoveSearch&) = delete;
    MoveSearch& operator=(const MoveSearch&) = delete;

    std::unique_ptr<MoveScratch> scratch;
    std::int64_t pushes = 0;
};

MovesEnd eachmove(MoveSearch& m, Board& b, bool start, MoveVisitor visit);
MoveRoute routeof(const MoveSearch& m, const FoundMove& f);

}  // namespace tess::testing::wholeboard

#endif
