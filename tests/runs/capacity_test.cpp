// The drop at the limits, on prepared answer files: a store that is full
// takes no new position but still follows known ones, and a position with
// 20 links takes no further one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runs/graphfile.hpp"
#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

// A 50 x 50 level: records of 5126 bytes, of which 973 fit the store.
std::string bigrows()
{
    std::string rows = std::string(50, '#');
    rows += "|#A" + std::string(47, ' ') + "#";
    for (int y = 2; y < 49; ++y) rows += "|#" + std::string(48, ' ') + "#";
    return rows + "|" + std::string(50, '#');
}

// Positions 0 to 972: the start, position 1 with "A" one cell to the right
// (known, not linked from the start, and 7 moves deep as it was first
// reached), and the rest with "A" further down: a tree in which position 0
// links to 2 to 20 and every other position to 19 more, position 2 also to 1.
std::vector<Node> fullgraph()
{
    std::vector<Node> nodes{{.x = 1, .y = 1}, {.moves = 7, .parent = 2, .x = 2, .y = 1}};
    for (int n = 2; n < 973; ++n) {
        const int parent = n <= 20 ? 0 : 2 + (n - 21) / 19;
        nodes.push_back({.moves = nodes[static_cast<std::size_t>(parent)].moves + 1,
                         .parent = parent,
                         .x = 1 + n % 48,
                         .y = 10 + n / 48});
        nodes[static_cast<std::size_t>(parent)].links.push_back(n);
    }
    nodes[2].links.push_back(1);
    return nodes;
}

// The panel's lines of position 0's links in the full graph.
std::vector<PanelLink> linesof0(const std::string& level, const std::vector<Node>& nodes)
{
    std::vector<PanelLink> lines;
    for (std::size_t k = 0; k < nodes[0].links.size(); ++k)
        lines.push_back({static_cast<char>('A' + k), linksquares(level, nodes, 0, nodes[0].links[k]), ""});
    return lines;
}

// The big board with "A" at (x, 1).
std::string bigwith(int x)
{
    std::string rows = bigrows();
    std::size_t second = rows.find('|') + 1;
    rows[second + 1] = ' ';
    rows[second + static_cast<std::size_t>(x)] = 'A';
    return rows;
}

TEST(Capacity, FullStoreSnapsANewMoveBackAndFollowsAKnownOne)
{
    TempDir dir;
    const std::string level = leveltext(bigrows());
    const std::vector<Node> nodes = fullgraph();
    ASSERT_TRUE(writegraph(dir, "big", level, nodes));
    const std::string prepared = dir.read("big.AWR");
    ASSERT_EQ(prepared.size(), 8192u + 973u * 5126u);
    const std::vector<PanelLink> lines = linesof0(level, nodes);

    // The first screen says that the store is full.
    auto first = runtessex(dir, "big\n");
    Expected e;
    e.text(greeting);
    redraw(e, bigrows(), startlooks, Panel(0, 0, "None", lines).storefull());
    label(e, 0, 0);
    EXPECT_EQ(first.out, e.bytes);

    // A push down reaches a board not yet seen: redrawn as it was, no bell.
    Expected down;
    down.lastattr = 15;
    cursorat(down, 1, 1);
    down.attr(0x37).at(4, 3).text(" ").attr(0x36).at(4, 4).text("A");
    label(down, 1, 2);
    redraw(down, bigrows(), startlooks, Panel(0, 0, "None", lines).storefull());
    label(down, 1, 2);
    EXPECT_EQ(outputafter(dir, "big\n" + Down + Right, Enter + Down + Enter), down.bytes);
    EXPECT_EQ(dir.read("big.AWR"), prepared);

    // A push right reaches position 1: linked after the start's 19, and
    // its path shortened.
    Expected right;
    right.lastattr = 15;
    cursorat(right, 1, 1);
    right.attr(0x37).at(4, 3).text(" ").attr(0x36).at(5, 3).text("A");
    label(right, 2, 1);
    redraw(right, bigwith(2), startlooks, Panel(1, 1, "(B2)-(C2)").storefull());
    label(right, 2, 1);
    EXPECT_EQ(outputafter(dir, "big\n" + Down + Right, Enter + Right + Enter), right.bytes);
    AnswerImage a(dir.read("big.AWR"), 50, 50);
    EXPECT_EQ(a.records(), 973);
    std::vector<LinkRecord> links = AnswerImage(prepared, 50, 50).links(0);
    links.push_back({1, 1, 1, 2, 1});
    EXPECT_EQ(a.links(0), links);
    EXPECT_EQ(a.moves(1), 1);
    EXPECT_EQ(a.parent(1), 0);
}

// Position 0 with 20 links, to positions with "A" in rows 3 and 4 and in
// row 2 from column 3; position 21, "A" one cell right, known but not
// linked from the start, says 5 moves: it was first reached from 1.
const std::string roomrows = "##########|#A       #|#        #|#        #|#        #|##########";

std::vector<Node> twentylinks()
{
    std::vector<Node> nodes{{.x = 1, .y = 1}};
    for (int n = 1; n <= 20; ++n) {
        int x = n <= 16 ? 1 + (n - 1) % 8 : 2 + (n - 17);
        int y = n <= 16 ? 3 + (n - 1) / 8 : 2;
        nodes.push_back({.moves = 1, .x = x, .y = y});
        nodes[0].links.push_back(n);
    }
    nodes.push_back({.moves = 5, .parent = 1, .x = 2, .y = 1});
    nodes[1].links.push_back(21);
    return nodes;
}

struct LinkLimitCase {
    const char* what;
    std::string push;
    int cursorx, cursory;
};

const LinkLimitCase limitcases[] = {
    {"a known position not linked yet", Right, 2, 1},
    {"a board not yet seen", Down, 1, 2},
};

TEST(Capacity, TwentyLinksGiveUpAMoveThatWouldNeedAnother)
{
    const std::vector<Node> nodes = twentylinks();
    std::vector<PanelLink> lines;
    for (int k = 0; k < 20; ++k)
        lines.push_back({static_cast<char>('A' + k), linksquares(leveltext(roomrows), nodes, 0, k + 1), ""});
    for (const LinkLimitCase& c : limitcases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_TRUE(writegraph(dir, "room", leveltext(roomrows), nodes));
        const std::string prepared = dir.read("room.AWR");
        Expected e;
        e.lastattr = 15;
        cursorat(e, 1, 1);
        // The push itself is drawn; the drop then redraws position 0.
        int x = c.cursorx, y = c.cursory;
        e.attr(0x37).at(4, 3).text(" ").attr(0x36).at(x + 3, y + 2).text("A");
        label(e, x, y);
        redraw(e, roomrows, startlooks, Panel(0, 0, "None", lines));
        label(e, x, y);
        EXPECT_EQ(outputafter(dir, "room\n" + Down + Right, Enter + c.push + Enter), e.bytes);
        // No link, no new position, and no shorter path for position 21.
        EXPECT_EQ(dir.read("room.AWR"), prepared);
    }
}

}  // namespace
}  // namespace tess::testing
