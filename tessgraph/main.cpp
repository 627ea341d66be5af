// tessgraph: shows the graph of positions that a level's answer file holds,
// in figures (its size, its wins, its dead ends, its positions by move
// count) or drawn: as DOT text, or laid out and drawn by Graphviz into SVG
// and PNG pictures, whole or the part that the user picks; or as a page to
// browse, the picture with every position's board as the viewer draws it.
#include <getopt.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commandline/commandline.hpp"
#include "commandline/standardoutput.hpp"
#include "files/answerfile.hpp"
#include "files/explorednote.hpp"
#include "files/levelfile.hpp"
#include "files/levelname.hpp"
#include "files/messages.hpp"
#include "files/outputfile.hpp"
#include "files/tablefile.hpp"
#include "graph/leveltable.hpp"
#include "picture/pngimage.hpp"
#include "picture/storedboard.hpp"
#include "rules/level.hpp"
#include "rules/movesearch.hpp"
#include "rules/relabel.hpp"
#include "tessgraph/dot.hpp"
#include "tessgraph/drawing.hpp"
#include "tessgraph/figures.hpp"
#include "tessgraph/heatmap.hpp"
#include "tessgraph/page.hpp"
#include "tessgraph/selection.hpp"
#include "tessgraph/solutiongraph.hpp"
#include "tessgraph/storegraph.hpp"
#include "tessgraph/tablepictures.hpp"
#include "tessgraph/tablescan.hpp"

namespace {

using namespace tess;

constexpr int exitdone = 0;
constexpr int exitfailed = 1;

// How a picture is laid out: in layers by moves while that stays readable,
// up to this many positions, this many on the widest rank, and a laid-out
// picture at most this many times as wide as high (or as high as wide);
// else by the force layout, with labels up to this many positions (the
// layered layout takes minutes beyond them, the force layout's overlap
// removal many seconds), compact beyond them.
constexpr int layeredpositions = 300;
constexpr int layeredrank = 40;
constexpr double layeredaspect = 4;
constexpr int labelledpositions = 2000;
constexpr double forceaspect = 6;
// A label is drawn only where it comes out at least this many pixels high
// in the PNG; the edges' labels are the smaller, the positions' those of
// the force layout.
constexpr double labelpixels = 10;
constexpr double edgefont = 9;
constexpr double nodefont = 10;
// What the colours of a picture mean where the table gives them.
constexpr const char* colourkey =
    "filled by moves to a win from the level's table: gold won, green near, violet far; grey dead; "
    "dashed: not explored";
// The width of the figures on the page.
constexpr int pagefigurewidth = 60;

constexpr const char* usagetext =
    "Usage: tessgraph [options] NAME\n"
    "Shows the graph of positions that the answer file NAME.AWR holds (the\n"
    "level NAME beside it gives the board's size): its figures, or with\n"
    "--dot, --svg, --png or --html the graph drawn. Where the level's table\n"
    "NAME.TAB is there (tessolve --table makes it), its figures follow, the\n"
    "pictures and the page colour each position by its moves to a win, and\n"
    "--map and --solutions draw the table. NAME is found as tessex finds it,\n"
    "and may also end in .AWR.\n"
    "\n"
    "  --json          print the figures as one JSON object\n"
    "  --dot FILE      write the graph in Graphviz's DOT language\n"
    "  --svg FILE      draw the graph into an SVG picture\n"
    "  --png FILE      draw the graph into a PNG picture\n"
    "  --html FILE     write a page to browse the graph: its figures, the SVG\n"
    "                  picture to zoom and drag, and on a click a position's\n"
    "                  board as tessview --board draws it, its moves and links;\n"
    "                  with the table also its heat map\n"
    "  --map           --svg and --png draw the table's heat map: every\n"
    "                  position by its moves from the start (across) and to a\n"
    "                  win (up), the dead ones apart\n"
    "  --solutions     --dot, --svg and --png draw the table's graph of every\n"
    "                  shortest solution, each position labelled with how many\n"
    "                  of them pass through it\n"
    "  --layout NAME   dot (in layers by moves) or sfdp (a force layout); by\n"
    "                  default dot where its picture stays readable, else sfdp\n"
    "  --depth D       draw only the positions of at most D moves\n"
    "  --around P      draw only the positions within R links of position P\n"
    "  --radius R      the R of --around (default 1)\n"
    "  --solution      draw only the shortest known solution and the\n"
    "                  positions one link off it\n"
    "  --levels        list the levels that a NAME without a directory finds\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "\n"
    "A FILE of - is standard output. Links count either way for --around and\n"
    "--solution; --depth, --around and --solution together keep what all of\n"
    "them keep, in the pictures and on the page. No side of a PNG passes 8000\n"
    "pixels, nor 2000 for --map and --solutions; a picture whose labels would\n"
    "come out under 10 pixels high, or of more than 2000 positions, is\n"
    "compact: positions as dots (their numbers as tooltips in SVG), links\n"
    "without their moves. The page holds the board of every drawn position up\n"
    "to 300 of them, beyond that those of the start, the won positions and\n"
    "the solution; it fetches nothing from the network. --map and\n"
    "--solutions need the table and no answer file.\n"
    "\n"
    "Exit status: 0 done; 1 a missing or damaged file (a table that is there\n"
    "but cannot be used among them: what needs no table is still done), a\n"
    "position not stored, no solution for --solution or --solutions, or an\n"
    "output not written; 2 a bad option.\n";

constexpr const char* stdoutname = "-";

struct Output {
    std::string format;  // "dot", "svg", "png" or "html"
    std::string path;
};

struct Options {
    std::string given;  // the level's name as given
    LevelPath level;
    std::string name;  // the level's path without its extension
    bool json = false;
    std::vector<Output> outputs;
    std::string layout;
    Selection selection;
    bool radiusgiven = false;
    bool map = false;        // the outputs draw the table's heat map
    bool solutions = false;  // the outputs draw the table's shortest solutions
};

[[noreturn]] void usageerror(const std::string& message) { tess::usageerror("tessgraph", message); }

// The status of a run whose output on standard output is complete: a
// failure to deliver it (a full disk, a closed pipe) fails the run.
int finished(int status) { return tess::flushedoutput("tessgraph", status, exitfailed); }

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "tessgraph: %s\n", message.c_str());
    std::exit(exitfailed);
}

