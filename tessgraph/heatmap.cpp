// Drawing the heat map. The counts are gathered into the cells first (a
// cell takes a run of moves where there are more than pixels), then each
// cell that holds positions is one rectangle; the marks come after the
// cells so that they are drawn over them.
#include "tessgraph/heatmap.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace tess {

namespace {

// The room around the cells: the title over them, the axis under them and
// to the left, the key to the right.
constexpr int leftroom = 74;
constexpr int toproom = 78;
constexpr int bottomroom = 56;
constexpr int rightroom = 150;
constexpr int narrowest = 760;  // so that the title fits
constexpr int largestcell = 18;
constexpr int deadgap = 8;

constexpr Colour ink{0x22, 0x22, 0x22};
constexpr Colour grey{0x88, 0x88, 0x88};
constexpr Colour wongold{0xd4, 0xa0, 0x17};
constexpr Colour solutionred{0xc0, 0x39, 0x2b};

std::string plural(std::int64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The step between labelled moves on an axis: 1, 2, 5, 10, 20, ... so that
// labels stand at least `apart` pixels from each other.
std::int64_t labelstep(double pixelspermove, double apart)
{
    for (std::int64_t step = 1;; step *= 10)
        for (std::int64_t k : {1, 2, 5})
            if (static_cast<double>(k * step) * pixelspermove >= apart) return k * step;
}

struct Bin {
    std::int64_t count = 0;
    bool won = false;       // holds a won position
    bool solution = false;  // holds a position on a shortest solution
    std::uint32_t depthfrom = 0, depthto = 0, towinfrom = 0, towinto = 0;
};

}  // namespace

std::string tabletitle(const TableFigures& f)
{
    std::string out = plural(f.winnable, "position reaches", "positions reach") + " a win, " + std::to_string(f.won) +
                      " of them won; " + plural(f.dead, "is dead", "are dead") + ".\n";
    if (f.shortest < 0) return out + "No position reaches a win from the start.";
    out += "Shortest solution: " + plural(f.shortest, "move", "moves") + ", " + f.solutions +
           (f.solutions == "1" ? " of that length" : " different ones") +
           "; forced moves: " + std::to_string(f.forced) + "; traps: " + std::to_string(f.traps) + ".";
    return out;
}

HeatMap heatmap(const TableScan& s, const TableFigures& f, const std::string& name)
{
    HeatMap m;
    const std::int64_t columns = std::int64_t{s.maxdepth} + 1;
    const std::int64_t rows = std::max<std::int64_t>(s.maxtowin + 1, 1);
    const bool deadband = f.dead > 0;
    const int plotwidth = maxheatside - leftroom - rightroom;
    const int plotheight = maxheatside - toproom - bottomroom - (deadband ? deadgap : 0);
    // Moves a cell takes each way, and the pixels of a cell.
    const std::int64_t across = (columns + plotwidth - 1) / plotwidth;
    const std::int64_t up = (rows + 1 + plotheight - 1) / plotheight;
    m.columns = static_cast<int>((columns + across - 1) / across);
    m.rows = static_cast<int>((rows + up - 1) / up);
    const int bands = m.rows + (deadband ? 1 : 0);
    int cellw = std::clamp(plotwidth / m.columns, 1, largestcell);
    int cellh = std::clamp(plotheight / bands, 1, largestcell);
    if (across == 1 && up == 1) cellw = cellh = std::min(cellw, cellh);

    std::map<std::pair<int, int>, Bin> bins;  // (column, row), row -1 the dead band
    std::int64_t fullest = 1;
    for (const HeatCell& c : s.cells) {
        const int column = static_cast<int>(c.depth / across);
        const bool dead = c.towin == nowinmoves;
        const int row = dead ? -1 : static_cast<int>(c.towin / up);
        Bin& b = bins[{column, row}];
        b.count += c.count;
        b.won = b.won || c.towin == 0;
        b.solution = b.solution || (!dead && f.shortest >= 0 && std::int64_t{c.depth} + c.towin == f.shortest);
        fullest = std::max(fullest, b.count);
    }

    const int plotw = m.columns * cellw;
    const int ploth = m.rows * cellh;
    const int gridtop = toproom + (deadband ? cellh + deadgap : 0);
    Canvas& cv = m.canvas;
    cv.width = std::max(narrowest, leftroom + plotw + rightroom);
    cv.height = gridtop + ploth + bottomroom;
    cv.title = name + ": positions by moves from the start and to a win";

    // The title and its figures.
    Shape& head = cv.text(12, 24, name + ": every position by its moves from the start and to a win", 17);
    head.bold = true;
    head.fill = ink;
    head.classes = "title";
    {
        std::string lines =
            plural(f.positions, "position", "positions") + " reachable from the start; " + tabletitle(f);
        double y = 46;
        for (std::size_t at = 0; at <= lines.size();) {
            std::size_t end = lines.find('\n', at);
            if (end == std::string::npos) end = lines.size();
            Shape& t = cv.text(12, y, lines.substr(at, end - at), 13);
            t.fill = ink;
            t.classes = "title";
            y += 17;
            at = end + 1;
        }
    }

    auto cellx = [&](int column) { return static_cast<double>(leftroom + column * cellw); };
    auto celly = [&](int row) {
        return row < 0 ? static_cast<double>(toproom) : static_cast<double>(gridtop + (m.rows - 1 - row) * cellh);
    };
    auto range = [](std::uint32_t from, std::uint32_t to) {
        return from == to ? std::to_string(from) : std::to_string(from) + " to " + std::to_string(to);
    };

    // A frame round the grid and the dead band.
    Shape& frame = cv.rect(leftroom - 0.5, gridtop - 0.5, plotw + 1, ploth + 1, {});
    frame.filled = false;
    frame.strokewidth = 1;
    frame.stroke = {0xcc, 0xcc, 0xcc};
    if (deadband) {
        Shape& band = cv.rect(leftroom - 0.5, toproom - 0.5, plotw + 1, cellh + 1, {});
        band.filled = false;
        band.strokewidth = 1;
        band.stroke = {0xcc, 0xcc, 0xcc};
        Shape& label = cv.text(leftroom - 6, toproom + cellh / 2.0 + 4, "no win", 11, Anchor::end);
        label.fill = solutionred;
    }

    for (auto& [at, b] : bins) {
        const auto [column, row] = at;
        b.depthfrom = static_cast<std::uint32_t>(column * across);
        b.depthto = static_cast<std::uint32_t>(std::min<std::int64_t>((column + 1) * across, columns) - 1);
        b.towinfrom = static_cast<std::uint32_t>(std::max(row, 0) * up);
        b.towinto = static_cast<std::uint32_t>(std::min<std::int64_t>((std::max(row, 0) + 1) * up, rows) - 1);
        Shape& r = cv.rect(cellx(column), celly(row), cellw, cellh, heatcolour(b.count, fullest, row < 0));
        r.classes = row < 0 ? "cell dead" : "cell";
        const std::string moves =
            "moves from the start: " + range(b.depthfrom, b.depthto) + "; " +
            (row < 0 ? std::string("no win") : "moves to a win: " + range(b.towinfrom, b.towinto));
        r.tooltip = plural(b.count, "position", "positions") + "; " + moves;
        r.data = {{"depth", std::to_string(b.depthfrom)},
                  {"depthto", std::to_string(b.depthto)},
                  {"towin", row < 0 ? "none" : std::to_string(b.towinfrom)},
                  {"towinto", row < 0 ? "none" : std::to_string(b.towinto)},
                  {"count", std::to_string(b.count)}};
    }

    // The marks: the cells of wins in gold, those of the shortest
    // solutions in red with a line along them, and the start ringed.
    const double outline = cellw >= 6 && cellh >= 6 ? 2 : 1;
    for (const auto& [at, b] : bins) {
        if (!b.won && !b.solution) continue;
        Shape& r = cv.rect(cellx(at.first) + outline / 2, celly(at.second) + outline / 2, cellw - outline,
                           cellh - outline, {});
        r.filled = false;
        r.strokewidth = outline;
        r.stroke = b.solution ? solutionred : wongold;
        r.classes = b.solution ? "mark solution" : "mark won";
    }
    auto centre = [&](std::int64_t depth, std::uint32_t towin) {
        const int column = static_cast<int>(depth / across);
        const int row = towin == nowinmoves ? -1 : static_cast<int>(towin / up);
        return std::pair{cellx(column) + cellw / 2.0, celly(row) + cellh / 2.0};
    };
    const std::uint32_t starttowin = f.shortest < 0 ? nowinmoves : static_cast<std::uint32_t>(f.shortest);
    const auto [sx, sy] = centre(0, starttowin);
    if (f.shortest > 0) {
        const auto [ex, ey] = centre(f.shortest, 0);
        Shape& l = cv.line(sx, sy, ex, ey, solutionred, 1.5);
        l.dashed = true;
        l.classes = "mark solution";
    }
    Shape& ring = cv.circle(sx, sy, std::max(cellw, cellh) * 0.75 + 4, ink, 2);
    ring.classes = "mark start";
    Shape& startlabel = cv.text(sx + std::max(cellw, cellh) * 0.75 + 8, sy + 4, "start", 12);
    startlabel.fill = ink;
    startlabel.bold = true;

    // The axes: labelled moves under the grid and to its left.
    const std::int64_t xstep = labelstep(static_cast<double>(cellw) / static_cast<double>(across), 36);
    for (std::int64_t d = 0; d < columns; d += xstep) {
        const double x = cellx(static_cast<int>(d / across)) + cellw / 2.0;
        cv.line(x, gridtop + ploth + 1, x, gridtop + ploth + 5, grey, 1);
        Shape& t = cv.text(x, gridtop + ploth + 17, std::to_string(d), 11, Anchor::middle);
        t.fill = ink;
    }
    const std::int64_t ystep = labelstep(static_cast<double>(cellh) / static_cast<double>(up), 16);
    for (std::int64_t d = 0; d < rows && s.maxtowin >= 0; d += ystep) {
        const double y = celly(static_cast<int>(d / up)) + cellh / 2.0;
        cv.line(leftroom - 5, y, leftroom - 1, y, grey, 1);
        Shape& t = cv.text(leftroom - 8, y + 4, std::to_string(d), 11, Anchor::end);
        t.fill = ink;
    }
    Shape& xtitle = cv.text(leftroom + plotw / 2.0, gridtop + ploth + 38, "moves from the start", 13, Anchor::middle);
    xtitle.fill = ink;
    Shape& ytitle = cv.text(20, gridtop + ploth / 2.0, "moves to a win", 13, Anchor::middle);
    ytitle.upwards = true;
    ytitle.fill = ink;

    // The key: the shades of a few counts, and the marks.
    const double keyx = leftroom + plotw + 24;
    double keyy = gridtop;
    Shape& keytitle = cv.text(keyx, keyy + 10, "positions in a cell", 12);
    keytitle.fill = ink;
    keyy += 18;
    std::vector<std::int64_t> shown;
    for (std::int64_t v = 1; v < fullest; v *= 10) shown.push_back(v);
    shown.push_back(fullest);
    for (std::int64_t v : shown) {
        cv.rect(keyx, keyy, 14, 14, heatcolour(v, fullest, false));
        if (deadband) cv.rect(keyx + 16, keyy, 14, 14, heatcolour(v, fullest, true));
        Shape& t = cv.text(keyx + (deadband ? 36 : 20), keyy + 11, std::to_string(v), 11);
        t.fill = ink;
        keyy += 17;
    }
    if (deadband) {
        Shape& t = cv.text(keyx, keyy + 10, "red: dead", 11);
        t.fill = ink;
        keyy += 16;
    }
    keyy += 10;
    struct KeyMark {
        Colour colour;
        const char* words;
    };
    for (const KeyMark& k : {KeyMark{wongold, "won"}, KeyMark{solutionred, "on a shortest"}}) {
        Shape& r = cv.rect(keyx + 1, keyy + 1, 12, 12, {});
        r.filled = false;
        r.strokewidth = 2;
        r.stroke = k.colour;
        Shape& t = cv.text(keyx + 20, keyy + 11, k.words, 11);
        t.fill = ink;
        keyy += 17;
    }
    Shape& solutiontail = cv.text(keyx + 20, keyy + 5, "solution", 11);
    solutiontail.fill = ink;
    cv.height = std::max(cv.height, static_cast<int>(keyy) + 16);
    return m;
}

}  // namespace tess
