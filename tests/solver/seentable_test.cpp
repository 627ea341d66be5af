// The solver's table of seen positions: the bytes it holds for each seen
// position on every bundled level and in a roomy 30 x 30 room, boards that
// come back exactly through every widening of the layout, and many threads
// filling the table as one thread adding position by position would.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <thread>

#include "solver/seentable.hpp"
#include "tests/solver/solverharness.hpp"
#include "tests/support/sanitized.hpp"

namespace tess::testing {
namespace {

constexpr double mostbytesperposition = 32;

std::unique_ptr<Board> startfromtext(const std::string& text)
{
    auto b = loadtext(text);
    relabelpieces(*b);
    return b;
}

// ---- bytes per seen position ----

class BundledMemory : public ::testing::TestWithParam<std::string> {};

TEST_P(BundledMemory, TheSearchToTheSolutionHoldsAtMost32BytesPerSeenPosition)
{
    auto s = std::make_unique<Solver>();
    setupsolver(*s, *startfromtext(bundledlevel(GetParam())));
    SearchResult r = solve(*s, {});
    ASSERT_EQ(r.outcome, SearchOutcome::solved);
    double perposition = static_cast<double>(r.seenbytes) / static_cast<double>(r.positions);
    EXPECT_LE(perposition, mostbytesperposition) << r.seenbytes << " bytes for " << r.positions << " positions";
}

INSTANTIATE_TEST_SUITE_P(Levels, BundledMemory, ::testing::ValuesIn(bundledlevels()),
                         [](const auto& info) { return "level" + info.param; });

// A 30 x 30 room, walls around it, with five one-cell pieces and no goal:
// every board differs from the start in a few cells only.
std::string roomtext()
{
    std::vector<std::string> rows(30, "#" + std::string(28, ' ') + "#");
    rows.front() = rows.back() = std::string(30, '#');
    rows[3][3] = '@';
    rows[7][10] = 'A';
    rows[12][20] = 'B';
    rows[20][7] = 'C';
    rows[24][24] = 'D';
    std::string text;
    for (const std::string& row : rows) text += row + "\r\n";
    return text + "!\r\n";
}

using testing::sanitized;
constexpr std::int64_t roompositions = sanitized ? 10'000 : 100'000;

TEST(RoomMemory, ARoomyRoomHoldsAtMost32BytesPerSeenPosition)
{
    auto s = std::make_unique<Solver>();
    setupsolver(*s, *startfromtext(roomtext()));
    SearchOptions o;
    o.maxpositions = roompositions;
    SearchResult r = solve(*s, o);
    ASSERT_EQ(r.limit, LimitKind::positions);
    ASSERT_EQ(r.positions, o.maxpositions);
    double perposition = static_cast<double>(r.seenbytes) / static_cast<double>(r.positions);
    EXPECT_LE(perposition, mostbytesperposition) << r.seenbytes << " bytes for " << r.positions << " positions";
}

// ---- packing through the widenings ----

// Packs b as the search does: new cellwords learnt, the table packed again
// as often as the codec asks.
void packlearning(BoardCodec& c, SeenTable& t, const Board& b, std::vector<std::uint8_t>& packed)
{
    for (;;) {
        packed.assign(c.packedbytes, 0xAA);
        PackResult r = packboard(c, b, packed.data(), true);
        ASSERT_NE(r, PackResult::unknown);
        if (r == PackResult::packed) return;
        widenseen(t, c);
    }
}

bool samecells(const Board& a, const Board& b)
{
    for (int x = 0; x < maxside; ++x)
        for (int y = 0; y < maxside; ++y)
            if (a.board[x][y] != b.board[x][y]) return false;
    return true;
}

// What a table of boards shows of itself: each board unpacked exactly from
// its entry, packed without learning and found at its own index, with its
// own parent.
void expectholds(const BoardCodec& c, const SeenTable& t, const std::vector<std::unique_ptr<Board>>& boards)
{
    ASSERT_EQ(t.count, static_cast<std::int64_t>(boards.size()));
    Board out = *boards.front();
    std::vector<std::uint8_t> packed;
    BoardCodec reading = c;  // packing without learning changes nothing; the copy shows it
    for (std::size_t i = 0; i < boards.size(); ++i) {
        SCOPED_TRACE("board " + std::to_string(i));
        unpackboard(c, seenboard(t, static_cast<std::int64_t>(i)), out);
        ASSERT_TRUE(samecells(out, *boards[i]));
        packed.assign(c.packedbytes, 0);
        ASSERT_EQ(packboard(reading, *boards[i], packed.data(), false), PackResult::packed);
        ASSERT_EQ(findseen(t, packed.data()), static_cast<std::int64_t>(i));
        EXPECT_EQ(seenparent(t, static_cast<std::int64_t>(i)), i == 0 ? nopos : static_cast<std::uint32_t>(i - 1));
    }
    EXPECT_EQ(reading.packedbytes, c.packedbytes);
    EXPECT_EQ(reading.values, c.values);
    EXPECT_EQ(reading.palettes, c.palettes);
    EXPECT_EQ(reading.mostchanges, c.mostchanges);
}

// The layouts a table went through.
struct Seen {
    bool cellsonly = false;  // every cell its own bits, no list
    bool listonly = false;   // the list alone
    bool both = false;       // cells with bits and spare entries of the list
};

void note(Seen& s, const BoardCodec& c)
{
    bool anybits = std::any_of(c.cellbits.begin(), c.cellbits.end(), [](std::uint8_t b) { return b > 0; });
    s.cellsonly = s.cellsonly || (anybits && c.changes == 0);
    s.listonly = s.listonly || (!anybits && c.changes > 0);
    s.both = s.both || (anybits && c.changes > 0);
}

struct WideningCase {
    const char* what;
    const char* rows;
    int lateat;     // from this board on, cells take codes no board had before
    int crowdedat;  // this board has a piece in every kept cell
    int stormat;    // from this board on, each board has a new code in the cell nearest to widening
    int boards;
    bool listonly;  // the list alone holds the boards for a while
};

void PrintTo(const WideningCase& c, std::ostream* os) { *os << c.what; }

const WideningCase wideningcases[] = {
    {"a roomy room of one-cell pieces",
     "############|#@         #|#   A      #|#          #|#       B  #|#         .#|############", 300, 400, 401, 900,
     true},
    {"a crowded box", "#######|#@@AB #|#CCAB.#|#DEFF.#|#######", 200, 300, 301, 800, false},
};

// The cell whose palette comes nearest to filling its bits, so that few
// more values widen it.
Place fullcell(const BoardCodec& c)
{
    std::size_t best = 0;
    std::size_t room = SIZE_MAX;
    for (std::size_t k = 0; k < c.cells.size(); ++k) {
        std::size_t left =
            (std::size_t{1} << c.cellbits[k]) - std::min(c.palettes[k].size(), std::size_t{1} << c.cellbits[k]);
        if (c.cellbits[k] > 0 && left < room) {
            best = k;
            room = left;
        }
    }
    return c.cells[best];
}

class Widening : public ::testing::TestWithParam<WideningCase> {};

// Boards drawn at random from the start: its pieces' codes scattered over
// the kept cells, a few at a time; later new codes, once a board with a
// piece in every cell, and at last a new code in a full cell on every board,
// so that the table is packed again and again.
TEST_P(Widening, EveryBoardComesBackExactlyAndIsFoundAfterEachWidening)
{
    const WideningCase& w = GetParam();
    auto start = loadrows(w.rows);
    BoardCodec c;
    setupcodec(c, *start);
    SeenTable t;
    clearseen(t, c.packedbytes);
    std::vector<std::unique_ptr<Board>> boards;
    std::vector<std::uint8_t> packed;
    std::mt19937 random(7);
    const std::vector<Place> cells = c.cells;
    Seen seen;
    note(seen, c);
    for (int i = 0; i < w.boards; ++i) {
        auto b = std::make_unique<Board>(*start);
        if (i > 0 && i < w.stormat) {
            int moves = i == w.crowdedat ? static_cast<int>(cells.size()) : 1 + static_cast<int>(random() % 3);
            for (int m = 0; m < moves; ++m) {
                Place p = i == w.crowdedat ? cells[static_cast<std::size_t>(m)] : cells[random() % cells.size()];
                cellword code = i >= w.lateat ? 'a' + random() % 20 : 'A' + random() % 4;
                b->board[p.x][p.y] = floorclass(b->board[p.x][p.y]) | code;
            }
        } else if (i >= w.stormat) {
            Place p = fullcell(c);
            b->board[p.x][p.y] = floorclass(b->board[p.x][p.y]) | static_cast<cellword>(0x100 + i);
        }
        packlearning(c, t, *b, packed);
        if (findseen(t, packed.data()) >= 0) continue;  // drawn twice
        const std::size_t layoutbytes = c.packedbytes;
        ASSERT_TRUE(addseen(t, packed.data(), i == 0 ? nopos : static_cast<std::uint32_t>(boards.size() - 1)).added);
        boards.push_back(std::move(b));
        note(seen, c);
        if (layoutbytes != c.packedbytes || i == w.crowdedat || i % 97 == 0) {
            SCOPED_TRACE("after board " + std::to_string(i));
            expectholds(c, t, boards);
            if (HasFatalFailure()) return;
        }
    }
    expectholds(c, t, boards);
    EXPECT_TRUE(seen.cellsonly);
    EXPECT_EQ(seen.listonly, w.listonly);
    EXPECT_TRUE(seen.both) << "the list never had spare entries";
}

INSTANTIATE_TEST_SUITE_P(Boards, Widening, ::testing::ValuesIn(wideningcases),
                         [](const auto& info) { return casename(info.param.what); });

TEST(Packing, ABoardUnlikeEverySeenBoardIsUnknownWithoutLearning)
{
    auto start = loadrows("#######|#@  A #|#  B .#|#######");
    BoardCodec c;
    setupcodec(c, *start);
    SeenTable t;
    clearseen(t, c.packedbytes);
    std::vector<std::uint8_t> packed;
    packlearning(c, t, *start, packed);
    addseen(t, packed.data(), nopos);
    Board moved = *start;
    moved.board[4][1] = emptytile;
    moved.board[5][1] = 'A';
    packlearning(c, t, moved, packed);
    addseen(t, packed.data(), 0);

    struct Unlike {
        const char* what;
        int x, y;
        cellword v;
    };
    const Unlike unlike[] = {
        {"a code met nowhere", 2, 1, 'Z'},
        {"a code met elsewhere only", 2, 1, 'B'},
        {"more cells away from their usual value than any board had", 5, 1, 'A'},
    };
    for (const Unlike& u : unlike) {
        SCOPED_TRACE(u.what);
        Board b = *start;
        b.board[u.x][u.y] = u.v;
        const BoardCodec before = c;
        packed.assign(c.packedbytes, 0);
        EXPECT_EQ(packboard(c, b, packed.data(), false), PackResult::unknown);
        EXPECT_EQ(c.values, before.values);
        EXPECT_EQ(c.palettes, before.palettes);
        EXPECT_EQ(c.mostchanges, before.mostchanges);
    }
}

// ---- memory as it grows, and several threads at once ----

// Distinct packed boards: three one-cell pieces over a 12 x 12 room, all
// of them learnt before any is packed, so that one layout holds them all.
std::vector<std::vector<std::uint8_t>> roomboards(BoardCodec& c, std::size_t count)
{
    std::string rows = std::string(14, '#');
    for (int y = 0; y < 12; ++y) rows += "|#" + std::string(12, ' ') + "#";
    rows += "|" + std::string(14, '#');
    auto start = loadrows(rows);
    setupcodec(c, *start);
    SeenTable scratch;
    clearseen(scratch, c.packedbytes);
    std::vector<std::unique_ptr<Board>> boards;
    std::vector<std::uint8_t> packed;
    for (std::size_t i = 0; boards.size() < count; ++i) {
        std::size_t a = i % 144, b = (i / 144) % 144, d = i / (144 * 144);
        if (a == b || a == d || b == d) continue;
        auto board = std::make_unique<Board>(*start);
        for (auto [cell, code] : {std::pair{a, 'A'}, std::pair{b, 'B'}, std::pair{d, 'C'}})
            board->board[1 + cell % 12][1 + cell / 12] = static_cast<cellword>(static_cast<unsigned char>(code));
        packlearning(c, scratch, *board, packed);
        boards.push_back(std::move(board));
    }
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& board : boards) {
        packed.assign(c.packedbytes, 0);
        EXPECT_EQ(packboard(c, *board, packed.data(), false), PackResult::packed);
        out.push_back(packed);
    }
    return out;
}

std::uint32_t parentof(std::size_t i) { return i == 0 ? nopos : static_cast<std::uint32_t>(i / 3); }

// Batches that cross the table's thresholds: the growing last block, a
// whole block of 4096, the growth of the hash slots, the parents' second
// and third byte.
const std::int64_t batches[] = {1, 1, 3, 250, 2, 4000, 100, 61'000, 6000, 1};

TEST(Memory, GrowsAsForetoldAndManyThreadsFillTheTableAsOneAddingInTurn)
{
    BoardCodec c;
    std::int64_t total = 0;
    for (std::int64_t n : batches) total += n;
    const std::vector<std::vector<std::uint8_t>> boards = roomboards(c, static_cast<std::size_t>(total));
    ASSERT_FALSE(HasFailure());

    SeenTable one;
    SeenTable many;
    clearseen(one, c.packedbytes);
    clearseen(many, c.packedbytes);
    std::int64_t done = 0;
    for (std::int64_t n : batches) {
        SCOPED_TRACE("batch to " + std::to_string(done + n));
        EXPECT_EQ(seenmemory(one), seenmemoryat(one, one.count));
        const std::size_t foretold = seenmemoryat(one, done + n);
        for (std::int64_t i = done; i < done + n; ++i) {
            SeenInsert s =
                addseen(one, boards[static_cast<std::size_t>(i)].data(), parentof(static_cast<std::size_t>(i)));
            ASSERT_TRUE(s.added);
            ASSERT_EQ(s.index, i);
        }
        EXPECT_EQ(seenmemory(one), foretold);

        growseen(many, done + n);
        EXPECT_EQ(many.count, done + n);
        EXPECT_EQ(seenmemory(many), foretold);
        std::vector<std::thread> threads;
        for (std::int64_t part = 0; part < 4; ++part)
            threads.emplace_back([&, part] {
                for (std::int64_t i = done + part; i < done + n; i += 4)
                    putseen(many, i, boards[static_cast<std::size_t>(i)].data(), parentof(static_cast<std::size_t>(i)));
            });
        for (std::thread& th : threads) th.join();
        done += n;
    }
    EXPECT_EQ(one.parentbytes, 3u);
    EXPECT_EQ(many.parentbytes, 3u);
    for (std::int64_t i = 0; i < done; ++i) {
        const std::uint8_t* b = boards[static_cast<std::size_t>(i)].data();
        ASSERT_EQ(findseen(one, b), i);
        ASSERT_EQ(findseen(many, b), i);
        ASSERT_EQ(seenparent(one, i), parentof(static_cast<std::size_t>(i)));
        ASSERT_EQ(seenparent(many, i), parentof(static_cast<std::size_t>(i)));
    }
    EXPECT_EQ(seenmemory(many), seenmemory(one));
}

// The count a search checks its memory bound by, at every position: the
// last count whose bytes, as foretold, fit the bound, found past the
// thresholds of the blocks, the slots (narrow and wide), the parents.
TEST(Memory, TheCountWithinABoundIsTheLastWhoseForetoldBytesFit)
{
    struct Case {
        const char* what;
        std::int64_t count;
        SeenWidths widths;
    };
    constexpr std::int64_t reach = 150'000;
    for (const Case& c :
         {Case{"an empty table", 0, {}}, Case{"one position", 1, {}}, Case{"past the second parent byte", 257, {}},
          Case{"past the third", 70'000, {}}, Case{"slots that widen at 1000", 900, {1, 1000}}}) {
        SCOPED_TRACE(c.what);
        SeenTable t;
        clearseen(t, 9, c.widths);
        growseen(t, c.count);
        auto lastwithin = [&](std::size_t bytes) {
            std::int64_t last = t.count - 1;
            for (std::int64_t n = t.count; n <= t.count + reach && seenmemoryat(t, n) <= bytes; ++n) last = n;
            return last;
        };
        for (std::int64_t ahead : {0, 1, 2, 4095, 4096, 20'000, 100'000}) {
            const std::size_t bytes = seenmemoryat(t, t.count + ahead);
            for (std::size_t bound : {bytes - 1, bytes, bytes + 1}) {
                SCOPED_TRACE(std::to_string(ahead) + " ahead, " + std::to_string(bound) + " bytes");
                EXPECT_EQ(seencountwithin(t, bound), lastwithin(bound));
            }
        }
        // Bounds of gigabytes, as a search is given: the count is the last
        // that fits, worked out in as many bytes as a size has (32 in
        // WebAssembly).
        for (std::size_t bound : {std::size_t{3} << 30, std::numeric_limits<std::size_t>::max() / 2}) {
            SCOPED_TRACE(std::to_string(bound) + " bytes");
            const std::int64_t within = seencountwithin(t, bound);
            EXPECT_LE(seenmemoryat(t, within), bound);
            if (within < seencapacity) {
                EXPECT_GT(seenmemoryat(t, within + 1), bound);
            }
        }
    }
}

// A table started at other widths: parents of five bytes, as a table of
// more than 2^32 positions has them, and hash slots that widen to eight
// bytes early, or are wide from the start. Adding in turn and writing at
// once hold the same boards and parents as ever, at the memory foretold.
TEST(SeenTableWidths, WiderParentsAndSlotsHoldTheSameTable)
{
    BoardCodec c;
    std::int64_t total = 0;
    for (std::int64_t n : batches) total += n;
    const std::vector<std::vector<std::uint8_t>> boards = roomboards(c, static_cast<std::size_t>(total));
    ASSERT_FALSE(HasFailure());
    struct Case {
        SeenWidths widths;
        std::size_t parentbytes;  // at the end
        std::int64_t wideat;      // the count from which the slots are wide
    };
    const Case cases[] = {
        {{5, seennarrowcapacity}, 5, total + 1},
        {{1, 300}, 3, 301},
        {{4, 0}, 4, 0},
        {{2, 4096}, 3, 4097},
    };
    for (const Case& w : cases) {
        SCOPED_TRACE(std::to_string(w.widths.parentbytes) + "-byte parents, slots wide past " +
                     std::to_string(w.widths.narrowslots));
        SeenTable one;
        SeenTable many;
        clearseen(one, c.packedbytes, w.widths);
        clearseen(many, c.packedbytes, w.widths);
        std::int64_t done = 0;
        for (std::int64_t n : batches) {
            const std::size_t foretold = seenmemoryat(one, done + n);
            for (std::int64_t i = done; i < done + n; ++i) {
                SeenInsert s =
                    addseen(one, boards[static_cast<std::size_t>(i)].data(), parentof(static_cast<std::size_t>(i)));
                ASSERT_TRUE(s.added);
                ASSERT_EQ(s.index, i);
                ASSERT_EQ(one.wide, i + 1 >= w.wideat);
            }
            EXPECT_EQ(seenmemory(one), foretold);
            growseen(many, done + n);
            EXPECT_EQ(seenmemory(many), foretold);
            std::vector<std::thread> threads;
            for (std::int64_t part = 0; part < 4; ++part)
                threads.emplace_back([&, part] {
                    for (std::int64_t i = done + part; i < done + n; i += 4)
                        putseen(many, i, boards[static_cast<std::size_t>(i)].data(),
                                parentof(static_cast<std::size_t>(i)));
                });
            for (std::thread& th : threads) th.join();
            done += n;
        }
        EXPECT_EQ(one.parentbytes, w.parentbytes);
        EXPECT_EQ(many.parentbytes, w.parentbytes);
        EXPECT_EQ(many.wide, done >= w.wideat);
        EXPECT_EQ(seenmemory(many), seenmemory(one));
        // The narrow slots are let go of once the wide ones hold the table.
        if (one.wide) {
            EXPECT_TRUE(one.slots.empty());
        }
        for (std::int64_t i = 0; i < done; ++i) {
            const std::uint8_t* b = boards[static_cast<std::size_t>(i)].data();
            ASSERT_EQ(findseen(one, b), i);
            ASSERT_EQ(findseen(many, b), i);
            ASSERT_EQ(seenparent(one, i), parentof(static_cast<std::size_t>(i)));
            ASSERT_EQ(seenparent(many, i), parentof(static_cast<std::size_t>(i)));
        }
        // A board never added is not found in the wide slots either.
        std::vector<std::uint8_t> other = boards.back();
        other.back() ^= 0x80;
        if (std::find(boards.begin(), boards.end(), other) == boards.end()) {
            EXPECT_EQ(findseen(one, other.data()), -1);
        }
    }
}

// Past 2^32 positions a parent takes five bytes, and the start's parent
// reads as it always did.
TEST(SeenTableWidths, FiveByteParentsNameEveryPosition)
{
    BoardCodec c;
    const auto boards = roomboards(c, 4);
    SeenTable t;
    clearseen(t, c.packedbytes, {5, seennarrowcapacity});
    const std::uint64_t parents[] = {nopos, (std::uint64_t{1} << 36) + 5, std::uint64_t{0xFFFFFFFF} + 1,
                                     static_cast<std::uint64_t>(seencapacity)};
    for (std::size_t i = 0; i < 4; ++i) addseen(t, boards[i].data(), parents[i]);
    EXPECT_EQ(t.stride, 5 + c.packedbytes);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(seenparent(t, static_cast<std::int64_t>(i)), parents[i]);
}

TEST(Memory, AnEmptyTableAndASmallOneHoldLittle)
{
    BoardCodec c;
    const auto boards = roomboards(c, 41);
    SeenTable t;
    clearseen(t, c.packedbytes);
    const std::size_t stride = 1 + c.packedbytes;  // a 1-byte parent while the table is small
    std::map<std::int64_t, std::size_t> entries = {{0, 0},   {1, 1},   {2, 2},   {3, 3},  {5, 5},
                                                   {10, 10}, {17, 18}, {40, 40}, {41, 44}};
    for (auto [count, room] : entries) {
        while (t.count < count) addseen(t, boards[static_cast<std::size_t>(t.count)].data(), nopos);
        SCOPED_TRACE(std::to_string(count) + " positions");
        EXPECT_EQ(seenmemory(t) - t.slots.size() * sizeof(std::uint32_t), room * stride);
        EXPECT_LE(static_cast<double>(t.count) * 4, static_cast<double>(t.slots.size()) * 3);
    }
}

}  // namespace
}  // namespace tess::testing