// A whole number from 0 to 65535, digits only.
bool parsenumber(const char* text, int& value)
{
    if (*text == '\0') return false;
    long v = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
        v = 10 * v + (*c - '0');
        if (v > 65535) return false;
    }
    value = static_cast<int>(v);
    return true;
}

// The level a name stands for: an answer file's name (ending in ".AWR" in
// any case) names the level beside it.
LevelPath levelof(std::string_view a)
{
    if (a.size() > 4) {
        std::string end(a.substr(a.size() - 4));
        for (char& c : end) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (end == ".AWR") a.remove_suffix(4);
    }
    return findlevel(a);
}

enum : int {
    optjson = firstlongvalue,
    optdot,
    optsvg,
    optpng,
    opthtml,
    optlayout,
    optdepth,
    optaround,
    optradius,
    optsolution,
    optmap,
    optsolutions,
    optlevels,
    opthelp,
    optversion
};

const option longoptions[] = {
    {"json", no_argument, nullptr, optjson},
    {"dot", required_argument, nullptr, optdot},
    {"svg", required_argument, nullptr, optsvg},
    {"png", required_argument, nullptr, optpng},
    {"html", required_argument, nullptr, opthtml},
    {"layout", required_argument, nullptr, optlayout},
    {"depth", required_argument, nullptr, optdepth},
    {"around", required_argument, nullptr, optaround},
    {"radius", required_argument, nullptr, optradius},
    {"solution", no_argument, nullptr, optsolution},
    {"map", no_argument, nullptr, optmap},
    {"solutions", no_argument, nullptr, optsolutions},
    {"levels", no_argument, nullptr, optlevels},
    {"help", no_argument, nullptr, opthelp},
    {"version", no_argument, nullptr, optversion},
    {nullptr, 0, nullptr, 0},
};

