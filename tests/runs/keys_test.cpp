// The key table in whole runs: the colour schemes, the letters, Backspace
// and Home at the start, the cursor at the board's edge, the ignored keys,
// and the keys that end a pending move.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

// Eleven pieces in a row, the last one a slider.
const std::string row = "#############|#ABCDEFGHIJK#|#############";
const std::string rowlevel = leveltext(row, "12,2");

// The looks of the pieces A to J under a scheme's colours, on plain floor;
// K, the slider, is bold yellow under every scheme.
Legend schemelooks(const std::vector<int>& colours)
{
    Legend looks{{'#', {0x38, '#'}}, {' ', {0x37, ' '}}, {'K', {0x3B, 'K'}}};
    for (int n = 0; n < 10; ++n) looks['A' + n] = {0x30 | colours[n % colours.size()], static_cast<char>('A' + n)};
    return looks;
}

struct SchemeCase {
    int key;
    std::vector<int> colours;
};

const SchemeCase schemecases[] = {
    {1, {7}}, {2, {6, 7}}, {3, {6, 7, 8}}, {4, {6, 7, 8, 9}}, {5, {6, 7, 8, 9, 10, 12, 13, 14, 15}},
};

TEST(Keys, FunctionKeysOneToFiveRedrawTheBoardInTheirScheme)
{
    for (const SchemeCase& c : schemecases) {
        SCOPED_TRACE(c.key);
        TempDir dir;
        dir.write("row.TXT", rowlevel);
        // Only the board is drawn again, over the old one; the panel stays.
        Expected e;
        e.lastattr = 15;
        drawboard(e, row, schemelooks(c.colours));
        cursorat(e, 0, 0);
        EXPECT_EQ(outputafter(dir, "row\n", F(c.key)), e.bytes);
    }
}

TEST(Keys, FunctionKeyOneInPieceModeKeepsThePiecePickedUp)
{
    const std::string corridor = "#####|#A  #|#####";
    Legend grey = startlooks;
    grey['A'] = {0x37, 'A'};
    TempDir dir;
    dir.write("one.TXT", leveltext(corridor));
    Expected e;
    e.lastattr = 15;
    cursorat(e, 1, 1);             // Enter
    drawboard(e, corridor, grey);  // F1
    cursorat(e, 1, 1);
    // The push is drawn in the new scheme, the piece white like the floor.
    e.attr(0x37).at(4, 3).text(" ").at(5, 3).text("A");
    label(e, 2, 1);
    redraw(e, "#####|# A #|#####", grey, Panel(1, 1, "(B2)-(C2)"));
    label(e, 2, 1);
    EXPECT_EQ(outputafter(dir, "one\n" + Down + Right, Enter + F(1) + Right + Enter), e.bytes);
}

// A piece with two moves from the start: right (position 1, link A) and
// down (position 2, link B).
const std::string square5 = "#####|#A  #|#   #|#####";
const std::string twomoves = Down + Right + Enter + Right + Enter + Home + Left + Enter + Down + Enter;
// In each case the keys come at position 0 with the cursor on B3.
const std::string tob3 = Down + Down + Right;

const Panel startpanel(0, 0, "None", {{'A', "(B2)-(C2)", ""}, {'B', "(B2)-(B3)", ""}});

struct KeyCase {
    const char* what;
    std::string keys;
    std::function<void(Expected&)> screen;
};

