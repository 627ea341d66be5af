// Canonical relabelling: pieces renamed A, B, ... by the place of their
// top-left-most cell; kept codes, sliders and floors untouched.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "rules/relabel.hpp"
#include "tests/rules/boardtext.hpp"

namespace tess::testing {
namespace {

void relabel(Board& b) { relabelpieces(b); }

// Both boards are written as rows joined by "|"; the expected text is compared with what tilerows
// gives after relabelling.
struct RelabelCase {
    const char* name;
    const char* level;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case shows its name instead of
// its raw bytes.
void PrintTo(const RelabelCase& c, std::ostream* os) { *os << c.name; }

class Relabelling : public ::testing::TestWithParam<RelabelCase> {};

TEST_P(Relabelling, GivesLettersInScanOrder)
{
    auto b = loadrows(GetParam().level);
    relabel(*b);
    EXPECT_EQ(tilerows(*b), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, Relabelling,
    ::testing::Values(RelabelCase{"UpperPieceIsA", "####|#BB#|#AA#|####", "####|#AA#|#BB#|####"},
                      RelabelCase{"RowFirstThenColumn", "#####|# YX#|#X  #|#####", "#####|# AB#|#B  #|#####"},
                      RelabelCase{"SplitPieceKeepsOneLabel", "#######|#C D C#|#######", "#######|#A B A#|#######"},
                      RelabelCase{"DigitsAndPunctuationArePieces", "#####|#9;~#|#####", "#####|#ABC#|#####"},
                      RelabelCase{"KeptCodesStayAmongLetters", "###########|#Z\"$%&+-/=#|#@ .:*,Y  #|###########",
                                  "###########|#A\"$%&+-/=#|#@ .:*,B  #|###########"}),
    [](const auto& info) { return info.param.name; });

TEST(Relabelling, SwappedPiecesOfOneShapeGiveEqualBoards)
{
    auto one = loadrows("#####|#AB #|# C #|#####");
    auto two = loadrows("#####|#BA #|# C #|#####");
    relabel(*one);
    relabel(*two);
    EXPECT_EQ(tilerows(*one), "#####|#AB #|# C #|#####");
    EXPECT_EQ(one->board, two->board);
}

TEST(Relabelling, SwappedSlidersGiveDifferentBoards)
{
    // The pair "2,2" counts from one and means board[1][1]. Both pieces are sliders, so each keeps
    // its own letter and the swap stays visible.
    auto one = loadrows("####|#AB#|####", "2,2|3,2");
    auto two = loadrows("####|#BA#|####", "2,2|3,2");
    relabel(*one);
    relabel(*two);
    EXPECT_EQ(one->board[1][1], sliderflag | 'A');
    EXPECT_EQ(two->board[1][1], sliderflag | 'B');
    EXPECT_NE(one->board, two->board);
}

TEST(Relabelling, FlaggedAndUnflaggedCellsOfOneCharacterAreDifferentPieces)
{
    auto b = loadrows("#####|#Y Y#|#####");
    // Set by hand after loading, so that one character stands under two codes; the flagged one
    // takes no letter, which leaves A for the other.
    b->board[1][1] |= sliderflag;
    relabel(*b);
    EXPECT_EQ(b->board[1][1], sliderflag | 'Y');
    EXPECT_EQ(b->board[3][1], cellword{'A'});
}

// Pieces of rule-made codes 0x100, 0x101, ... one per cell in scan order.
TEST(Relabelling, LabelsRunFromAToZThenAToZThenOnUpwards)
{
    Board b;
    setboardsize(b, 10, 6);
    // Column i % 10 and row i / 10 make i the scan rank. The codes start above every label handed
    // out here, so old and new cannot be confused.
    for (int i = 0; i < 60; ++i) b.board[i % 10][i / 10] = 0x100 + i;
    relabel(b);
    auto label = [&](int i) { return b.board[i % 10][i / 10]; };
    EXPECT_EQ(label(0), cellword{'A'});
    EXPECT_EQ(label(25), cellword{'Z'});
    EXPECT_EQ(label(26), cellword{'a'});   // the 27th piece
    EXPECT_EQ(label(51), cellword{'z'});   // the 52nd
    EXPECT_EQ(label(52), cellword{0x7B});  // the 53rd
    EXPECT_EQ(label(59), cellword{0x82});
}

TEST(Relabelling, KeepsTheFloorUnderEveryPiece)
{
    auto b = loadlayers("#####|#ZYX#|#####", "     | .:* |     ");
    relabel(*b);
    EXPECT_EQ(tilerows(*b), "#####|#ABC#|#####");
    // Checked on its own, since the tile rows would not show a floor lost under a piece.
    EXPECT_EQ(floorrows(*b), "     | .:* |     ");
}

TEST(Relabelling, LeavesACanonicalBoardAsItIs)
{
    // "5,2" makes Z a slider; C follows B only because @, Z and % take no letter.
    auto b = loadlayers("######|#AB@Z#|#C%A #|######", "      | .   |    * |      ", "5,2");
    Grid before = b->board;
    relabel(*b);
    EXPECT_EQ(b->board, before);
}

// Every code with the slider flag and the special tiles are kept, each
// other code of the 8192 relabelled: a piece of any other code is renamed.
TEST(Relabelling, KeepsTheSpecialTilesAndTheSlidersAlone)
{
    const std::string special = " \"#$%&+-/=@";
    for (cellword t = 0; t <= tilemask; ++t) {
        const bool kept =
            (t & sliderflag) != 0 || (t < 0x80 && special.find(static_cast<char>(t)) != std::string::npos);
        EXPECT_EQ(keptcode(t), kept) << "code " << t;
    }
}

}  // namespace
}  // namespace tess::testing