std::string optionname(int value)
{
    for (const option* o = longoptions; o->name != nullptr; ++o)
        if (o->val == value) return std::string("--") + o->name;
    return {};
}

Options parseoptions(int argc, char** argv)
{
    Options o;
    auto number = [&](int option) {
        int v = 0;
        if (!parsenumber(optarg, v)) usageerror(optionname(option) + " needs a whole number from 0 to 65535");
        return v;
    };
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, ":", longoptions, nullptr)) != -1;) {
        switch (c) {
            case opthelp: std::fputs(usagetext, stdout); std::exit(finished(exitdone));
            case optversion: std::printf("tessgraph %s\n", TESS_VERSION); std::exit(finished(exitdone));
            case optlevels: std::fputs(levellisting(listlevels()).c_str(), stdout); std::exit(finished(exitdone));
            case optjson: o.json = true; break;
            case optdot:
            case optsvg:
            case optpng:
            case opthtml: {
                std::string path = optarg;
                if (path.empty()) usageerror(optionname(c) + " needs a file name");
                o.outputs.push_back({optionname(c).substr(2), path});
                break;
            }
            case optlayout:
                o.layout = optarg;
                if (o.layout != "dot" && o.layout != "sfdp") usageerror("--layout is dot or sfdp");
                break;
            case optdepth: o.selection.maxdepth = number(c); break;
            case optaround: o.selection.around = number(c); break;
            case optradius:
                o.selection.radius = number(c);
                o.radiusgiven = true;
                break;
            case optsolution: o.selection.solution = true; break;
            case optmap: o.map = true; break;
            case optsolutions: o.solutions = true; break;
            default:
                if (c == ':' && (optopt == optdot || optopt == optsvg || optopt == optpng || optopt == opthtml))
                    usageerror(optionname(optopt) + " needs a file name");
                usageerror(optionproblem(c, argv, longoptions));
        }
    }
    if (optind >= argc) usageerror("no level name");
    std::string_view given = argv[optind++];
    if (optind < argc) usageerror("only one level name");
    if (given.empty()) usageerror("the level name is empty");
    o.given = given;
    o.level = levelof(given);
    o.name = o.level.answerstem;
    if (o.radiusgiven && o.selection.around < 0) usageerror("--radius goes with --around");
    bool selects = o.selection.maxdepth >= 0 || o.selection.around >= 0 || o.selection.solution;
    if (o.map && o.solutions) usageerror("--map and --solutions draw different pictures; give one of them");
    if (o.map || o.solutions) {
        const std::string option = o.map ? "--map" : "--solutions";
        if (selects || !o.layout.empty())
            usageerror(
                option +
                " draws the whole table; --depth, --around, --solution and --layout choose in the answer file's graph");
        if (o.outputs.empty())
            usageerror(option + (o.map ? " draws into --svg or --png" : " draws into --dot, --svg or --png"));
        for (const Output& out : o.outputs)
            if (out.format == "html" || (o.map && out.format == "dot"))
                usageerror(option + " draws no " + (out.format == "html" ? "page" : "DOT text") +
                           "; the page and the DOT text show the answer file's graph");
    }
    if (o.outputs.empty() && (selects || !o.layout.empty()))
        usageerror("--depth, --around, --solution and --layout choose what --dot, --svg, --png and --html draw");
    int tostdout = 0;
    for (const Output& out : o.outputs) tostdout += out.path == stdoutname;
    if (tostdout > 1) usageerror("only one output can go to standard output");
    if (tostdout > 0 && o.json) usageerror("--json and an output to standard output cannot share it");
    // A drawing must never take the place of the level or its saved graph.
    for (const Output& out : o.outputs)
        for (const std::string& own : {o.level.level, answername(o.name)})
            if (samefile(out.path, own))
                usageerror(problemat(out.path, "the level's own file; it is not written over"));
    return o;
}

// The width of the terminal on standard output, else $COLUMNS, else 80.
int terminalwidth()
{
    winsize ws{};
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    int columns = 0;
    if (const char* c = std::getenv("COLUMNS"); c != nullptr && parsenumber(c, columns) && columns > 0) return columns;
    return 80;
}

