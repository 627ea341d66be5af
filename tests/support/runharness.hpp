// Whole runs of the built tessex: a level and maybe an answer file in a
// test's temporary directory, the level name and the keys piped in, the
// output bytes, the exit status and the answer file taken back out. Beside
// the runner: the keys by name (keynames.hpp), the expected screen output
// built from the display rules (a colour sequence only where the attribute
// changes), and a reader of the answer file's records.
#ifndef TESS_TESTS_SUPPORT_RUNHARNESS_HPP
#define TESS_TESTS_SUPPORT_RUNHARNESS_HPP

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/keynames.hpp"
#include "tests/support/leveltext.hpp"
#include "tests/support/process.hpp"
#include "tests/support/tempdir.hpp"

namespace tess::testing {

// Terminal output as the display writes it.
inline std::string cup(int column, int row)
{
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}
inline std::string sgr(int a)
{
    std::string s = "\x1b[0;";
    if (a & 0x80) s += "5;";
    s += "3" + std::to_string(a & 7) + ";";
    if (a & 8) s += "1;";
    s += "4" + std::to_string((a >> 4) & 7) + "m";
    return s;
}
inline const std::string bell = "\x07";

// The letter of board column i.
inline char letterof(int i) { return static_cast<char>(i < 26 ? 'A' + i : 'a' + (i - 26)); }

// A board square as the panel and the cursor label write it: column letter,
// row counted from 1.
inline std::string square(int x, int y) { return letterof(x) + std::to_string(y + 1); }

// The output a run should write, built step by step. attr follows the rule
// of the colour primitive: a sequence only when the attribute changes, the
// terminal starting in 7.
struct Expected {
    std::string bytes;
    int lastattr = 7;