const KeyCase keycases[] = {
    {"b follows link B", "b",
     [](Expected& e) {
         redraw(e, "#####|#   #|#A  #|#####", startlooks, Panel(2, 1, "(B2)-(B3)"));
         label(e, 1, 2);
     }},
    {"B follows link B", "B",
     [](Expected& e) {
         redraw(e, "#####|#   #|#A  #|#####", startlooks, Panel(2, 1, "(B2)-(B3)"));
         label(e, 1, 2);
     }},
    {"a follows link A", "a",
     [](Expected& e) {
         redraw(e, "#####|# A #|#   #|#####", startlooks, Panel(1, 1, "(B2)-(C2)"));
         label(e, 1, 2);
     }},
    {"an empty link rings the bell", "C",
     [](Expected& e) {
         e.ring();
         cursorat(e, 1, 2);
     }},
    {"t, the last link letter, is empty too", "t",
     [](Expected& e) {
         e.ring();
         cursorat(e, 1, 2);
     }},
    {"U, u, digits, space, F11 and Shift+F1 are ignored", "Uuz5 " + extended(133) + extended(84),
     [](Expected& e) {
         for (int i = 0; i < 7; ++i) cursorat(e, 1, 2);
     }},
    {"Backspace at position 0 does nothing at all", Backspace, [](Expected& e) { cursorat(e, 1, 2); }},
    {"Home at position 0 rings the bell", Home,
     [](Expected& e) {
         e.ring();
         cursorat(e, 1, 2);
     }},
    {"Backspace goes to the parent", "b" + Backspace,
     [](Expected& e) {
         redraw(e, "#####|#   #|#A  #|#####", startlooks, Panel(2, 1, "(B2)-(B3)"));
         label(e, 1, 2);
         redraw(e, square5, startlooks, startpanel);
         label(e, 1, 2);
     }},
    {"Enter on empty floor rings the bell", Enter,
     [](Expected& e) {
         e.ring();
         cursorat(e, 1, 2);
     }},
    {"the cursor stays at the bottom and the left edge without a bell", Down + Down + Left + Left,
     [](Expected& e) {
         label(e, 1, 3);
         cursorat(e, 1, 3);
         label(e, 0, 3);
         cursorat(e, 0, 3);
     }},
    {"the cursor stays at the top and the right edge without a bell", Up + Up + Up + Right + Right + Right + Right,
     [](Expected& e) {
         label(e, 1, 1);
         label(e, 1, 0);
         cursorat(e, 1, 0);
         label(e, 2, 0);
         label(e, 3, 0);
         label(e, 4, 0);
         cursorat(e, 4, 0);
     }},
    {"a letter in piece mode loses the pending move", Up + Enter + Right + "b",
     [](Expected& e) {
         label(e, 1, 1);
         cursorat(e, 1, 1);
         e.attr(0x37).at(4, 3).text(" ").attr(0x36).at(5, 3).text("A");
         label(e, 2, 1);
         redraw(e, "#####|#   #|#A  #|#####", startlooks, Panel(2, 1, "(B2)-(B3)"));
         label(e, 2, 1);
     }},
    {"Home in piece mode loses the pending move", Up + Enter + Right + Home,
     [](Expected& e) {
         label(e, 1, 1);
         cursorat(e, 1, 1);
         e.attr(0x37).at(4, 3).text(" ").attr(0x36).at(5, 3).text("A");
         label(e, 2, 1);
         // Home at 0 is refused: the piece stays picked, the move pending.
         e.ring();
         cursorat(e, 2, 1);
         // The end of input then takes it back and saves.
         redraw(e, square5, startlooks, startpanel);
         label(e, 2, 1);
     }},
};

TEST(Keys, EachKeyWritesWhatItsRuleSays)
{
    for (const KeyCase& c : keycases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("sq.TXT", leveltext(square5));
        ASSERT_EQ(runtessex(dir, "sq\n" + twomoves).status, 0);
        Expected e;
        e.lastattr = 15;
        c.screen(e);
        EXPECT_EQ(outputafter(dir, "sq\n" + tob3, c.keys), e.bytes);
        // No key here records anything.
        EXPECT_EQ(AnswerImage(dir.read("sq.AWR"), 5, 4).records(), 3);
    }
}

TEST(Keys, ANameOfTwelveCharactersUsesNineAndLeavesTheRestAsKeys)
{
    TempDir dir;
    dir.write("abcdefghi.TXT", leveltext("#####|#A  #|#####"));
    auto r = runtessex(dir, "abcdefghijkl\n");
    // j, k and l follow empty links; the line feed is an ignored key.
    Expected e;
    e.text(greeting);
    redraw(e, "#####|#A  #|#####", startlooks, Panel());
    label(e, 0, 0);
    for (int i = 0; i < 3; ++i) {
        e.ring();
        cursorat(e, 0, 0);
    }
    cursorat(e, 0, 0);
    EXPECT_EQ(r.out, e.bytes);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(dir.exists("abcdefghi.AWR"));
}

}  // namespace
}  // namespace tess::testing