// A level and its answer file as loaded: the level's board (its size, and
// the level the page's boards are drawn over), its start as the table names
// it, and the store and its graph; no store where the answer file is not
// there (answererror says why).
struct Loaded {
    std::unique_ptr<Board> board;
    std::unique_ptr<Board> start;
    std::unique_ptr<PosStore> store;
    StoreGraph graph;
    std::string answererror;
};

// The level's board size, then the graph its answer file holds.
Loaded loadgraph(const LevelPath& level, std::string_view given)
{
    Loaded l;
    l.board = std::make_unique<Board>();
    Board& board = *l.board;
    const std::string& name = level.answerstem;
    const std::string& levelpath = level.level;
    int mixedline = 0;
    if (!readleveltext(board, levelpath, &mixedline)) fail(notfoundproblem("tessgraph", given, level, errno));
    if (mixedline != 0)
        std::fputs(messageline("tessgraph", problemat(levelpath, mixedlinereason(mixedline))).c_str(), stderr);
    measurelevel(board);
    if (!levelfits(board)) fail(problemat(levelpath, toolargereason(board.boardwidth, board.boardheight, maxside)));
    l.store = std::make_unique<PosStore>();
    std::string answerpath = answername(name);
    switch (readanswers(*l.store, board, name)) {
        case AnswerLoad::fresh:
            // Without it only the table can be shown.
            if (errno != ENOENT) fail(systemproblem("open", answerpath, errno));
            l.answererror = systemproblem("open", answerpath, errno);
            l.store.reset();
            break;
        case AnswerLoad::unreadable: fail(systemproblem("open", answerpath, errno));
        case AnswerLoad::damaged: fail(problemat(answerpath, damagedreason));
        case AnswerLoad::loaded: break;
    }
    parselevel(board);
    l.start = std::make_unique<Board>(board);
    relabelpieces(*l.start);
    if (l.store) l.graph = readgraph(*l.store);
    return l;
}

// The level's table as tessgraph uses it: the file mapped, its header
// read, every block checked and every record counted, and the stored
// positions looked up. A table that is there but cannot be used is said
// once, in `problem`, and left alone.
struct Table {
    std::string path;
    bool there = false;
    bool usable = false;
    std::string problem;  // "PATH: REASON" for a table that is there but cannot be used
    MappedFile file;
    LevelTable table;
    TableScan scan;
    std::vector<TableEntry> stored;  // by position index of the answer file's graph
};

void loadtable(Table& t, const Loaded& l, const std::string& stem, const std::string& given)
{
    t.path = tablename(stem);
    const std::string again = "; make it again with tessolve --table " + given;
    if (int e = t.file.open(t.path); e != 0) {
        if (e != ENOENT) {
            t.there = true;
            t.problem = systemproblem("open", t.path, e);
        }
        return;
    }
    t.there = true;
    std::string why;
    switch (readtable(t.table, t.file.bytes(), *l.start, why)) {
        case TableRead::good: break;
        case TableRead::damaged: t.problem = problemat(t.path, "the table is damaged: " + why + again); return;
        case TableRead::otherlevel:
            t.problem =
                problemat(t.path, "the table was made for another level, or for an older text of this one" + again);
            return;
    }
    if (!checkwholetable(t.table)) {
        t.problem =
            problemat(t.path, "the table is damaged: a block of its records does not match its checksum" + again);
        return;
    }
    if (!scantable(t.table, t.scan, why)) {
        t.problem = problemat(t.path, "the table is damaged: " + why + again);
        return;
    }
    if (l.store) {
        if (int missing = lookupstored(t.table, *l.store, *l.start, l.graph, t.stored); missing >= 0) {
            t.problem =
                problemat(t.path, "the table does not hold stored position #" +
                                      std::to_string(l.graph.positions[static_cast<std::size_t>(missing)].num) + again);
            t.stored.clear();
            return;
        }
    }
    t.usable = true;
}

