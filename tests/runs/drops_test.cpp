// The drop in whole runs: a move taken back, a drop where the move began,
// a move back to the start, the same move again, a shorter path, and the
// pushes that drop at once (a win, a piece leaving on exit floor). Each case
// checks the bytes its keys write after a run that ends in cursor mode, and
// the answer file the run leaves.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

// A six by three level: one piece in a corridor with room for three steps.
const std::string corridor = "######|#A   #|######";

struct DropCase {
    const char* what;
    std::string rows;
    std::string before;  // keys after the level name, ending in cursor mode
    std::string keys;
    std::function<void(Expected&)> screen;  // what the keys write
    std::function<void(const AnswerImage&)> answers;
};

// Onto the piece at B2, through the cursor steps.
const std::string ontopiece = Down + Right;
// One move of the piece at B2 one cell right: position 1.
const std::string firstmove = ontopiece + Enter + Right + Enter;

// The two cells of a one-cell push of "A" in row 2 from column x to x + dx,
// in scan order.
void pushcells(Expected& e, int x, int dx)
{
    int left = std::min(x, x + dx);
    bool leftempty = dx > 0;
    e.attr(leftempty ? 0x37 : 0x36).at(left + 3, 3).text(leftempty ? " " : "A");
    e.attr(leftempty ? 0x36 : 0x37).at(left + 4, 3).text(leftempty ? "A" : " ");
}

