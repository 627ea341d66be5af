// Colours, cursor, screen clearing, column letters, the name line and the
// fatal stop, checked byte for byte on a memory terminal.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "explorer/primitives.hpp"
#include "explorer/terminal.hpp"

namespace tess::testing {
namespace {

// Compares the exact bytes that the console primitives write, and the input they consume, using a
// MemoryTerminal with a Console on top. The Console remembers the last attribute, and setattr
// writes only when the low byte differs from it, so a fresh pair is made wherever a case depends
// on the starting state. The input tests call the reading functions in a row on one terminal to
// show what each leaves for the next. The fatal stop is seen as a TerminalQuit exception, after
// which the output can still be examined.
struct AttrCase {
    int attr;
    std::string_view bytes;
};

TEST(SetAttr, WritesOneSgrSequenceFromTheBits)
{
    const AttrCase cases[] = {
        {7, ""},  // the terminal starts in 7: nothing to write
        {11, "\x1b[0;33;1;40m"},
        {15, "\x1b[0;37;1;40m"},
        {0x37, "\x1b[0;37;43m"},
        {0x8F, "\x1b[0;5;37;1;40m"},
        {0x00, "\x1b[0;30;40m"},
        {0xFF, "\x1b[0;5;37;1;47m"},
        {0xE7, "\x1b[0;5;37;46m"},
        {0x1E7, "\x1b[0;5;37;46m"},
        {0x107, ""},                // low byte 7
        {-245, "\x1b[0;33;1;40m"},  // -256 + 11: low byte 11
    };
    for (const AttrCase& c : cases) {
        SCOPED_TRACE(c.attr);
        MemoryTerminal t("");
        Console con{t};
        setattr(con, c.attr);
        EXPECT_EQ(t.output(), c.bytes);
        EXPECT_EQ(con.lastattr, c.attr & 255);
    }
}

TEST(SetAttr, RepeatedAttributeIsWrittenOnce)
{
    MemoryTerminal t("");
    Console con{t};
    setattr(con, 11);
    setattr(con, 11);
    // The low byte of 0x10B is 11 again, so the comparison has to be made after masking.
    setattr(con, 0x10B);
    setattr(con, 7);
    setattr(con, 7);
    EXPECT_EQ(t.output(), "\x1b[0;33;1;40m\x1b[0;37;40m");
}

TEST(SetAttr, StoresTheLowByte)
{
    MemoryTerminal t("");
    Console con{t};
    setattr(con, 0x1E7);
    EXPECT_EQ(con.lastattr, 0xE7);
    // Had the full 0x1E7 been stored, this call would look like a change and write the sequence a
    // second time.
    setattr(con, 0xE7);
    EXPECT_EQ(t.output(), "\x1b[0;5;37;46m");
}

struct CursorCase {
    int column;
    int row;
    std::string_view bytes;
};

TEST(CursorTo, ColumnFirstRowFirstInTheSequence)
{
    const CursorCase cases[] = {
        {7, 12, "\x1b[12;7H"},   {50, 1, "\x1b[1;50H"},        {1, 1, "\x1b[1;1H"},
        {80, 25, "\x1b[25;80H"}, {256 + 5, 300, "\x1b[44;5H"}, {-1, 0, "\x1b[0;255H"},
    };
    for (const CursorCase& c : cases) {
        MemoryTerminal t("");
        Console con{t};
        cursorto(con, c.column, c.row);
        EXPECT_EQ(t.output(), c.bytes) << c.column << "," << c.row;
    }
}

std::string blankscreen() { return "\x1b[1;1H" + std::string(80 * 25, ' ') + "\x1b[1;1H"; }

TEST(ClearScreen, HomesWritesTwoThousandSpacesAndHomes)
{
    MemoryTerminal t("");
    Console con{t};
    clearscreen(con);
    EXPECT_EQ(t.output(), blankscreen());
}

// The second constructor argument makes the output count as a terminal; only then is the erase
// sent, ahead of the usual bytes.
TEST(ClearScreen, OnATerminalErasesTheWholeDisplayFirst)
{
    MemoryTerminal t("", true);
    Console con{t};
    clearscreen(con);
    EXPECT_EQ(t.output(), "\x1b[2J" + blankscreen());
}

TEST(ColumnLetter, UpperThenLowerCase)
{
    EXPECT_EQ(columnletter(0), 'A');
    EXPECT_EQ(columnletter(1), 'B');
    EXPECT_EQ(columnletter(25), 'Z');
    EXPECT_EQ(columnletter(26), 'a');
    // 49 - 26 = 23, and the letter 23 places after "a" is "x".
    EXPECT_EQ(columnletter(49), 'x');
}

TEST(Bell, IsByteSeven)
{
    MemoryTerminal t("");
    Console con{t};
    bell(con);
    EXPECT_EQ(t.output(), "\a");
}

std::string readline(Console& con)
{
    std::array<char, 10> buffer;
    // The filler makes a missing or misplaced NUL show up as "#" characters instead of being
    // hidden by zeroed memory.
    buffer.fill('#');
    inputline(con, buffer);
    return std::string(buffer.data());
}

struct LineCase {
    const char* name;
    std::string_view input;
    std::string_view first;
    std::string_view second;
};

TEST(InputLine, ReadsAtMostNineCharactersOfOneLine)
{
    const LineCase cases[] = {
        {"twelve characters", "abcdefghijkl\nnext\n", "abcdefghi", "jkl"},
        {"exactly nine: the line feed stays", "abcdefghi\nxy\n", "abcdefghi", ""},
        {"empty line", "\nmaze1\n", "", "maze1"},
        {"end of input", "", "", ""},
        {"last line without line feed", "maze1", "maze1", ""},
        {"byte 255 ends the line",
         "ab\xff"
         "cd\n",
         "ab", "cd"},
        {"carriage return is a character", "ab\r\n", "ab\r", ""},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTerminal t(c.input);
        Console con{t};
        EXPECT_EQ(readline(con), c.first);
        EXPECT_EQ(readline(con), c.second);
        EXPECT_EQ(t.output(), "");
    }
}

TEST(InputLine, SmallBufferKeepsRoomForTheNul)
{
    MemoryTerminal t("abcdef\n");
    Console con{t};
    std::array<char, 4> buffer;
    buffer.fill('#');
    inputline(con, buffer);
    // The explicit length of 4 brings the NUL itself into the comparison.
    EXPECT_EQ(std::string(buffer.data(), 4), std::string("abc\0", 4));
}

// inputline must take the line feed and nothing beyond it, or the prefix byte would be lost and
// getkey would return a plain "H" instead of 256 + 72 = 328.
TEST(InputLine, SharesTheStreamWithTheKeys)
{
    // A scripted run: the name line, then an extended key as prefix + code.
    MemoryTerminal t("maze1\n\xe0H");
    Console con{t};
    EXPECT_EQ(readline(con), "maze1");
    EXPECT_EQ(getkey(con), 328);
    EXPECT_EQ(getkey(con), 27);
}

TEST(Bailout, ShowsTheMessageAndWaitsForOneByte)
{
    MemoryTerminal t("xy");
    Console con{t};
    bailout(con, "Can't save");
    EXPECT_EQ(t.output(), "\x1b[0;37;1;40m\n\nCan't save\n\nbring forth ye debugger!!");
    EXPECT_EQ(t.readbyte(), 'y');  // exactly one byte was read
}

TEST(Bailout, AtEndOfInputReturnsAtOnceWithoutRepeatingTheColour)
{
    MemoryTerminal t("");
    Console con{t};
    setattr(con, 15);
    bailout(con, "the game is up!!");
    EXPECT_EQ(t.output(), "\x1b[0;37;1;40m\n\nthe game is up!!\n\nbring forth ye debugger!!");
}

TEST(Bailout, WaitsForTheByteHeldBackAfterALoneEscape)
{
    // A lone ESC read from a terminal's input leaves the byte after it for
    // the next read; the wait takes that one.
    MemoryTerminal t("\x1bxy");
    t.setinputterminal(true);
    Console con{t};
    EXPECT_EQ(getkey(con), 27);
    bailoutscreen(con, "Can't save");
    EXPECT_TRUE(keyready(con, ""));
    bailoutwait(con);
    EXPECT_EQ(con.heldbyte, nobyte);
    EXPECT_EQ(t.readbyte(), 'y');
}

TEST(Bailout, OnATerminalLeavesDefaultColoursBelowTheScreen)
{
    MemoryTerminal t("\n", true);
    Console con{t};
    bailout(con, "Damaged answer file");
    EXPECT_EQ(t.finish(1), 1);
    EXPECT_EQ(t.output(),
              "\x1b[0;37;1;40m\n\nDamaged answer file\n\nbring forth ye debugger!!"
              "\x1b[0m\x1b[25;1H\n");
}

}  // namespace
}  // namespace tess::testing