// The graph's name in DOT: the level's name without its directory.
std::string graphname(const std::string& name)
{
    std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Writes one output; false after saying why it could not be written.
bool put(const Output& out, std::string_view bytes)
{
    if (out.path == stdoutname) {
        // A failure here is said once, by the check at the end of the run.
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        return true;
    }
    if (int e = writeoutput(out.path, bytes); e != 0) {
        std::fputs(messageline("tessgraph", systemproblem("write", out.path, e)).c_str(), stderr);
        return false;
    }
    return true;
}

// One way to lay a picture out.
struct Attempt {
    std::string layout;
    bool compact = false;
};

// The most kept positions of one move count.
int widestrank(const StoreGraph& g, const std::vector<char>& kept)
{
    std::map<int, int> ranks;
    int widest = 0;
    for (std::size_t i = 0; i < g.positions.size(); ++i)
        if (kept[i]) widest = std::max(widest, ++ranks[g.positions[i].moves]);
    return widest;
}

// The layouts to try in turn, the last taken whatever it looks like: the
// one asked for, with labels while it may be readable, else compact; or
// the layered layout, the force layout and the compact force layout, each
// while the graph is small enough for it.
std::vector<Attempt> layouts(const std::string& asked, int positions, int widest)
{
    std::vector<Attempt> a;
    if (!asked.empty()) {
        if (positions <= (asked == "dot" ? layeredpositions : labelledpositions)) a.push_back({asked, false});
        a.push_back({asked, true});
        return a;
    }
    if (positions <= layeredpositions && widest <= layeredrank) a.push_back({"dot", false});
    if (positions <= labelledpositions) a.push_back({"sfdp", false});
    a.push_back({"sfdp", true});
    return a;
}

// Whether a labelled layout is worth drawing: its labels of `font` points
// at least labelpixels high once scaled into the picture's bound, and,
// unless `aspect` is 0, no side more than `aspect` times the other.
bool readable(const Drawing& d, double font, double aspect)
{
    if (font * pixelsperpoint(d) < labelpixels) return false;
    double longer = std::max(d.width, d.height);
    double shorter = std::max(1.0, std::min(d.width, d.height));
    return aspect <= 0 || longer <= aspect * shorter;
}

// The board of each position index that `boards` flags, as PNG bytes.
std::vector<std::string> boardpictures(const Loaded& l, const std::vector<char>& boards)
{
    std::vector<std::string> pictures(boards.size());
    for (std::size_t i = 0; i < boards.size(); ++i) {
        if (!boards[i]) continue;
        tess::viewer::Image board = tess::viewer::storedboard(*l.store, *l.board, l.graph.positions[i].num);
        if (!tess::viewer::encodepng(board, pictures[i])) fail("cannot draw the boards: out of memory");
    }
    return pictures;
}

// The figures as the run prints them: the answer file's, then the table's
// where it can be used; as text or as one JSON object, the table's under
// "table".
std::string figuresoutput(const Options& o, const Loaded& l, const Figures& f, const Table& t)
{
    if (o.json) {
        std::string json = l.store ? figuresjson(f) : "{}\n";
        if (!t.usable) return json;
        std::string table = tablefiguresjson(t.table.figures);
        table.pop_back();
        json.resize(json.size() - 2);  // the closing brace and the line end
        return json + (l.store ? "," : "") + "\"table\":" + table + "}\n";
    }
    std::string text = l.store ? figurestext(f, terminalwidth()) : "";
    if (t.usable)
        text += (text.empty() ? "" : "\n") + std::string("The level's table, ") + t.path + ":\n" +
                tablefigurestext(t.table.figures);
    return text;
}

// Writes the outputs, each whole or not at all, and says which were
// written unless standard output carries an output or the JSON; the
// status, exitfailed where one could not be written.
int putall(const Options& o, const std::vector<std::string>& bytes, const std::vector<std::string>& wrote, int status)
{
    bool tostdout = false;
    for (const Output& out : o.outputs) tostdout = tostdout || out.path == stdoutname;
    for (std::size_t i = 0; i < o.outputs.size(); ++i) {
        const Output& out = o.outputs[i];
        if (!put(out, bytes[i])) {
            status = exitfailed;
            continue;
        }
        if (!o.json && !tostdout) std::printf("Wrote %s: %s.\n", out.path.c_str(), wrote[i].c_str());
    }
    return status;
}

int draw(const Options& o, const Loaded& l, const Figures& f, const Table& t, int status)
{
    const StoreGraph& g = l.graph;
    if (o.selection.around >= 0 && indexof(g, o.selection.around) < 0)
        fail(problemat(answername(o.name), "position #" + std::to_string(o.selection.around) + " is not stored"));
    if (o.selection.solution && f.solutionpath.empty())
        fail(problemat(answername(o.name), "no won position, so there is no solution to draw"));
    std::vector<char> kept = keptpositions(g, o.selection, f.solutionpath);
    int positions = 0;
    for (char k : kept) positions += k;
    int links = keptlinks(g, kept);

    DotStyle style;
    style.name = graphname(o.name);
    // A picture of a full store says that it holds only part of the search.
    if (const std::string note = storenote(f); !note.empty()) style.title = style.name + ": " + note;
    if (t.usable) {
        for (const TableEntry& e : t.stored) style.towin.push_back(e.distance);
        style.maxtowin = t.scan.maxtowin;
        style.title += std::string(style.title.empty() ? style.name + ": " : "\n") + colourkey;
    }
    std::vector<std::string> formats;
    // The page holds the SVG picture.
    for (const Output& out : o.outputs)
        if (out.format != "dot") formats.push_back(out.format == "html" ? "svg" : out.format);
    std::vector<Attempt> attempts = layouts(o.layout, positions, widestrank(g, kept));
    // The first layout that passes its test draws the pictures; the DOT
    // text names it. With no picture asked for, only a test that needs the
    // layout is laid out.
    Drawing drawing;
    Attempt chosen = attempts.back();
    for (std::size_t a = 0; a < attempts.size(); ++a) {
        const Attempt& at = attempts[a];
        bool last = a + 1 == attempts.size();
        if (formats.empty() && (last || at.layout != "dot" || !o.layout.empty())) {
            chosen = at;
            break;
        }
        DotStyle s = style;
        s.layout = at.layout;
        s.compact = at.compact;
        s.edgelabels = at.layout == "dot";
        double font = s.edgelabels ? edgefont : nodefont;
        double aspect = !o.layout.empty() ? 0 : at.layout == "dot" ? layeredaspect : forceaspect;
        LayoutTest test;
        if (!last) test = [font, aspect](const Drawing& d) { return readable(d, font, aspect); };
        drawing = drawdot(dottext(g, kept, f.solutionpath, s), at.layout, formats, test);
        if (!drawing.ok) fail("cannot draw the graph: " + drawing.error);
        if (drawing.accepted) {
            chosen = at;
            break;
        }
    }
    std::string drawn = std::to_string(positions) + (positions == 1 ? " position, " : " positions, ") +
                        std::to_string(links) + (links == 1 ? " link" : " links");
    std::string layout = chosen.layout + " layout" + (chosen.compact ? ", compact" : "");
    std::vector<char> boards;
    PageParts page;
    for (const Output& out : o.outputs)
        if (out.format == "html" && page.name.empty()) {
            boards = pageboards(g, kept, f.solutionpath);
            page.name = graphname(o.name);
            page.figures = figurestext(f, pagefigurewidth);
            page.drawn = drawn + ", " + layout;
            page.boards = boardpictures(l, boards);
            if (t.usable) {
                page.tablefigures = tablefigurestext(t.table.figures);
                page.heatmap = canvassvg(heatmap(t.scan, t.table.figures, page.name).canvas);
                for (const TableEntry& e : t.stored) {
                    page.towin.push_back(e.distance);
                    page.depth.push_back(e.depth);
                }
                page.shortest = t.table.figures.shortest;
            }
        }
    int boardcount = 0;
    for (char b : boards) boardcount += b;

    std::vector<std::string> bytes(o.outputs.size());
    std::size_t p = 0;
    style.layout = chosen.layout;
    for (std::size_t i = 0; i < o.outputs.size(); ++i) {
        const std::string& format = o.outputs[i].format;
        if (format == "dot") {
            bytes[i] = dottext(g, kept, f.solutionpath, style);
        } else if (format == "html") {
            page.svg = std::move(drawing.pictures[p++]);
            bytes[i] = graphpage(g, kept, f.solutionpath, page);
        } else {
            bytes[i] = std::move(drawing.pictures[p++]);
        }
    }

    std::vector<std::string> wrote;
    for (const Output& out : o.outputs) {
        std::string w = drawn;
        if (out.format != "dot") w += ", " + layout;
        if (out.format == "html") w += ", " + std::to_string(boardcount) + (boardcount == 1 ? " board" : " boards");
        wrote.push_back(w);
    }
    status = putall(o, bytes, wrote, status);
    if (o.json) std::fputs(figuresoutput(o, l, f, t).c_str(), stdout);
    return finished(status);
}

}  // namespace

