// The redraw after a push: handed the cells before it and the board after
// it, updateboard writes exactly the cells that differ, byte for byte.
#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

#include "explorer/display.hpp"
#include "explorer/terminal.hpp"
#include "tests/support/testboard.hpp"

namespace tess::testing {
namespace {

struct UpdateCase {
    const char* name;
    const char* before;
    const char* after;
    std::string_view bytes;
};

void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.name; }

class UpdateBoard : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(UpdateBoard, WritesTheCellsThatDiffer)
{
    const UpdateCase& c = GetParam();
    auto before = loadrows(c.before);
    auto after = loadrows(c.after);
    MemoryTerminal t("");
    Console con{t};
    updateboard(con, before->board, *after, startscheme);
    EXPECT_EQ(t.output(), c.bytes);
}

// Cell (x, y) stands at screen column x + 3, row y + 2; plain floor is the
// background 3, "A" the first letter colour 6, the "@" 12.
INSTANTIATE_TEST_SUITE_P(Pairs, UpdateBoard,
                         ::testing::Values(UpdateCase{"SameCellsWriteNothing", "#####|#A  #|#####", "#####|#A  #|#####",
                                                      ""},
                                           UpdateCase{"APieceOneCellOn", "#####|#A  #|#####", "#####|# A #|#####",
                                                      "\x1b[0;37;43m\x1b[3;4H \x1b[0;36;43m\x1b[3;5HA"},
                                           // Row by row from the top, each row from the left.
                                           UpdateCase{"RowsFromTheTop", "####|#A@#|#  #|####", "####|#  #|#A@#|####",
                                                      "\x1b[0;37;43m\x1b[3;4H \x1b[3;5H \x1b[0;36;43m\x1b[4;4HA"
                                                      "\x1b[0;34;1;43m\x1b[4;5H@"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tess::testing
