// Writing the graph page. The page is built from fixed text (its style and
// its script, kept in files of their own under page/) and the graph's own
// data: the SVG as Graphviz drew it, and one JSON object with every drawn
// position's moves, parent, place on the solution, links both ways and
// board. Nothing the user named goes into the page unescaped; the data
// holds numbers, the moves' notation and base64.
#include "tessgraph/page.hpp"

#include <array>
#include <cstdio>

#include "graph/leveltable.hpp"
#include "rules/notation.hpp"
#include "tessgraph/pagescript.hpp"
#include "tessgraph/pagestyle.hpp"

namespace tess {

namespace {

// The page's policy: nothing may be fetched, only what the page holds runs.
constexpr const char* policy =
    "default-src 'none'; img-src data:; style-src 'unsafe-inline'; script-src 'unsafe-inline'; "
    "base-uri 'none'; form-action 'none'";

// The style and the script come from tessgraph/page/, embedded by the build.
constexpr std::string_view style(pagestyle, sizeof pagestyle);
constexpr std::string_view script(pagescript, sizeof pagescript);

// s as a JSON string that can stand inside a script element: the
// characters that could end the element or the string written as escapes.
std::string jsonstring(std::string_view s)
{
    // The surrounding quotes belong to the result, so callers paste it into the JSON as it is.
    // Reading the bytes as unsigned matters below: a negative char would pass the test for control
    // bytes and miss the one for high bytes.
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c > 0x7E) {
            // Each byte above 0x7E becomes its own "?", so a two-byte UTF-8 character gives two of
            // them. The result is therefore plain printable ASCII.
            out += '?';
        } else if (c == '"' || c == '\\' || c == '<' || c == '>' || c == '&' || c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Both link lists take their text from here, so a move reads the same under the position it leaves
// and the one it reaches.
std::string move(const GraphLink& l) { return movenotation(l.fromx, l.fromy, l.tox, l.toy); }

std::string movesjson(std::uint32_t n) { return n == nowinmoves ? std::string("null") : std::to_string(n); }

// The drawn positions as one JSON object, by posnum. With the table, each
// position has "towin" and "fromstart", and each move from it the moves to
// a win after it and whether it lies on a shortest solution: from a
// position on one, one move further from the start and one nearer a win.
std::string positionsjson(const StoreGraph& g, const std::vector<char>& kept, const std::vector<int>& path,
                          const PageParts& parts)
{
    const std::vector<std::string>& boards = parts.boards;
    const bool table = parts.towin.size() == g.positions.size() && parts.depth.size() == g.positions.size();
    auto towin = [&](std::size_t i) { return g.positions[i].won ? 0 : parts.towin[i]; };
    auto onsolution = [&](std::size_t i) {
        return parts.shortest >= 0 && towin(i) != nowinmoves &&
               std::int64_t{parts.depth[i]} + towin(i) == parts.shortest;
    };
    std::size_t count = g.positions.size();
    std::vector<int> step(count, -1);
    for (std::size_t j = 0; j < path.size(); ++j)
        if (int i = indexof(g, path[j]); i >= 0) step[static_cast<std::size_t>(i)] = static_cast<int>(j);
    // The links into each drawn position, in the order of their sources.
    std::vector<std::vector<std::pair<int, std::string>>> into(count);
    for (const GraphPosition& p : g.positions)
        for (const GraphLink& l : p.links)
            if (int t = indexof(g, l.target); t >= 0 && kept[static_cast<std::size_t>(t)])
                into[static_cast<std::size_t>(t)].emplace_back(p.num, move(l));

    std::string out = "{";
    bool first = true;
    for (std::size_t i = 0; i < count; ++i) {
        if (!kept[i]) continue;
        const GraphPosition& p = g.positions[i];
        out += first ? "\n" : ",\n";
        first = false;
        out += "\"" + std::to_string(p.num) + "\":{\"moves\":" + std::to_string(p.moves) +
               ",\"won\":" + (p.won ? "true" : "false") + ",\"parent\":" + std::to_string(p.parent) +
               ",\"step\":" + std::to_string(step[i]);
        if (table) out += ",\"towin\":" + movesjson(towin(i)) + ",\"fromstart\":" + std::to_string(parts.depth[i]);
        out += ",\"out\":[";
        for (std::size_t k = 0; k < p.links.size(); ++k) {
            out += (k ? ",[" : "[") + std::to_string(p.links[k].target) + "," + jsonstring(move(p.links[k]));
            if (const int t = indexof(g, p.links[k].target); table && t >= 0) {
                const auto j = static_cast<std::size_t>(t);
                const bool nearer = towin(j) != nowinmoves && towin(j) + 1 == towin(i);
                const bool best = onsolution(i) && parts.depth[j] == parts.depth[i] + 1 && nearer;
                out += "," + movesjson(towin(j)) + "," + (best ? "true" : "false");
            }
            out += "]";
        }
        out += "],\"in\":[";
        for (std::size_t k = 0; k < into[i].size(); ++k)
            out += (k ? ",[" : "[") + std::to_string(into[i][k].first) + "," + jsonstring(into[i][k].second) + "]";
        out += "]";
        if (i < boards.size() && !boards[i].empty())
            out += ",\"board\":" + jsonstring("data:image/png;base64," + base64(boards[i]));
        out += "}";
    }
    return out + "\n}";
}

// The SVG element of Graphviz's picture, without the XML declaration and
// the document type before it, which HTML has no place for.
std::string_view svgelement(std::string_view svg)
{
    // A match at the start of a line is preferred, so that the same letters earlier within a line,
    // as in a comment, are not taken for the element. The + 1 drops the line break itself.
    std::size_t at = svg.find("\n<svg");
    if (at != std::string_view::npos) return svg.substr(at + 1);
    at = svg.find("<svg");
    // Without an SVG element the view is empty and the script returns at its start. Otherwise the
    // result points into the caller's text and holds only as long as that text does.
    return at == std::string_view::npos ? std::string_view() : svg.substr(at);
}

}  // namespace

// The choice is made from the drawn positions alone, so the result never flags a position that
// kept does not. The page's own texts name the same three kinds of position, in graphpage's
// boardnote and its "noboard" paragraph; a change to the choice must reach both.
std::vector<char> pageboards(const StoreGraph& g, const std::vector<char>& kept, const std::vector<int>& path)
{
    // Adding up the flags counts the drawn positions only as long as each flag is 0 or 1.
    int drawn = 0;
    for (char k : kept) drawn += k;
    // The limit itself still counts as few: 300 drawn positions keep all their boards, 301 only
    // the chosen ones.
    if (drawn <= everyboard) return kept;
    std::vector<char> boards(g.positions.size(), 0);
    // The start is known by its posnum 0, not by its index.
    for (std::size_t i = 0; i < g.positions.size(); ++i)
        boards[i] = kept[i] && (g.positions[i].num == 0 || g.positions[i].won);
    // Copying the kept flag, rather than setting 1, leaves out solution positions that are not
    // drawn. It cannot clear a flag set above, since those were set only where kept is set too.
    // Posnums the graph lacks are skipped.
    for (int n : path)
        if (int i = indexof(g, n); i >= 0) boards[static_cast<std::size_t>(i)] = kept[static_cast<std::size_t>(i)];
    return boards;
}

std::string htmlescaped(std::string_view s)
{
    std::string out;
    for (unsigned char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default:
                if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F)
                    out += '?';
                else
                    out += static_cast<char>(c);
        }
    }
    return out;
}

