// Key decoding: terminal escape sequences and DOS prefixes to key codes,
// the lone escape key and the end of input, as a script would feed them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "explorer/primitives.hpp"
#include "explorer/terminal.hpp"

namespace tess::testing {
namespace {

using namespace std::string_view_literals;

// Checks getkey by feeding it scripted bytes through a MemoryTerminal wrapped in a Console and
// comparing the codes that come back. Two tables hold one escape sequence with its one code, and a
// third holds whole scripts with the list of codes they must give. Every case builds its own
// terminal and console, so bytes left over by one case can't reach the next. Codes below 256 are
// plain bytes, extended keys are 256 plus a DOS second byte, and 256 itself stands for a key to be
// ignored.
struct KeyCase {
    const char* name;
    std::string_view bytes;
    int code;
};

// Every sequence a terminal sends for the keys the explorer knows.
const KeyCase sequences[] = {
    {"Up", "\x1b[A", 328},
    {"Up (application mode)", "\x1bOA", 328},
    {"Down", "\x1b[B", 336},
    {"Down (application mode)", "\x1bOB", 336},
    {"Right", "\x1b[C", 333},
    {"Right (application mode)", "\x1bOC", 333},
    {"Left", "\x1b[D", 331},
    {"Left (application mode)", "\x1bOD", 331},
    {"Home", "\x1b[H", 327},
    {"Home (application mode)", "\x1bOH", 327},
    {"Home (vt220)", "\x1b[1~", 327},
    {"Home (rxvt)", "\x1b[7~", 327},
    {"End", "\x1b[F", 335},
    {"End (application mode)", "\x1bOF", 335},
    {"End (vt220)", "\x1b[4~", 335},
    {"End (rxvt)", "\x1b[8~", 335},
    {"PgUp", "\x1b[5~", 329},
    {"PgDn", "\x1b[6~", 337},
    {"Insert", "\x1b[2~", 338},
    {"Delete", "\x1b[3~", 339},
    {"F1", "\x1bOP", 315},
    {"F2", "\x1bOQ", 316},
    {"F3", "\x1bOR", 317},
    {"F4", "\x1bOS", 318},
    {"F1 (vt220)", "\x1b[11~", 315},
    {"F2 (vt220)", "\x1b[12~", 316},
    {"F3 (vt220)", "\x1b[13~", 317},
    {"F4 (vt220)", "\x1b[14~", 318},
    {"F5", "\x1b[15~", 319},
    {"F1 (Linux console)", "\x1b[[A", 315},
    {"F2 (Linux console)", "\x1b[[B", 316},
    {"F3 (Linux console)", "\x1b[[C", 317},
    {"F4 (Linux console)", "\x1b[[D", 318},
    {"F5 (Linux console)", "\x1b[[E", 319},
    {"F6", "\x1b[17~", 320},
    {"F7", "\x1b[18~", 321},
    {"F8", "\x1b[19~", 322},
    {"F9", "\x1b[20~", 323},
    {"F10", "\x1b[21~", 324},
    {"F11", "\x1b[23~", 389},
    {"F12", "\x1b[24~", 390},
    {"Shift+F1", "\x1b[1;2P", 340},
    {"Shift+F2", "\x1b[1;2Q", 341},
    {"Shift+F3", "\x1b[1;2R", 342},
    {"Shift+F4", "\x1b[1;2S", 343},
    {"Shift+F1 (vt220)", "\x1b[11;2~", 340},
    {"Shift+F2 (vt220)", "\x1b[12;2~", 341},
    {"Shift+F3 (vt220)", "\x1b[13;2~", 342},
    {"Shift+F4 (vt220)", "\x1b[14;2~", 343},
    {"Shift+F5", "\x1b[15;2~", 344},
    {"Shift+F6", "\x1b[17;2~", 345},
    {"Shift+F7", "\x1b[18;2~", 346},
    {"Shift+F8", "\x1b[19;2~", 347},
    {"Shift+F9", "\x1b[20;2~", 348},
    {"Shift+F10", "\x1b[21;2~", 349},
};

TEST(GetKey, TerminalSequencesGiveDosKeyCodes)
{
    for (const KeyCase& c : sequences) {
        SCOPED_TRACE(c.name);
        // The key, then "a": the sequence must be consumed exactly.
        MemoryTerminal t(std::string(c.bytes) + "a");
        Console con{t};
        EXPECT_EQ(getkey(con), c.code);
        // With "\x1b[1~a", a decoder that left the final "~" unread would give 126 here, and one
        // that read too far would give 27 for the end of input.
        EXPECT_EQ(getkey(con), 'a');
    }
}

// Sequences that are complete but name no key the explorer knows.
const KeyCase unknownsequences[] = {
    {"Ctrl+Up", "\x1b[1;5A", 256},
    {"Shift+Up", "\x1b[1;2A", 256},
    {"Shift+F11", "\x1b[23;2~", 256},
    {"Ctrl+F9", "\x1b[20;5~", 256},
    {"unused number", "\x1b[25~", 256},
    {"unused application key", "\x1bOX", 256},
    {"unused Linux console key", "\x1b[[Z", 256},
    {"private parameters", "\x1b[?1;2c", 256},
    {"intermediate byte", "\x1b[1 q", 256},
    {"very long parameters", "\x1b[1234567890123456789012345678901234567890~", 256},
};

// An unknown sequence must not decode as 27, since Escape ends a session, nor leak its tail as
// typed characters. The row with 40 digits would overflow an int if they were simply added up, yet
// it must still be read to its "~".
TEST(GetKey, OtherCompleteSequencesAreOneIgnoredKey)
{
    for (const KeyCase& c : unknownsequences) {
        SCOPED_TRACE(c.name);
        MemoryTerminal t(std::string(c.bytes) + "a");
        Console con{t};
        EXPECT_EQ(getkey(con), c.code);
        EXPECT_EQ(getkey(con), 'a');
    }
}

struct ScriptCase {
    const char* name;
    // A script holding zero bytes needs the sv suffix in its row; without it the view would stop
    // at the first NUL.
    std::string_view bytes;
    // Each list ends in 27, one call past the last key, which proves that nothing was left unread.
    std::vector<int> keys;  // the codes getkey gives, in order
};

TEST(GetKey, ScriptedKeys)
{
    const ScriptCase cases[] = {
        {"ordinary bytes are their code", "aZ \x03\r\b\xff", {'a', 'Z', ' ', 3, 13, 8, 255, 27}},
        {"DEL is Backspace", "\x7f", {8, 27}},
        {"prefix 0", "\0H"sv, {328, 27}},
        {"prefix 224", "\xe0H", {328, 27}},
        {"both prefixes, any code", "\xe0\x86\0\0\0\xe0"sv, {390, 256, 256 + 224, 27}},
        {"prefix at end of input", "\xe0", {27, 27}},
        {"lone escape at end of input", "\x1b", {27, 27}},
        {"escape then a letter", "\x1bx", {27, 'x', 27}},
        {"escape then Enter", "\x1b\r", {27, 13, 27}},
        {"escape then escape", "\x1b\x1b", {27, 27, 27}},
        {"escape then a sequence", "\x1b\x1b[A", {27, 328, 27}},
        {"escape then a prefixed key", "\x1b\xe0H", {27, 328, 27}},
        {"sequence cut at end of input", "\x1b[", {256, 27}},
        {"application key cut at end of input", "\x1bO", {256, 27}},
        {"sequence cut by Enter", "\x1b[1\r", {256, 13, 27}},
        {"sequence cut by another sequence", "\x1b[2\x1b[B", {256, 336, 27}},
        {"application key cut by Enter", "\x1bO\r", {256, 13, 27}},
        {"end of input stays", "", {27, 27, 27}},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTerminal t(c.bytes);
        Console con{t};
        for (int key : c.keys) EXPECT_EQ(getkey(con), key);
        EXPECT_EQ(t.output(), "");
    }
}

// A front end that is handed its input (the web page) reads a key only when
// the bytes it holds make a whole one: the key then read is the same as
// from a stream that goes on.
TEST(KeyReady, OnlyAPrefixWithoutItsCodeWaitsForMore)
{
    struct ReadyCase {
        const char* name;
        std::string_view waiting;
        bool ready;
    };
    const ReadyCase cases[] = {
        {"nothing", "", false},
        {"a letter", "a", true},
        {"Enter", "\r", true},
        {"prefix 224 alone", "\xe0", false},
        {"prefix 0 alone", "\0"sv, false},
        {"prefix 224 and its code", "\xe0H", true},
        {"prefix 0 and its code", "\0H"sv, true},
        {"a lone escape", "\x1b", true},
        {"a sequence cut short", "\x1b[", true},
        {"a whole sequence", "\x1b[A", true},
    };
    for (const ReadyCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTerminal t("");
        Console con{t};
        EXPECT_EQ(keyready(con, c.waiting), c.ready);
    }
}

TEST(KeyReady, CountsTheByteHeldBackAfterALoneEscape)
{
    // ESC then 224 on a terminal's input: the 224 is held back for the next
    // key, which needs one more byte, its code.
    MemoryTerminal t("\x1b\xe0");
    t.setinputterminal(true);
    Console con{t};
    EXPECT_EQ(getkey(con), 27);
    ASSERT_EQ(con.heldbyte, 224);
    EXPECT_FALSE(keyready(con, ""));
    EXPECT_TRUE(keyready(con, "H"));
    con.heldbyte = 'x';
    EXPECT_TRUE(keyready(con, ""));
}

}  // namespace
}  // namespace tess::testing
