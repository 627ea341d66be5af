// Colours, cursor, screen clearing, keys, the name line and the fatal
// stop, written over a Terminal. Escape sequences are collected whole and
// looked up in one table, so that a new terminal's keys are one line each.
#include "explorer/primitives.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>

namespace tess {
namespace {

struct KeySequence {
    std::string_view bytes;  // after the ESC
    int code;
};

constexpr auto keysequences = std::to_array<KeySequence>({
    {"[A", keyup},
    {"OA", keyup},
    {"[B", keydown},
    {"OB", keydown},
    {"[C", keyright},
    {"OC", keyright},
    {"[D", keyleft},
    {"OD", keyleft},
    {"[H", keyhome},
    {"OH", keyhome},
    {"[1~", keyhome},
    {"[7~", keyhome},
    {"[F", keyend},
    {"OF", keyend},
    {"[4~", keyend},
    {"[8~", keyend},
    {"[5~", keypageup},
    {"[6~", keypagedown},
    {"[2~", keyinsert},
    {"[3~", keydelete},
    {"OP", keyf1},
    {"OQ", keyf2},
    {"OR", keyf3},
    {"OS", keyf4},
    {"[11~", keyf1},
    {"[12~", keyf2},
    {"[13~", keyf3},
    {"[14~", keyf4},
    {"[15~", keyf5},
    {"[[A", keyf1},  // the Linux console
    {"[[B", keyf2},
    {"[[C", keyf3},
    {"[[D", keyf4},
    {"[[E", keyf5},
    {"[17~", keyf6},
    {"[18~", keyf7},
    {"[19~", keyf8},
    {"[20~", keyf9},
    {"[21~", keyf10},
    {"[23~", keyf11},
    {"[24~", keyf12},
    {"[1;2P", keyshiftf1},  // xterm's shifted ESC O P to ESC O S
    {"[1;2Q", keyshiftf1 + 1},
    {"[1;2R", keyshiftf1 + 2},
    {"[1;2S", keyshiftf1 + 3},
    {"[11;2~", keyshiftf1},
    {"[12;2~", keyshiftf1 + 1},
    {"[13;2~", keyshiftf1 + 2},
    {"[14;2~", keyshiftf1 + 3},
    {"[15;2~", keyshiftf1 + 4},
    {"[17;2~", keyshiftf1 + 5},
    {"[18;2~", keyshiftf1 + 6},
    {"[19;2~", keyshiftf1 + 7},
    {"[20;2~", keyshiftf1 + 8},
    {"[21;2~", keyshiftf1 + 9},
});

// The longest sequence kept; longer ones are consumed and unknown.
constexpr std::size_t sequencelimit = 16;

constexpr int prefixnul = 0;
constexpr int prefixe0 = 224;
constexpr int bytedel = 127;
constexpr int byteescape = 27;
constexpr int bytelinefeed = 10;
constexpr int byteendline = 255;

// The next byte of the input stream; the byte held back after a lone ESC
// comes first.
int nextinput(Console& con)
{
    if (con.heldbyte != nobyte) {
        int b = con.heldbyte;
        con.heldbyte = nobyte;
        return b;
    }
    return con.term.readbyte();
}

// A byte that continues an escape sequence: from a terminal only if it
// follows soon, since the escape key sends a lone ESC.
int sequencebyte(Console& con)
{
    return con.term.inputisterminal() ? con.term.readbytewithin(escapewait) : con.term.readbyte();
}

bool isparameterbyte(int b) { return b >= 0x20 && b <= 0x3F; }

bool isfinalbyte(int b) { return b >= 0x40 && b <= 0x7E; }

// After an ESC: the escape key, or the key of a whole sequence.
int escapekey(Console& con)
{
    int b = sequencebyte(con);
    if (b < 0) return keyescape;
    if (b != '[' && b != 'O') {
        con.heldbyte = b;
        return keyescape;
    }

    std::array<char, sequencelimit> sequence{};
    std::size_t n = 0;
    bool fits = true;
    auto keep = [&](int c) {
        if (n < sequence.size())
            sequence[n++] = static_cast<char>(c);
        else
            fits = false;
    };

    keep(b);
    int c = sequencebyte(con);
    if (b == '[' && c == '[') {
        keep(c);
        c = sequencebyte(con);
    } else if (b == '[') {
        while (isparameterbyte(c)) {
            keep(c);
            c = sequencebyte(con);
        }
    }
    if (!isfinalbyte(c)) {
        // Cut short: what came so far is one ignored key, and a byte that
        // cannot belong to the sequence starts the next key.
        if (c >= 0) con.heldbyte = c;
        return keyunknown;
    }
    keep(c);
    return fits ? keyfromsequence(std::string_view(sequence.data(), n)) : keyunknown;
}

constexpr std::int32_t unknownattr = -1;

// Every byte of the screen goes through here.
void emit(Console& con, std::string_view bytes)
{
    if (!con.hidden) con.term.write(bytes);
}

void writenumber(Console& con, int v)
{
    std::array<char, 12> digits{};
    auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), v);
    (void)ec;
    emit(con, std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

}  // namespace

void setattr(Console& con, int a)
{
    a &= 255;
    if (a == con.lastattr) return;
    con.lastattr = a;

    // Reset first, then blink, foreground, bold, background.
    std::array<char, 16> sgr{};
    std::size_t n = 0;
    auto put = [&](std::string_view s) {
        std::copy(s.begin(), s.end(), sgr.begin() + static_cast<std::ptrdiff_t>(n));
        n += s.size();
    };
    auto digit = [](int d) { return static_cast<char>('0' + d); };
    put("\x1b[0;");
    if (a & attrblink) put("5;");
    sgr[n++] = '3';
    sgr[n++] = digit(a & 7);
    sgr[n++] = ';';
    if (a & attrbold) put("1;");
    sgr[n++] = '4';
    sgr[n++] = digit((a >> 4) & 7);
    sgr[n++] = 'm';
    emit(con, std::string_view(sgr.data(), n));
}

void cursorto(Console& con, int column, int row)
{
    emit(con, "\x1b[");
    writenumber(con, row & 255);
    emit(con, ";");
    writenumber(con, column & 255);
    emit(con, "H");
}

void clearscreen(Console& con)
{
    // A terminal larger than the screen keeps no stale text outside it.
    if (con.term.outputisterminal()) emit(con, "\x1b[2J");
    cursorto(con, 1, 1);
    // No line breaks: the wrap at column 80 carries the spaces down.
    constexpr std::array<char, screencolumns> blankrow = [] {
        std::array<char, screencolumns> r{};
        r.fill(' ');
        return r;
    }();
    for (int row = 0; row < screenrows; ++row) emit(con, std::string_view(blankrow.data(), blankrow.size()));
    cursorto(con, 1, 1);
}

int keyfromsequence(std::string_view sequence)
{
    for (const KeySequence& k : keysequences) {
        if (k.bytes == sequence) return k.code;
    }
    return keyunknown;
}

int getkey(Console& con)
{
    con.term.rawmode();
    int b = con.heldbyte != nobyte ? nextinput(con) : con.term.readkeybyte();
    // A change of the window matters only to a screen on a terminal.
    while (b == windowchanged && !con.term.outputisterminal()) b = con.term.readkeybyte();
    if (b == windowchanged) return keywindow;
    if (b < 0) return keyescape;
    if (b == prefixnul || b == prefixe0) {
        int code = nextinput(con);
        return code < 0 ? keyescape : keyunknown + code;
    }
    if (b == byteescape) return escapekey(con);
    if (b == bytedel) return keybackspace;
    return b;
}

void inputline(Console& con, std::span<char> buffer)
{
    if (buffer.empty()) return;
    con.term.cookedmode();
    std::size_t limit = std::min<std::size_t>(9, buffer.size() - 1);
    std::size_t i = 0;
    while (i < limit) {
        int c = nextinput(con);
        if (c < 0 || c == byteendline || c == bytelinefeed) break;
        buffer[i++] = static_cast<char>(c);
    }
    buffer[i] = '\0';
}

void revealscreen(Console& con)
{
    if (!con.hidden) return;
    con.hidden = false;
    // The notice left the terminal in its own colours, which no attribute
    // names: the next setattr writes its sequence whatever it is.
    con.lastattr = unknownattr;
}

void bailoutscreen(Console& con, std::string_view message)
{
    // The message is read below whatever the window shows.
    revealscreen(con);
    setattr(con, valueattr);
    con.term.write("\n\n");
    con.term.write(message);
    con.term.write("\n\nbring forth ye debugger!!");
    // The wait for Enter happens with the terminal as it was found.
    con.term.cookedmode();
    con.term.flush();
}

void bailoutwait(Console& con) { nextinput(con); }

void bailout(Console& con, std::string_view message)
{
    bailoutscreen(con, message);
    bailoutwait(con);
}

bool keyready(const Console& con, std::string_view waiting)
{
    const bool held = con.heldbyte != nobyte;
    if (!held && waiting.empty()) return false;
    const int first = held ? con.heldbyte : static_cast<unsigned char>(waiting.front());
    const std::size_t after = held ? waiting.size() : waiting.size() - 1;
    return (first != prefixnul && first != prefixe0) || after > 0;
}

void writetext(Console& con, std::string_view text) { emit(con, text); }

void bell(Console& con)
{
    // Heard, not seen: it sounds on a hidden screen too.
    con.term.write("\a");
}

}  // namespace tess