// --map and --solutions: the table's pictures.
int drawtable(const Options& o, const Loaded& l, const Figures& f, const Table& t, int status)
{
    if (!t.there) fail(problemat(t.path, "there is no table of the level; make it with tessolve --table " + o.given));
    if (!t.usable) return finished(exitfailed);
    const std::string again = "; make it again with tessolve --table " + o.given;
    const TableFigures& figures = t.table.figures;
    const std::string name = graphname(o.name);
    std::vector<std::string> formats;
    for (const Output& out : o.outputs) formats.push_back(out.format);
    TablePictures p;
    if (o.map) {
        p = drawheatmap(t.scan, figures, name, formats);
    } else {
        auto moves = std::make_unique<MoveSearch>();
        const SolutionGraph g = solutiongraph(t.table, *l.start, *moves);
        switch (g.status) {
            case SolutionsMade::made: break;
            case SolutionsMade::nosolution:
                fail(problemat(t.path, "no win can be reached from the start, so there is no solution to draw"));
            case SolutionsMade::damaged:
                fail(problemat(t.path, "the table is damaged: a record holds a board that no position has" + again));
            case SolutionsMade::toomany:
                fail(problemat(o.level.level, "a move passes more boards than the move search holds"));
            case SolutionsMade::mismatch:
                fail(problemat(t.path, "the table does not match the level's moves: they give " + g.solutions +
                                           " shortest solutions and " + std::to_string(g.forced) +
                                           " forced moves, the table " + figures.solutions + " and " +
                                           std::to_string(figures.forced) + again));
        }
        p = drawsolutions(g, figures, name, formats);
    }
    if (!p.ok) fail("cannot draw the picture: " + p.error);
    std::vector<std::string> wrote;
    for (const Output& out : o.outputs)
        wrote.push_back(p.drawn + (out.format == "dot" || p.layout.empty() ? "" : ", " + p.layout));
    status = putall(o, p.pictures, wrote, status);
    if (o.json) std::fputs(figuresoutput(o, l, f, t).c_str(), stdout);
    return finished(status);
}

int main(int argc, char** argv)
{
    // A file that may not grow (ulimit -f) fails the write, as a full disk
    // does: a message, and no half-written or temporary file left.
    std::signal(SIGXFSZ, SIG_IGN);
    Options o = parseoptions(argc, argv);
    Loaded l = loadgraph(o.level, o.given);
    Table t;
    loadtable(t, l, o.name, o.given);
    // A table that cannot be used is said at once; what needs none is done.
    int status = exitdone;
    if (!t.problem.empty()) {
        std::fputs(messageline("tessgraph", t.problem).c_str(), stderr);
        status = exitfailed;
    }
    Figures f;
    if (l.store) {
        f = countgraph(l.graph);
        checkfull(*l.store);
        f.storefull = l.store->storefull != 0;
        if (f.storefull) f.explored = explorednote(answername(o.name));
    }
    if (o.map || o.solutions) return drawtable(o, l, f, t, status);
    if (!l.store && (!o.outputs.empty() || !t.usable)) fail(l.answererror);
    if (!o.outputs.empty()) return draw(o, l, f, t, status);
    std::fputs(figuresoutput(o, l, f, t).c_str(), stdout);
    return finished(status);
}
