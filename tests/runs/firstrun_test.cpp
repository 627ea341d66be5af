// A first run on a small level: the first screen byte for byte, one move
// picked, pushed and dropped, and the answer file it leaves; then a second
// run that starts from that file.
#include <gtest/gtest.h>

#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

// A five by three level: one piece in a corridor.
const std::string corridor = "#####|#A  #|#####";

TEST(FirstRun, FirstScreenIsTheStartPositionAndItsPanel)
{
    TempDir dir;
    dir.write("one.TXT", leveltext(corridor));
    auto r = runtessex(dir, "one\n");

    // Written out once in full: the title, the prompt, the cleared screen,
    // the header in 14, row numbers in 11, walls 0x38, the piece "A" in 0x36
    // (scheme 4, first letter colour 6 on yellow), empty floor 0x37, and the
    // panel at column 50. The first attribute 7 writes nothing.
    std::string blank(2000, ' ');
    std::string expected = "Tessik Vantorel v1.0\n\nEnter name of file to analyze: " + cup(1, 1) + blank + cup(1, 1) +
                           cup(1, 1) + "  " + sgr(14) + "ABCDE\n" + sgr(11) + " 1" + sgr(0x38) + "#####" + sgr(7) +
                           "\n" + sgr(11) + " 2" + sgr(0x38) + "#" + sgr(0x36) + "A" + sgr(0x37) + "  " + sgr(0x38) +
                           "#" + sgr(7) + "\n" + sgr(11) + " 3" + sgr(0x38) + "#####" + sgr(7) + cup(50, 1) +
                           "Moves: " + sgr(11) + "0" + sgr(7) + cup(50, 2) + "Previous move: " + sgr(6) + "None" +
                           cup(50, 3) + sgr(15) + "No explored positions." + cup(50, 4) + sgr(7) +
                           "Position in mem: " + sgr(15) + "#0" + cup(50, 25) + "(A1) " + cup(3, 2);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.status, 0);

    // The same screen through the harness' builders, which the other tests use.
    Expected e;
    e.text(greeting);
    redraw(e, corridor, startlooks, Panel{});
    label(e, 0, 0);
    EXPECT_EQ(e.bytes, expected);

    // Leaving at once saves position 0 alone: 8192 + 2 x (15 + 63) bytes.
    AnswerImage a(dir.read("one.AWR"), 5, 3);
    EXPECT_EQ(a.bytes.size(), 8192u + 156u);
    EXPECT_EQ(static_cast<unsigned char>(a.bytes[0]), 0x80);
}

TEST(FirstRun, OneMoveIsPushedRedrawnAndRecorded)
{
    TempDir dir;
    dir.write("one.TXT", leveltext(corridor));
    auto r = runtessex(dir, "one\n" + Down + Right + Enter + Right + Enter + Escape);

    Expected e;
    e.text(greeting);
    redraw(e, corridor, startlooks, Panel{});
    label(e, 0, 0);
    label(e, 0, 1);     // Down
    label(e, 1, 1);     // Right: on the piece
    cursorat(e, 1, 1);  // Enter picks it up; the cursor stays on its anchor
    // Right pushes it: only the two changed cells are written, each placed.
    e.attr(0x37).at(4, 3).text(" ").attr(0x36).at(5, 3).text("A");
    label(e, 2, 1);  // the cursor followed the piece
    // Enter drops it: position 1, reached from 0 by (B2)-(C2).
    redraw(e, "#####|# A #|#####", startlooks, Panel(1, 1, "(B2)-(C2)"));
    label(e, 2, 1);
    EXPECT_EQ(r.out, e.bytes);
    EXPECT_EQ(r.status, 0);

    AnswerImage a(dir.read("one.AWR"), 5, 3);
    ASSERT_EQ(a.records(), 2);
    EXPECT_EQ(static_cast<unsigned char>(a.bytes[0]), 0xC0);
    EXPECT_EQ(a.links(0), (std::vector<LinkRecord>{{1, 1, 1, 2, 1}}));
    EXPECT_EQ(a.moves(1), 1);
    EXPECT_EQ(a.parent(1), 0);
    EXPECT_EQ(a.won(1), 0);
    EXPECT_TRUE(a.links(1).empty());
}

TEST(FirstRun, SecondRunStartsFromTheSavedGraph)
{
    TempDir dir;
    dir.write("one.TXT", leveltext(corridor));
    ASSERT_EQ(runtessex(dir, "one\n" + Down + Right + Enter + Right + Enter + Escape).status, 0);
    std::string saved = dir.read("one.AWR");

    // Position 0 again, the cursor again on A1, the move known in the panel.
    auto r = runtessex(dir, "one\n");
    Expected e;
    e.text(greeting);
    redraw(e, corridor, startlooks, Panel(0, 0, "None", {{'A', "(B2)-(C2)", ""}}));
    label(e, 0, 0);
    EXPECT_EQ(r.out, e.bytes);
    EXPECT_EQ(r.status, 0);
    // Leaving without a change writes the same file again.
    EXPECT_EQ(dir.read("one.AWR"), saved);

    // The letter follows the stored move.
    r = runtessex(dir, "one\nA");
    Expected f;
    f.lastattr = 15;
    redraw(f, "#####|# A #|#####", startlooks, Panel(1, 1, "(B2)-(C2)"));
    label(f, 0, 0);
    EXPECT_EQ(r.out.substr(e.bytes.size()), f.bytes);
}

TEST(FirstRun, AnEmptyGridDrawsTheHeaderLineAlone)
{
    TempDir dir;
    dir.write("none.TXT", "!");
    auto r = runtessex(dir, "none\n" + Enter + Right + Down);
    // Two spaces, the header colour, one line feed and no rows; the panel
    // then sets its own colours. Enter finds no piece; the cursor cannot move.
    Expected e;
    e.text(greeting).clear().at(1, 1).text("  ").attr(14).text("\n");
    showpanel(e, Panel());
    label(e, 0, 0);
    e.ring();
    for (int i = 0; i < 3; ++i) cursorat(e, 0, 0);
    EXPECT_EQ(r.out, e.bytes);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("none.AWR").size(), 8192u + 126u);
}

TEST(FirstRun, ALongLevelFileIsReadAsItsFirstFourThousandBytes)
{
    // The slider line for "A" stands behind blank lines, inside the first
    // 4000 bytes or just behind them; only inside does "A" show as a slider.
    struct Case {
        std::size_t pairat;
        int look;
    };
    for (Case c : {Case{3997, 0x3B}, Case{4000, 0x36}}) {
        SCOPED_TRACE(c.pairat);
        std::string text = "#####\r\n#A  #\r\n#####\r\n!";
        while (text.size() < c.pairat) text += "\n";
        text += "2,2\r\n!\r\n";
        text += std::string(5000 - text.size(), '#');
        TempDir dir;
        dir.write("long.TXT", text);
        Legend looks = startlooks;
        looks['A'] = {c.look, 'A'};
        Expected e;
        e.text(greeting);
        redraw(e, corridor, looks, Panel());
        label(e, 0, 0);
        EXPECT_EQ(runtessex(dir, "long\n").out, e.bytes);
    }
}

}  // namespace
}  // namespace tess::testing