const DropCase dropcases[] = {
    {"Backspace takes the move back", corridor, ontopiece, Enter + Right + Backspace,
     [](Expected& e) {
         cursorat(e, 1, 1);
         pushcells(e, 1, 1);
         label(e, 2, 1);
         // Position 0 again; the cursor stays where the push left it.
         redraw(e, corridor, startlooks, Panel());
         label(e, 2, 1);
     },
     [](const AnswerImage& a) { EXPECT_EQ(a.records(), 1); }},
    {"Escape takes the move back, a second Escape saves and ends", corridor, ontopiece,
     Enter + Right + Escape + Escape + Left + Enter + Right + Enter,
     [](Expected& e) {
         cursorat(e, 1, 1);
         pushcells(e, 1, 1);
         label(e, 2, 1);
         redraw(e, corridor, startlooks, Panel());
         label(e, 2, 1);
     },
     [](const AnswerImage& a) { EXPECT_EQ(a.records(), 1); }},
    {"the end of input takes a pending move back and saves", corridor, firstmove, Enter + Right,
     [](Expected& e) {
         cursorat(e, 2, 1);
         pushcells(e, 2, 1);
         label(e, 3, 1);
         redraw(e, "######|# A  #|######", startlooks, Panel(1, 1, "(B2)-(C2)"));
         label(e, 3, 1);
     },
     [](const AnswerImage& a) { EXPECT_EQ(a.records(), 2); }},
    {"Enter twice without a push records nothing and redraws nothing", corridor, ontopiece, Enter + Enter,
     [](Expected& e) {
         cursorat(e, 1, 1);
         cursorat(e, 1, 1);
     },
     [](const AnswerImage& a) {
         EXPECT_EQ(a.records(), 1);
         EXPECT_TRUE(a.links(0).empty());
     }},
    {"a push there and back, then Enter, records nothing", corridor, ontopiece, Enter + Right + Left + Enter,
     [](Expected& e) {
         cursorat(e, 1, 1);
         pushcells(e, 1, 1);
         label(e, 2, 1);
         pushcells(e, 2, -1);
         label(e, 1, 1);
         cursorat(e, 1, 1);  // the drop found curpos: no redraw
     },
     [](const AnswerImage& a) {
         EXPECT_EQ(a.records(), 1);
         EXPECT_TRUE(a.links(0).empty());
     }},
    {"a move back to the start goes to 0 without a link", corridor, firstmove, Enter + Left + Enter,
     [](Expected& e) {
         cursorat(e, 2, 1);
         pushcells(e, 2, -1);
         label(e, 1, 1);
         redraw(e, corridor, startlooks, Panel(0, 0, "None", {{'A', "(B2)-(C2)", ""}}));
         label(e, 1, 1);
     },
     [](const AnswerImage& a) {
         ASSERT_EQ(a.records(), 2);
         EXPECT_TRUE(a.links(1).empty());
         EXPECT_EQ(a.links(0), (std::vector<LinkRecord>{{1, 1, 1, 2, 1}}));
     }},
    {"the same move twice finds the stored position and its link", corridor, firstmove + Home + Left,
     Enter + Right + Enter,
     [](Expected& e) {
         cursorat(e, 1, 1);
         pushcells(e, 1, 1);
         label(e, 2, 1);
         redraw(e, "######|# A  #|######", startlooks, Panel(1, 1, "(B2)-(C2)"));
         label(e, 2, 1);
     },
     [](const AnswerImage& a) {
         ASSERT_EQ(a.records(), 2);
         EXPECT_EQ(a.links(0), (std::vector<LinkRecord>{{1, 1, 1, 2, 1}}));
         EXPECT_EQ(a.moves(1), 1);
     }},
    {"a shorter path lowers moves and makes the mover the parent", corridor,
     firstmove + Enter + Right + Enter + Home + Left + Left, Enter + Right + Right + Enter,
     [](Expected& e) {
         cursorat(e, 1, 1);
         pushcells(e, 1, 1);
         label(e, 2, 1);
         pushcells(e, 2, 1);
         label(e, 3, 1);
         // Position 2, first reached in two moves, now in one, from 0.
         redraw(e, "######|#  A #|######", startlooks, Panel(2, 1, "(B2)-(D2)"));
         label(e, 3, 1);
     },
     [](const AnswerImage& a) {
         ASSERT_EQ(a.records(), 3);
         EXPECT_EQ(a.links(0), (std::vector<LinkRecord>{{1, 1, 1, 2, 1}, {2, 1, 1, 3, 1}}));
         EXPECT_EQ(a.moves(2), 1);
         EXPECT_EQ(a.parent(2), 0);
         EXPECT_EQ(a.links(1), (std::vector<LinkRecord>{{2, 2, 1, 3, 1}}));
     }},
    {"a winning push drops at once; Enter there rings the bell", "#####|#@.A#|#   #|#####", ontopiece,
     Enter + Right + Right + Enter,
     [](Expected& e) {
         cursorat(e, 1, 1);
         // The "@" left B2; it vanished from C2, whose goal floor is as before.
         e.attr(0x37).at(4, 3).text(" ");
         redraw(e, "#####|# .A#|#   #|#####", startlooks, Panel(1, 1, "(B2)-(C2)").winning());
         label(e, 2, 1);
         label(e, 3, 1);
         // "A" could move down, but no piece is picked up in a won position.
         e.ring();
         cursorat(e, 3, 1);
     },
     [](const AnswerImage& a) {
         ASSERT_EQ(a.records(), 2);
         EXPECT_EQ(a.won(1), 1);
         EXPECT_EQ(a.won(0), 0);
         EXPECT_EQ(a.links(0), (std::vector<LinkRecord>{{1, 1, 1, 2, 1}}));
     }},
    {"a piece leaving on exit floor drops at once, not won", "####|#A*#|####", ontopiece, Enter + Right,
     [](Expected& e) {
         cursorat(e, 1, 1);
         e.attr(0x37).at(4, 3).text(" ");
         redraw(e, "####|# *#|####", startlooks, Panel(1, 1, "(B2)-(C2)"));
         label(e, 2, 1);
     },
     [](const AnswerImage& a) {
         ASSERT_EQ(a.records(), 2);
         EXPECT_EQ(a.won(1), 0);
     }},
    {"a loose ankh fixes an ankh, wakes a sleeper and drops at once", "######|#$ & #|#  \" #|######", ontopiece,
     Enter + Right,
     [](Expected& e) {
         cursorat(e, 1, 1);
         // The ankh is used up where it stopped, the fixed ankh is a wall,
         // the sleeper a piece with the next code, "B".
         e.attr(0x37).at(4, 3).text(" ").attr(0x38).at(6, 3).text("#").attr(0x37).at(6, 4).text("B");
         // Stored in canonical letters: the woken piece is "A".
         redraw(e, "######|#  # #|#  A #|######", startlooks, Panel(1, 1, "(B2)-(C2)"));
         label(e, 2, 1);
     },
     [](const AnswerImage& a) { EXPECT_EQ(a.records(), 2); }},
    {"the @ marks a gate while picked; the drop opens it", "######|#@ = #|######", ontopiece, Enter + Right + Enter,
     [](Expected& e) {
         cursorat(e, 1, 1);
         e.attr(0x37).at(4, 3).text(" ").attr(0x3C).at(5, 3).text("@").attr(0x36).at(6, 3).text("-");
         label(e, 2, 1);
         redraw(e, "######|# @  #|######", startlooks, Panel(1, 1, "(B2)-(C2)"));
         label(e, 2, 1);
     },
     [](const AnswerImage& a) { EXPECT_EQ(a.records(), 2); }},
    {"a refused push rings the bell and keeps the piece", corridor, ontopiece, Enter + Up + Right + Enter,
     [](Expected& e) {
         cursorat(e, 1, 1);
         e.ring();
         cursorat(e, 1, 1);
         pushcells(e, 1, 1);
         label(e, 2, 1);
         redraw(e, "######|# A  #|######", startlooks, Panel(1, 1, "(B2)-(C2)"));
         label(e, 2, 1);
     },
     [](const AnswerImage& a) { EXPECT_EQ(a.records(), 2); }},
};

TEST(Drop, EachCaseWritesItsBytesAndLeavesItsGraph)
{
    for (const DropCase& c : dropcases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("lvl.TXT", leveltext(c.rows));
        std::string tail = outputafter(dir, "lvl\n" + c.before, c.keys);
        Expected e;
        e.lastattr = 15;  // the cursor label came last
        c.screen(e);
        EXPECT_EQ(tail, e.bytes);
        std::vector<std::string> rows = splitrows(c.rows);
        AnswerImage a(dir.read("lvl.AWR"), static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
        c.answers(a);
    }
}

}  // namespace
}  // namespace tess::testing
