// What only a terminal is shown, in whole sessions played on a memory
// terminal whose output pretends to be one: the held piece in reverse video
// until it is put down, the screen drawn again when the window changes, the
// notice while the window is too small, and Ctrl-Z. Read from a pipe and
// written to a file, none of it changes a byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "explorer/terminal.hpp"
#include "tests/support/playsession.hpp"
#include "tests/support/runharness.hpp"

namespace tess::testing {
namespace {

const std::string corridor = "#####|#A  #|#####";
const std::string moved = "#####|# A #|#####";
const std::string title = "Tessik Vantorel v1.0\n\n";
const std::string notice60x20 = "Window is 60x20; tessex needs 80x25.";

struct Played {
    std::string output;
    int code = -1;
    int suspensions = 0;
};

// A session on the corridor named on the command line, with the keys.
Played play(const std::string& keys, bool terminal, const std::function<void(MemoryTerminal&)>& setup = {})
{
    testing::TempDir dir;
    dir.write("lvl.TXT", testing::leveltext(corridor));
    MemoryTerminal t(keys, terminal);
    t.setwindow(80, 25);
    if (setup) setup(t);
    Played p;
    p.code = testing::playsession(t, dir.at("lvl"));
    p.output = t.output();
    p.suspensions = t.suspensions();
    return p;
}

// A full draw on a terminal: the screen erased first.
void fulldraw(Expected& e, const std::string& rows, const Panel& p, const testing::Legend& looks = testing::startlooks)
{
    e.attr(7).text("\x1b[2J").clear();
    testing::drawboard(e, rows, looks);
    testing::showpanel(e, p);
}

// A cell of the held piece, marked.
void marked(Expected& e, int attr, int x, int y, char glyph)
{
    e.attr(attr).at(x + 3, y + 2).text("\x1b[7m" + std::string(1, glyph) + "\x1b[27m");
}

const std::string pickup = testing::Down + testing::Right + testing::Enter;

// The start: the title, the first screen, the cursor label; then the
// cursor to B2.
Expected started()
{
    Expected e;
    e.text(title);
    fulldraw(e, corridor, Panel{});
    testing::label(e, 0, 0);
    testing::label(e, 0, 1);
    testing::label(e, 1, 1);
    return e;
}

// The whole screen drawn again while the piece at B2 is held, and then the
// end of input, which puts the piece back.
void heldagain(Expected& e)
{
    fulldraw(e, corridor, Panel{});
    marked(e, 0x36, 1, 1, 'A');
    testing::label(e, 1, 1);
    fulldraw(e, corridor, Panel{});
    testing::label(e, 1, 1);
}

// The window cleared and the notice alone on it, in the terminal's own
// colours; the first attribute after it is written whatever it is.
void notice(Expected& e, const std::string& text = notice60x20)
{
    e.text("\x1b[0m\x1b[2J\x1b[1;1H" + text);
    e.lastattr = -1;
}

// The end of input in cursor mode: saved, and the terminal left as found.
std::string leave(Expected& e)
{
    e.text(leavescreen);
    return e.bytes;
}

TEST(HeldPiece, IsMarkedFromThePickUpToTheDrop)
{
    Played p = play(pickup + testing::Right + testing::Enter, true);
    Expected e = started();
    marked(e, 0x36, 1, 1, 'A');
    testing::cursorat(e, 1, 1);
    // The push draws the two cells that changed; the piece is marked at its
    // new place.
    e.attr(0x37).at(4, 3).text(" ").attr(0x36).at(5, 3).text("A");
    marked(e, 0x36, 2, 1, 'A');
    testing::label(e, 2, 1);
    fulldraw(e, moved, Panel{1, 1, "(B2)-(C2)"});
    testing::label(e, 2, 1);
    EXPECT_EQ(p.code, 0);
    EXPECT_EQ(p.output, leave(e));
}

TEST(HeldPiece, PutDownWhereItWasIsShownPlainAgain)
{
    Played p = play(pickup + testing::Enter, true);
    Expected e = started();
    marked(e, 0x36, 1, 1, 'A');
    testing::cursorat(e, 1, 1);
    e.attr(0x36).at(4, 3).text("A");
    testing::cursorat(e, 1, 1);
    EXPECT_EQ(p.output, leave(e));
}

TEST(HeldPiece, StaysMarkedInAnotherColourScheme)
{
    Played p = play(pickup + testing::F(1) + testing::Escape, true);
    testing::Legend scheme0 = testing::startlooks;
    scheme0['A'] = {0x37, 'A'};
    Expected e = started();
    marked(e, 0x36, 1, 1, 'A');
    testing::cursorat(e, 1, 1);
    testing::drawboard(e, corridor, scheme0);
    marked(e, 0x37, 1, 1, 'A');
    testing::cursorat(e, 1, 1);
    // Escape puts the piece back: the plain screen.
    fulldraw(e, corridor, Panel{}, scheme0);
    testing::label(e, 1, 1);
    EXPECT_EQ(p.output, leave(e));
}

TEST(Window, WhileTooSmallOnlyTheNoticeIsShownAndTheWholeScreenComesBack)
{
    // Smaller after the first key, the full size again after the pick-up:
    // the piece is still held and still marked.
    Played p = play(pickup, true, [](MemoryTerminal& t) {
        t.changewindowat(2, 60, 20);
        t.changewindowat(5, 80, 25);
    });
    Expected e;
    e.text(title);
    fulldraw(e, corridor, Panel{});
    testing::label(e, 0, 0);
    testing::label(e, 0, 1);
    notice(e);
    heldagain(e);
    EXPECT_EQ(p.output, leave(e));
}

TEST(Window, KeysWhileTooSmallAreFollowedUnseenAndTheScreenComesBackAsTheyLeftIt)
{
    // Small from the first key on; the piece picked up, pushed into the wall
    // (the bell still sounds), pushed right and put down, a new position;
    // another small size on the way; then the full size.
    const std::string keys = pickup + testing::Left + testing::Right + testing::Enter + testing::F(1);
    Played p = play(keys, true, [](MemoryTerminal& t) {
        t.changewindowat(0, 60, 20);
        t.changewindowat(5, 79, 30);
        t.changewindowat(12, 80, 25);
    });
    testing::Legend scheme0 = testing::startlooks;
    scheme0['A'] = {0x37, 'A'};
    Expected e;
    e.text(title);
    fulldraw(e, corridor, Panel{});
    testing::label(e, 0, 0);
    notice(e);
    notice(e, "Window is 79x30; tessex needs 80x25.");
    e.ring();
    fulldraw(e, moved, Panel{1, 1, "(B2)-(C2)"}, scheme0);
    testing::label(e, 2, 1);
    EXPECT_EQ(p.code, 0);
    EXPECT_EQ(p.output, leave(e));
}

TEST(Window, TooSmallFromTheStartShowsOnlyTheNoticeAndTheBell)
{
    Played p = play(testing::Home + testing::F(5), true, [](MemoryTerminal& t) { t.setwindow(60, 20); });
    Expected e;
    e.text(title);
    notice(e);
    e.ring();  // Home at position 0
    EXPECT_EQ(p.output, leave(e));
}

TEST(Window, AStopWhileTooSmallKeepsTheScreenHidden)
{
    Played p = play(pickup + "\x1a", true, [](MemoryTerminal& t) {
        t.setinputterminal(true);
        t.setwindow(60, 20);
    });
    EXPECT_EQ(p.suspensions, 1);
    Expected e;
    e.text(title);
    notice(e);
    e.text(leavescreen);
    notice(e);
    EXPECT_EQ(p.output, leave(e));
}

TEST(CtrlZ, SuspendsWithTheTerminalGivenBackAndDrawsTheScreenOnResume)
{
    Played p = play(pickup + "\x1a", true, [](MemoryTerminal& t) { t.setinputterminal(true); });
    EXPECT_EQ(p.suspensions, 1);
    Expected e = started();
    marked(e, 0x36, 1, 1, 'A');
    testing::cursorat(e, 1, 1);
    // Left in its own colours while suspended; back with the held piece.
    e.text(leavescreen);
    e.lastattr = 7;
    heldagain(e);
    EXPECT_EQ(p.output, leave(e));
}

// From a pipe into a file, the same sessions write exactly what they write
// without the terminal's extras.
TEST(NoTerminal, NoneOfItIsWritten)
{
    const std::string keys = pickup + "\x1a" + testing::F(1) + testing::Right + testing::Enter;
    Played plain = play(keys, false);
    Played windowed = play(keys, false, [](MemoryTerminal& t) {
        t.setwindow(60, 20);
        t.changewindowat(2, 70, 20);
    });
    // Byte 26 is an ignored key, as byte 25 is.
    Played ignoredkey = play(pickup + "\x19" + testing::F(1) + testing::Right + testing::Enter, false);
    EXPECT_EQ(plain.suspensions, 0);
    EXPECT_EQ(plain.output, ignoredkey.output);
    EXPECT_EQ(windowed.output, plain.output);
    EXPECT_EQ(plain.output.find("\x1b[7m"), std::string::npos);
    EXPECT_EQ(plain.output.find("Window is"), std::string::npos);
}

}  // namespace
}  // namespace tess::testing
