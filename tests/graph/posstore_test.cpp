// The position store: the record layout to the byte, capacity and
// storefull, links, new positions and the findboard index.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graph/posstore.hpp"
#include "tests/graph/testgraph.hpp"

namespace tess::testing {
namespace {

// Checks the position store against literal byte offsets, so a change of the record layout fails
// here even where writer and reader still agree. The area starts with a slot map of 8,192 bytes,
// one bit per slot, and the records follow it, each a 126-byte header and two bytes per cell.
// Fixture sets the geometry from the board, which has to come before any record is addressed
// because the record size depends on it. The tests then write through storeboard, newposition and
// addlink, and compare raw bytes, the accessors or findboard's answer.
struct Fixture {
    std::unique_ptr<PosStore> store = std::make_unique<PosStore>();
    std::unique_ptr<Board> board;
    PosStore& s() { return *store; }
    Board& b() { return *board; }

    explicit Fixture(std::unique_ptr<Board> level) : board(std::move(level))
    {
        setgeometry(*store, board->boardwidth, board->boardheight);
    }
};

TEST(StoreLayout, ThreeByTwoRecordSitsWhereTheLayoutSays)
{
    Fixture f(loadrows("#A#|# @"));
    // 126 header bytes plus 2 x 3 x 2 bytes of cells.
    EXPECT_EQ(f.s().recbytes, 138);

    f.b().board[2][1] = 0xABCD;
    f.b().board[0][1] = 0x2020;
    storeboard(f.s(), f.b(), 1);
    setrecword(f.s(), 1, movesoffset, 0x1234);
    setrecword(f.s(), 1, parentoffset, 0x10007);  // only the low 16 bits land

    const auto& a = f.s().area;
    // Record 1 starts at 8192 + 138 = 8330. Words lie low byte first, so 0x1234 reads 0x34, 0x12,
    // and the parent 0x10007 keeps only 0x0007.
    EXPECT_EQ(a[8330], 0x34);
    EXPECT_EQ(a[8331], 0x12);
    EXPECT_EQ(a[8332], 0x07);
    EXPECT_EQ(a[8333], 0x00);
    // Cell (x 2, y 1) at 126 + 2 x 5; cell (0, 1) at 126 + 2 x 3; (1, 0) "A".
    EXPECT_EQ(a[8330 + 136], 0xCD);
    EXPECT_EQ(a[8330 + 137], 0xAB);
    EXPECT_EQ(a[8330 + 132], 0x20);
    EXPECT_EQ(a[8330 + 133], 0x20);
    EXPECT_EQ(a[8330 + 128], 0x41);
    EXPECT_EQ(recword(f.s(), 1, 136), 0xABCD);
    // Slot n is bit 0x80 >> (n % 8) of byte n / 8. Slot 0 was not stored, so only 0x40 is set.
    EXPECT_EQ(a[0], 0x40);  // slot 1
}

TEST(StoreLayout, SlotOfPosnumNineIsMask40OfByteOne)
{
    Fixture f(loadrows("#A#|# @"));
    storeboard(f.s(), f.b(), 9);
    // 9 / 8 is byte 1 and 9 % 8 is 1, hence 0x80 >> 1 = 0x40. The neighbours 8 and 10 share that
    // byte and have to stay clear.
    EXPECT_EQ(f.s().area[1], 0x40);
    EXPECT_EQ(f.s().area[0], 0x00);
    EXPECT_TRUE(slotused(f.s(), 9));
    EXPECT_FALSE(slotused(f.s(), 8));
    EXPECT_FALSE(slotused(f.s(), 10));
    EXPECT_EQ(freeslot(f.s()), 0);
}

TEST(StoreLayout, LoadboardGivesSixteenBitsAndTouchesOnlyTheMeasuredArea)
{
    Fixture f(loadrows("#A#|# @"));
    f.b().board[1][1] = 0x12345;  // bits 16-31 are not stored
    storeboard(f.s(), f.b(), 0);
    auto other = std::make_unique<Board>();
    // Cells (3, 0) and (0, 2) lie just outside the 3 x 2 geometry, so loadboard has to leave these
    // two markers alone.
    other->board[3][0] = 77;
    other->board[0][2] = 78;
    loadboard(f.s(), *other, 0);
    EXPECT_EQ(other->board[0][0], 0x23u);
    EXPECT_EQ(other->board[1][0], 0x41u);
    EXPECT_EQ(other->board[1][1], 0x2345u);
    EXPECT_EQ(other->board[2][1], 0x40u);
    EXPECT_EQ(other->board[3][0], 77u);
    EXPECT_EQ(other->board[0][2], 78u);
}

TEST(StoreCapacity, PositionsThatFitTheArea)
{
    struct Case {
        int w, h, recbytes, positions;
    };
    for (Case c :
         {Case{1, 1, 128, 38'998}, Case{10, 10, 326, 15'312}, Case{22, 22, 1'094, 4'562}, Case{50, 50, 5'126, 973}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(recordsize(c.w, c.h), c.recbytes);
        EXPECT_EQ(maxpositions(c.recbytes), c.positions);
        auto s = std::make_unique<PosStore>();
        setgeometry(*s, c.w, c.h);
        EXPECT_TRUE(recordfits(*s, c.positions - 1));
        EXPECT_FALSE(recordfits(*s, c.positions));
    }
}

TEST(StoreCapacity, TenByTenStoreIsFullWhenPosition15311Exists)
{
    Fixture f(testing::tenbyten());
    for (int n = 0; n < 15'311; ++n) {
        f.b().board[1][1] = static_cast<cellword>(n);
        storeboard(f.s(), f.b(), n);
    }
    checkfull(f.s());
    EXPECT_EQ(f.s().storefull, 0);

    f.b().board[1][1] = 15'311;
    EXPECT_EQ(newposition(f.s(), f.b(), 0, {{1, 1}, {1, 1}}, false), 15'311);
    checkfull(f.s());
    EXPECT_EQ(f.s().storefull, 1);
    EXPECT_EQ(freeslot(f.s()), 15'312);

    // Past the capacity a new position is "the game is up", and nothing is
    // written beyond the area.
    std::vector<std::uint8_t> before(f.s().area.begin(), f.s().area.end());
    f.b().board[1][1] = 15'312;
    EXPECT_EQ(newposition(f.s(), f.b(), 0, {{1, 1}, {1, 1}}, false), -1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), f.s().area.begin()));
}

TEST(StoreCapacity, EverySlotTakenLeavesNoFreeSlot)
{
    auto s = std::make_unique<PosStore>();
    setgeometry(*s, 1, 1);
    std::fill_n(s->area.begin(), slotmapbytes, std::uint8_t{0xFF});
    EXPECT_EQ(freeslot(*s), -1);
    checkfull(*s);
    EXPECT_EQ(s->storefull, 1);
    // Clears the lowest bit of the map's last byte, which is slot 8191 x 8 + 7 = 65,535. freeslot
    // has to search to the very end of the map.
    s->area[8191] = 0xFE;
    EXPECT_EQ(freeslot(*s), 65'535);
}

TEST(StoreAccess, RecordsOutsideTheAreaReadZeroAndTakeNoWrites)
{
    Fixture f(testing::tenbyten());
    // A filler other than zero shows up stray reads. It also has the bits of slots 15,312 (0x80)
    // and 65,535 (0x01) clear, so a slot wrongly marked as used would change the area.
    std::fill(f.s().area.begin(), f.s().area.end(), std::uint8_t{0x5A});
    std::vector<std::uint8_t> before(f.s().area.begin(), f.s().area.end());
    // The first slot past the area, the last slot of the map, a number beyond the map and a
    // negative one.
    for (int n : {15'312, 65'535, 70'000, -1}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(recword(f.s(), n, movesoffset), 0);
        EXPECT_EQ(recbyte(f.s(), n, wonoffset), 0);
        setrecword(f.s(), n, movesoffset, 1);
        setrecbyte(f.s(), n, wonoffset, 1);
        addlink(f.s(), n, 0, 1, {{1, 1}, {1, 1}});
        storeboard(f.s(), f.b(), n);
        EXPECT_EQ(linkcount(f.s(), n), 0);
    }
    // Offsets past the record's end, and link 20 (where the cells begin).
    EXPECT_EQ(recword(f.s(), 15'311, 325), 0);
    // The record ends at byte 325, so a word there would reach into the next record and is refused
    // whole. The single byte at 325 can still be read, as the last check shows.
    setrecword(f.s(), 15'311, 325, 1);
    setrecbyte(f.s(), 3, 326, 1);
    setrecbyte(f.s(), 3, -1, 1);
    setrecbyte(f.s(), 3, cellsoffset, 1);  // cells are storeboard's alone
    // A word at 125 would spill its high byte into the first cell at 126, so starting inside the
    // header is not enough.
    setrecword(f.s(), 3, cellsoffset - 1, 1);
    // Links are six bytes each from offset 6, so link 20 would start at 6 + 6 x 20 = 126, on the
    // cells.
    addlink(f.s(), 3, 20, 1, {{1, 1}, {1, 1}});
    EXPECT_TRUE(std::equal(before.begin(), before.end(), f.s().area.begin()));
    EXPECT_EQ(recbyte(f.s(), 15'311, 325), 0x5A);
}

TEST(StoreLinks, StoreboardClearsTheHeaderOfOldData)
{
    Fixture f(loadrows("#A#|# @"));
    // Stale bytes in a slot look like 20 links until storeboard zeroes the header, so a reused
    // slot has to go through it before links are added.
    std::fill_n(f.s().area.begin() + 8192 + 2 * 138, 138, std::uint8_t{0xFF});
    EXPECT_EQ(linkcount(f.s(), 2), 20);
    storeboard(f.s(), f.b(), 2);
    for (int o = 0; o < cellsoffset; ++o) EXPECT_EQ(recbyte(f.s(), 2, o), 0) << "offset " << o;
    EXPECT_EQ(linkcount(f.s(), 2), 0);
    EXPECT_EQ(recword(f.s(), 2, cellsoffset + 4), 0x23);  // cell (2, 0)
}

TEST(StoreLinks, CountFindAndAdd)
{
    Fixture f(loadrows("#A#|# @"));
    storeboard(f.s(), f.b(), 0);
    EXPECT_EQ(linkcount(f.s(), 0), 0);
    EXPECT_EQ(findlink(f.s(), 0, 5), -1);
    for (int k = 0; k < 20; ++k) addlink(f.s(), 0, k, 100 + k, {{k, 1}, {2, 3}});
    EXPECT_EQ(linkcount(f.s(), 0), 20);
    EXPECT_EQ(findlink(f.s(), 0, 107), 7);
    EXPECT_EQ(recbyte(f.s(), 0, fromxoffset(7)), 7);
    EXPECT_EQ(recbyte(f.s(), 0, fromyoffset(7)), 1);
    EXPECT_EQ(recbyte(f.s(), 0, toxoffset(7)), 2);
    EXPECT_EQ(recbyte(f.s(), 0, toyoffset(7)), 3);
    // The list ends at the first empty entry; findlink looks at all 20.
    addlink(f.s(), 0, 4, 0, {{0, 0}, {0, 0}});
    EXPECT_EQ(linkcount(f.s(), 0), 4);
    EXPECT_EQ(findlink(f.s(), 0, 119), 19);
    // Target 107 now stands in entries 7 and 9, and findlink gives the lower one.
    addlink(f.s(), 0, 9, 107, {{0, 0}, {0, 0}});
    EXPECT_EQ(findlink(f.s(), 0, 107), 7);
}

TEST(StoreLinks, NewPositionTakesTheLowestFreeSlotAndIsLinked)
{
    Fixture f(loadrows("#A #|#  @"));
    storeboard(f.s(), f.b(), 0);
    f.b().board[2][0] = 0x41;
    f.b().board[1][0] = 0x20;
    storeboard(f.s(), f.b(), 2);
    setrecword(f.s(), 2, movesoffset, 6);
    f.b().board[2][1] = 0x41;
    int n = newposition(f.s(), f.b(), 2, {{2, 0}, {2, 1}}, true);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(recword(f.s(), 1, movesoffset), 7);
    EXPECT_EQ(recword(f.s(), 1, parentoffset), 2);
    EXPECT_EQ(recbyte(f.s(), 1, wonoffset), 1);
    EXPECT_EQ(linkcount(f.s(), 1), 0);
    EXPECT_EQ(linkcount(f.s(), 2), 1);
    // Link 0 of slot 2, six bytes: target 1, from (2, 0), to (2, 1).
    std::size_t link = 8192 + 2 * 142 + 6;
    std::vector<std::uint8_t> bytes(f.s().area.begin() + link, f.s().area.begin() + link + 6);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 0, 2, 0, 2, 1}));
    EXPECT_EQ(findboard(f.s(), f.b()), 1);
}

TEST(StoreFind, StartBoardIsFoundAndFoundAgain)
{
    Fixture f(testing::tenbyten());
    storeboard(f.s(), f.b(), 0);
    EXPECT_EQ(findboard(f.s(), f.b()), 0);
    EXPECT_EQ(findboard(f.s(), f.b()), 0);
    f.b().board[5][5] = 0x42;
    EXPECT_EQ(findboard(f.s(), f.b()), -1);
}

TEST(StoreFind, CellWithHighBitsNeverMatches)
{
    Fixture f(testing::tenbyten());
    storeboard(f.s(), f.b(), 0);
    f.b().board[1][1] |= 0x10000;
    // The stored cell is 0x0041 and the board's is 0x10041. The comparison has to use the full
    // cell, or the cut value would match.
    EXPECT_EQ(findboard(f.s(), f.b()), -1);
    storeboard(f.s(), f.b(), 1);  // stores 0x0041
    EXPECT_EQ(findboard(f.s(), f.b()), -1);
    f.b().board[1][1] &= 0xFFFF;
    // Slots 0 and 1 now hold the same cells, and the lower one answers.
    EXPECT_EQ(findboard(f.s(), f.b()), 0);
}

TEST(StoreFind, LowestOfEqualRecordsWins)
{
    Fixture f(testing::tenbyten());
    storeboard(f.s(), f.b(), 0);
    f.b().board[4][4] = 0x42;
    // Stored out of order on purpose: the answer has to depend on the slot number and not on which
    // record entered the index first.
    storeboard(f.s(), f.b(), 5);
    storeboard(f.s(), f.b(), 3);
    storeboard(f.s(), f.b(), 7);
    EXPECT_EQ(findboard(f.s(), f.b()), 3);
    // Slot 3 stored over with other cells: the next of the equals answers.
    auto other = testing::tenbyten();
    other->board[8][8] = 0x43;
    // Storing over a used slot has to take its old board out of the index as well as enter the new
    // one.
    storeboard(f.s(), *other, 3);
    EXPECT_EQ(findboard(f.s(), f.b()), 5);
    EXPECT_EQ(findboard(f.s(), *other), 3);
}

TEST(StoreFind, EveryPositionOfAFullOneCellStoreIsFound)
{
    auto s = std::make_unique<PosStore>();
    auto b = std::make_unique<Board>();
    setgeometry(*s, 1, 1);
    int full = maxpositions(s->recbytes);
    for (int n = 0; n < full; ++n) {
        // The highest value is 38,997 + 100 = 39,097, which fits in 16 bits, so no two boards
        // become equal when stored. 99 stays unused for the failing search at the end.
        b->board[0][0] = static_cast<cellword>(n + 100);
        storeboard(*s, *b, n);
    }
    checkfull(*s);
    EXPECT_EQ(s->storefull, 1);
    for (int n = 0; n < full; ++n) {
        b->board[0][0] = static_cast<cellword>(n + 100);
        ASSERT_EQ(findboard(*s, *b), n);
    }
    b->board[0][0] = 99;
    EXPECT_EQ(findboard(*s, *b), -1);
}

TEST(StoreFind, IndexRebuiltFromAnAreaFilledFromOutside)
{
    Fixture f(testing::tenbyten());
    storeboard(f.s(), f.b(), 0);
    auto moved = testing::tenbyten();
    moved->board[3][2] = 0x20;  // "B" one cell to the right
    moved->board[4][2] = 0x42;
    storeboard(f.s(), *moved, 1);
    storeboard(f.s(), *moved, 2);
    // As a file would bring it: the same bytes into a store with no index.
    auto loaded = std::make_unique<PosStore>();
    setgeometry(*loaded, 10, 10);
    // Assigning the area goes past storeboard, so the index knows nothing of these records until
    // rebuildindex reads them.
    loaded->area = f.s().area;
    EXPECT_EQ(findboard(*loaded, *moved), -1);
    rebuildindex(*loaded);
    // Slots 1 and 2 hold equal boards, so the rebuilt index has to keep the rule that the lowest
    // slot wins.
    EXPECT_EQ(findboard(*loaded, *moved), 1);
    EXPECT_EQ(findboard(*loaded, f.b()), 0);
}

}  // namespace
}  // namespace tess::testing