    Expected& attr(int a)
    {
        a &= 255;
        if (a != lastattr) bytes += sgr(a);
        lastattr = a;
        return *this;
    }
    Expected& at(int column, int row)
    {
        bytes += cup(column, row);
        return *this;
    }
    Expected& text(std::string_view s)
    {
        bytes += s;
        return *this;
    }
    // The whole 80 x 25 screen in spaces, the cursor home before and after.
    Expected& clear()
    {
        at(1, 1);
        bytes += std::string(80 * 25, ' ');
        return at(1, 1);
    }
    Expected& ring()
    {
        bytes += bell;
        return *this;
    }
};

// How a character of a drawn board shows: its attribute and its glyph.
struct Look {
    int attr;
    char glyph;
};
using Legend = std::map<char, Look>;

// The looks under colour scheme 4 (the start scheme): walls bold black on
// yellow, empty plain floor white on yellow, empty goal floor white on blue,
// empty exit floor white on black, "@" bold blue, and the letters in the
// scheme's colours 6, 7, 8, 9 ...
inline const Legend startlooks{
    {'#', {0x38, '#'}}, {' ', {0x37, ' '}}, {'.', {0x47, ' '}}, {'*', {0x07, ' '}}, {'@', {0x3C, '@'}},
    {'A', {0x36, 'A'}}, {'B', {0x37, 'B'}}, {'C', {0x38, 'C'}}, {'D', {0x39, 'D'}},
};

inline std::vector<std::string> splitrows(std::string_view rows)
{
    std::vector<std::string> out(1);
    for (char c : rows) {
        if (c == '|')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// The whole board: header of column letters, then every row with its
// number, rows joined by line feeds alone, ending in attribute 7.
inline void drawboard(Expected& e, std::string_view rows, const Legend& looks)
{
    std::vector<std::string> lines = splitrows(rows);
    std::size_t width = 0;
    for (const std::string& l : lines) width = std::max(width, l.size());
    e.at(1, 1).text("  ").attr(14);
    for (std::size_t x = 0; x < width; ++x) e.text(std::string(1, letterof(static_cast<int>(x))));
    e.text("\n");
    for (std::size_t y = 0; y < lines.size(); ++y) {
        char number[8];
        std::snprintf(number, sizeof number, "%2d", static_cast<int>(y + 1));
        e.attr(11).text(number);
        for (char c : lines[y]) {
            Look l = looks.at(c);
            e.attr(l.attr).text(std::string(1, l.glyph));
        }
        e.attr(7);
        if (y + 1 < lines.size()) e.text("\n");
    }
}

// One explored move of the panel: its letter, its squares as "(B2)-(C2)"
// and the best known solution through it ("" for none).
struct PanelLink {
    char letter;
    std::string squares;
    std::string depth;
};

struct Panel {
    int pos = 0;
    int moves = 0;
    std::string previous = "None";  // "None", "Broken link..." or "(B2)-(C2)"
    std::vector<PanelLink> links;
    bool won = false;
    bool full = false;

    Panel(int pos = 0, int moves = 0, std::string previous = "None", std::vector<PanelLink> links = {})
        : pos(pos), moves(moves), previous(std::move(previous)), links(std::move(links))
    {
    }
    Panel& winning()
    {
        won = true;
        return *this;
    }
    Panel& storefull()
    {
        full = true;
        return *this;
    }
};

inline void showpanel(Expected& e, const Panel& p)
{
    e.attr(7).at(50, 1).text("Moves: ").attr(11).text(std::to_string(p.moves));
    e.attr(7).at(50, 2).text("Previous move: ");
    if (p.previous == "None")
        e.attr(6).text("None");
    else
        e.attr(15).text(p.previous);
    int line = 3;
    for (const PanelLink& l : p.links) {
        e.attr(11).at(50, line++).text(std::string(1, l.letter) + ".");
        e.attr(15).text(l.squares + " " + l.depth);
    }
    if (p.links.empty()) e.at(50, line++).attr(15).text("No explored positions.");
    if (p.won) e.at(50, line++).attr(11).text("YOU HAVE WON!");
    if (p.full) e.at(50, line++).attr(11).text("Position space used up.");
    e.at(50, line).attr(7).text("Position in mem: ").attr(15).text("#" + std::to_string(p.pos));
}

// A full redraw: attribute 7, the cleared screen, the board and the panel.
inline void redraw(Expected& e, std::string_view rows, const Legend& looks, const Panel& p)
{
    e.attr(7).clear();
    drawboard(e, rows, looks);
    showpanel(e, p);
}

// The key step with the cursor on (x, y): its label at the panel's foot,
// then the terminal's cursor on the cell.
inline void label(Expected& e, int x, int y)
{
    e.at(50, 25).attr(15).text("(" + square(x, y) + ") ");
    e.at(x + 3, y + 2);
}
// The key step when the cursor has not moved: only the cursor placement.
inline void cursorat(Expected& e, int x, int y) { e.at(x + 3, y + 2); }

// What start-up writes before the first screen.
inline const std::string greeting = "Tessik Vantorel v1.0\n\nEnter name of file to analyze: ";

// The output of a fatal stop after the greeting.
inline std::string bailouttext(std::string_view message)
{
    return sgr(15) + "\n\n" + std::string(message) + "\n\nbring forth ye debugger!!";
}

// The numbers that follow each occurrence of marker in the output, in order:
// numbersafter(tail, "Position in mem: " + sgr(15) + "#") lists the
// positions that the full redraws showed.
inline std::vector<int> numbersafter(const std::string& output, const std::string& marker)
{
    std::vector<int> numbers;
    for (std::size_t p = output.find(marker); p != std::string::npos; p = output.find(marker, p + 1)) {
        std::size_t q = p + marker.size();
        int n = 0;
        while (q < output.size() && output[q] >= '0' && output[q] <= '9') n = 10 * n + (output[q++] - '0');
        numbers.push_back(n);
    }
    return numbers;
}

// The positions and their move counts as the panels of the redraws show them.
inline std::vector<int> positionsshown(const std::string& output)
{
    return numbersafter(output, "Position in mem: " + sgr(15) + "#");
}
inline std::vector<int> movesshown(const std::string& output) { return numbersafter(output, "Moves: " + sgr(11)); }

inline int bellsin(const std::string& output)
{
    return static_cast<int>(std::count(output.begin(), output.end(), '\a'));
}

// One link of an answer-file record.
struct LinkRecord {
    int target, fromx, fromy, tox, toy;
    bool operator==(const LinkRecord&) const = default;
};

// The records of an answer file, read by the byte layout of the file.
struct AnswerImage {
    std::string bytes;
    int recbytes = 0;

    AnswerImage(std::string file, int width, int height) : bytes(std::move(file)), recbytes(2 * (width * height + 63))
    {
    }

    int records() const { return bytes.size() < 8192 ? 0 : static_cast<int>((bytes.size() - 8192) / recbytes); }
    int byte(int n, int o) const { return static_cast<unsigned char>(bytes.at(8192 + n * recbytes + o)); }
    int word(int n, int o) const { return byte(n, o) | byte(n, o + 1) << 8; }
    int moves(int n) const { return word(n, 0); }
    int parent(int n) const { return word(n, 2); }
    int won(int n) const { return byte(n, 4); }
    LinkRecord link(int n, int k) const
    {
        int o = 6 + 6 * k;
        return {word(n, o), byte(n, o + 2), byte(n, o + 3), byte(n, o + 4), byte(n, o + 5)};
    }
    // The used links, entries 0 upward to the first empty one.
    std::vector<LinkRecord> links(int n) const
    {
        std::vector<LinkRecord> v;
        for (int k = 0; k < 20 && word(n, 6 + 6 * k) != 0; ++k) v.push_back(link(n, k));
        return v;
    }
};

// Runs the built tessex in the directory with the input piped to it: the
// level name and the keys, and maybe arguments. What it writes to its
// standard error (mostly nothing, but a sanitizer's report) goes on to the
// test's as well.
inline RunResult runtessex(const TempDir& dir, const std::string& input, const std::vector<std::string>& args = {})
{
    std::vector<std::string> argv{TESSEX_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    RunResult r = runprogram(argv, {.cwd = dir.path(), .input = input});
    std::fwrite(r.err.data(), 1, r.err.size(), stderr);
    return r;
}

// The answer files of the directory by name.
inline std::map<std::string, std::string> answerfiles(const TempDir& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& f : std::filesystem::directory_iterator(dir.path()))
        if (f.path().extension() == ".AWR")
            files[f.path().filename().string()] = dir.read(f.path().filename().string());
    return files;
}

// What the keys `more` write after the run `before` (which ends in cursor
// mode, so that its end of input saves without writing anything). The
// answer files are the same before both runs.
inline std::string outputafter(const TempDir& dir, const std::string& before, const std::string& more)
{
    std::map<std::string, std::string> answers = answerfiles(dir);
    RunResult a = runtessex(dir, before);
    for (const auto& [name, bytes] : answerfiles(dir))
        if (!answers.count(name)) std::filesystem::remove(dir.path() / name);
    for (const auto& [name, bytes] : answers) dir.write(name, bytes);
    RunResult b = runtessex(dir, before + more);
    if (a.status != 0 || b.out.compare(0, a.out.size(), a.out) != 0)
        return "<the run without the keys is no prefix; its status " + std::to_string(a.status) + ">";
    return b.out.substr(a.out.size());
}

}  // namespace tess::testing

#endif
