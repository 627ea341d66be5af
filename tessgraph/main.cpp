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
#include "picture/pngimage.hpp"
#include "picture/storedboard.hpp"
#include "rules/level.hpp"
#include "tessgraph/dot.hpp"
#include "tessgraph/drawing.hpp"
#include "tessgraph/figures.hpp"
#include "tessgraph/page.hpp"
#include "tessgraph/selection.hpp"
#include "tessgraph/storegraph.hpp"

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
// The width of the figures on the page.
constexpr int pagefigurewidth = 60;

constexpr const char* usagetext =
    "Usage: tessgraph [options] NAME\n"
    "Shows the graph of positions that the answer file NAME.AWR holds (the\n"
    "level NAME beside it gives the board's size): its figures, or with\n"
    "--dot, --svg, --png or --html the graph drawn. NAME is found as tessex\n"
    "finds it, and may also end in .AWR.\n"
    "\n"
    "  --json          print the figures as one JSON object\n"
    "  --dot FILE      write the graph in Graphviz's DOT language\n"
    "  --svg FILE      draw the graph into an SVG picture\n"
    "  --png FILE      draw the graph into a PNG picture\n"
    "  --html FILE     write a page to browse the graph: its figures, the SVG\n"
    "                  picture to zoom and drag, and on a click a position's\n"
    "                  board as tessview --board draws it, its moves and links\n"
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
    "pixels; a picture whose labels would come out under 10 pixels high, or\n"
    "of more than 2000 positions, is compact: positions as dots (their\n"
    "numbers as tooltips in SVG), links without their moves. The page holds\n"
    "the board of every drawn position up to 300 of them, beyond that those\n"
    "of the start, the won positions and the solution; it fetches nothing\n"
    "from the network.\n"
    "\n"
    "Exit status: 0 done; 1 a missing or damaged file, a position not\n"
    "stored, no solution for --solution or an output not written; 2 a bad\n"
    "option.\n";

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
    optlevels,
    opthelp,
    optversion
};

const option longoptions[] = {
    {"json", no_argument, nullptr, optjson},           {"dot", required_argument, nullptr, optdot},
    {"svg", required_argument, nullptr, optsvg},       {"png", required_argument, nullptr, optpng},
    {"html", required_argument, nullptr, opthtml},     {"layout", required_argument, nullptr, optlayout},
    {"depth", required_argument, nullptr, optdepth},   {"around", required_argument, nullptr, optaround},
    {"radius", required_argument, nullptr, optradius}, {"solution", no_argument, nullptr, optsolution},
    {"levels", no_argument, nullptr, optlevels},       {"help", no_argument, nullptr, opthelp},
    {"version", no_argument, nullptr, optversion},     {nullptr, 0, nullptr, 0},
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
// the level the page's boards are drawn over), the store and its graph.
struct Loaded {
    std::unique_ptr<Board> board;
    std::unique_ptr<PosStore> store;
    StoreGraph graph;
};

// The level's board size, then the graph its answer file holds.
Loaded loadgraph(const LevelPath& level, std::string_view given)
{
    auto board = std::make_unique<Board>();
    const std::string& name = level.answerstem;
    const std::string& levelpath = level.level;
    int mixedline = 0;
    if (!readleveltext(*board, levelpath, &mixedline)) fail(notfoundproblem("tessgraph", given, level, errno));
    if (mixedline != 0)
        std::fputs(messageline("tessgraph", problemat(levelpath, mixedlinereason(mixedline))).c_str(), stderr);
    measurelevel(*board);
    if (!levelfits(*board)) fail(problemat(levelpath, toolargereason(board->boardwidth, board->boardheight, maxside)));
    auto store = std::make_unique<PosStore>();
    std::string answerpath = answername(name);
    switch (readanswers(*store, *board, name)) {
        case AnswerLoad::fresh:
        case AnswerLoad::unreadable: fail(systemproblem("open", answerpath, errno));
        case AnswerLoad::damaged: fail(problemat(answerpath, damagedreason));
        case AnswerLoad::loaded: break;
    }
    parselevel(*board);
    StoreGraph g = readgraph(*store);
    return {std::move(board), std::move(store), std::move(g)};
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

int draw(const Options& o, const Loaded& l, const Figures& f)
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

    bool tostdout = false;
    for (const Output& out : o.outputs) tostdout = tostdout || out.path == stdoutname;
    int status = exitdone;
    for (std::size_t i = 0; i < o.outputs.size(); ++i) {
        const Output& out = o.outputs[i];
        if (!put(out, bytes[i])) {
            status = exitfailed;
            continue;
        }
        if (o.json || tostdout) continue;
        std::printf("Wrote %s: %s", out.path.c_str(), drawn.c_str());
        if (out.format != "dot") std::printf(", %s", layout.c_str());
        if (out.format == "html") std::printf(", %d %s", boardcount, boardcount == 1 ? "board" : "boards");
        std::printf(".\n");
    }
    if (o.json) std::fputs(figuresjson(f).c_str(), stdout);
    return finished(status);
}

}  // namespace

int main(int argc, char** argv)
{
    // A file that may not grow (ulimit -f) fails the write, as a full disk
    // does: a message, and no half-written or temporary file left.
    std::signal(SIGXFSZ, SIG_IGN);
    Options o = parseoptions(argc, argv);
    Loaded l = loadgraph(o.level, o.given);
    Figures f = countgraph(l.graph);
    checkfull(*l.store);
    f.storefull = l.store->storefull != 0;
    if (f.storefull) f.explored = explorednote(answername(o.name));
    if (!o.outputs.empty()) return draw(o, l, f);
    if (o.json)
        std::fputs(figuresjson(f).c_str(), stdout);
    else
        std::fputs(figurestext(f, terminalwidth()).c_str(), stdout);
    return finished(exitdone);
}