std::string base64(std::string_view bytes)
{
    // The 65th element is the literal's terminating zero; the masks with 63 keep each index within
    // the 64 digits.
    static constexpr std::array<char, 65> digits{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"};
    std::string out;
    // Every started group of three bytes gives four characters: 4 bytes make (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // left is at least 1 here, so the first byte exists; the other two are read only when left
        // says so, and otherwise count as zero bits.
        std::size_t left = bytes.size() - i;
        // Without the step through unsigned char a byte from 0x80 up could be sign-extended and
        // spill ones over the bits of its neighbours.
        unsigned long v = static_cast<unsigned long>(static_cast<unsigned char>(bytes[i])) << 16;
        if (left > 1) v |= static_cast<unsigned long>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (left > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
        // The shifts bind tighter than the &, so each line takes six bits, the highest first. The
        // single byte "M" (0x4D) gives v = 0x4D0000, hence the digits 19 and 16, "T" and "Q", and
        // with two "=" for the missing bytes "TQ==".
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += left > 1 ? digits[v >> 6 & 63] : '=';
        out += left > 2 ? digits[v & 63] : '=';
    }
    return out;
}

std::string graphpage(const StoreGraph& g, const std::vector<char>& kept, const std::vector<int>& path,
                      const PageParts& parts)
{
    int drawn = 0;
    int boards = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        drawn += kept[i];
        boards += kept[i] && i < parts.boards.size() && !parts.boards[i].empty();
    }
    std::string name = htmlescaped(parts.name);
    std::string boardnote = boards == drawn
                                ? "the board of every position"
                                : "the boards of " + std::to_string(boards) +
                                      " positions: the start, the won positions and the shortest known solution";
    std::string solution = path.empty() ? "0" : std::to_string(path.size() - 1);

    std::string out;
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(policy) + "\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += "<title>" + name + ": the graph of positions</title>\n";
    out += "<style>\n" + std::string(style) + "</style>\n</head>\n<body>\n";
    out += "<header><h1>" + name + "</h1><p>" + htmlescaped(parts.drawn) + "; " + boardnote +
           ".</p>\n<p class=\"legend\">The start has a double outline, won positions are filled, the shortest "
           "known solution is red." +
           std::string(parts.heatmap.empty() ? ""
                                             : " With the table, positions are filled by their moves to a win (gold "
                                               "won, green near, violet far), the dead grey; a dashed outline: not "
                                               "explored.") +
           " Drag the picture to move it; zoom with the wheel, the buttons or the keys + and - (0 shows it "
           "whole).</p></header>\n";
    out += "<main>\n<section id=\"graph\">\n<div id=\"view\">\n";
    out += svgelement(parts.svg);
    out +=
        "</div>\n<div class=\"tools\"><button id=\"zoomin\" type=\"button\" title=\"Zoom in (+)\">+</button>"
        "<button id=\"zoomout\" type=\"button\" title=\"Zoom out (-)\">&#8722;</button>"
        "<button id=\"fit\" type=\"button\" title=\"The whole graph (0)\">Fit</button></div>\n</section>\n";
    out +=
        "<aside>\n<section id=\"position\">\n<h2 id=\"title\">No position chosen</h2>\n"
        "<p id=\"facts\">Click a position in the picture, or give its number.</p>\n"

        "<form id=\"goto\"><input id=\"number\" type=\"number\" min=\"0\" max=\"65535\" "
        "aria-label=\"Position number\"> <button type=\"submit\">Show</button></form>\n"
        "<img id=\"board\" alt=\"\" hidden>\n"
        "<p id=\"noboard\" hidden>The page holds no picture of this board: beyond " +
        std::to_string(everyboard) +
        " positions only those of the start, the won positions and the shortest known solution.</p>\n"
        "<h3>Moves from it: <span id=\"outcount\"></span></h3>\n<ul id=\"out\"></ul>\n"
        "<h3>Moves to it: <span id=\"incount\"></span></h3>\n<ul id=\"in\"></ul>\n</section>\n";
    out += "<section id=\"figures\">\n<h2>Figures of the whole graph</h2>\n<pre>" + htmlescaped(parts.figures) +
           "</pre>\n</section>\n";
    if (!parts.heatmap.empty()) {
        out +=
            "<section id=\"table\">\n<h2>The level's table</h2>\n<p class=\"legend\">Every position the start "
            "reaches, by its moves from the start and to a win. Click a cell to list the drawn positions in "
            "it.</p>\n<div id=\"heatmap\">\n";
        out += svgelement(parts.heatmap);
        out += "</div>\n<p id=\"cellfacts\"></p>\n<ul id=\"cellpositions\"></ul>\n<pre>" +
               htmlescaped(parts.tablefigures) + "</pre>\n</section>\n";
    }
    out += "</aside>\n</main>\n";
    out += "<script type=\"application/json\" id=\"positions\" data-solution=\"" + solution + "\">" +
           positionsjson(g, kept, path, parts) + "</script>\n";
    out += "<script>\n" + std::string(script) + "</script>\n</body>\n</html>\n";
    return out;
}

}  // namespace tess
