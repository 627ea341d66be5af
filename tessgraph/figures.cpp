// Counting the graph. Whether a win can be reached is asked for every
// position at once, so it is one breadth-first search backwards over the
// links from all won positions together, not one forward walk per position.
#include "tessgraph/figures.hpp"

#include <algorithm>
#include <cstdio>
#include <map>

namespace tess {

// Ends the walk at position 0, at a parent that indexof does not find, or at a position already
// visited; in the latter two cases the path starts at some other posnum than 0.
std::vector<int> solutionpath(const StoreGraph& g)
{
    int best = -1;
    for (std::size_t i = 0; i < g.positions.size(); ++i) {
        const GraphPosition& p = g.positions[i];
        // The strict comparison keeps the earlier entry when two won positions have equal move
        // counts.
        if (p.won && (best < 0 || p.moves < g.positions[static_cast<std::size_t>(best)].moves))
            best = static_cast<int>(i);
    }
    std::vector<int> path;
    if (best < 0) return path;
    std::vector<char> onpath(g.positions.size(), 0);
    for (int i = best; i >= 0 && !onpath[static_cast<std::size_t>(i)];) {
        onpath[static_cast<std::size_t>(i)] = 1;
        const GraphPosition& p = g.positions[static_cast<std::size_t>(i)];
        path.push_back(p.num);
        // Checked before the parent is looked up, so whatever position 0 holds as its parent is
        // not followed.
        if (p.num == 0) break;
        i = indexof(g, p.parent);
    }
    // The walk ran from the win back to the start; once turned round, the won position is at the
    // back, where countgraph reads it.
    std::reverse(path.begin(), path.end());
    return path;
}

std::vector<char> reacheswin(const StoreGraph& g)
{
    std::size_t count = g.positions.size();
    // The links backwards, as one array of sources grouped by target index.
    std::vector<int> first(count + 1, 0);
    for (const GraphPosition& p : g.positions)
        for (const GraphLink& l : p.links)
            if (int t = indexof(g, l.target); t >= 0) ++first[static_cast<std::size_t>(t) + 1];
    for (std::size_t i = 0; i < count; ++i) first[i + 1] += first[i];
    std::vector<int> sources(static_cast<std::size_t>(first[count]));
    std::vector<int> filled(first.begin(), first.end() - 1);
    for (std::size_t i = 0; i < count; ++i)
        for (const GraphLink& l : g.positions[i].links)
            if (int t = indexof(g, l.target); t >= 0)
                sources[static_cast<std::size_t>(filled[static_cast<std::size_t>(t)]++)] = static_cast<int>(i);

    std::vector<char> reaches(count, 0);
    std::vector<int> queue;
    queue.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        if (g.positions[i].won) {
            reaches[i] = 1;
            queue.push_back(static_cast<int>(i));
        }
    for (std::size_t q = 0; q < queue.size(); ++q) {
        std::size_t t = static_cast<std::size_t>(queue[q]);
        for (int k = first[t]; k < first[t + 1]; ++k) {
            std::size_t s = static_cast<std::size_t>(sources[static_cast<std::size_t>(k)]);
            if (reaches[s]) continue;
            reaches[s] = 1;
            queue.push_back(static_cast<int>(s));
        }
    }
    return reaches;
}

Figures countgraph(const StoreGraph& g)
{
    Figures f;
    f.positions = static_cast<int>(g.positions.size());
    std::map<int, int> depths;
    for (const GraphPosition& p : g.positions) {
        f.links += static_cast<int>(p.links.size());
        if (p.won) ++f.won;
        if (p.links.empty()) ++f.nomove;
        ++depths[p.moves];
    }
    for (const auto& [moves, positions] : depths) f.histogram.push_back({moves, positions});
    f.solutionpath = solutionpath(g);
    if (!f.solutionpath.empty())
        f.solution = g.positions[static_cast<std::size_t>(indexof(g, f.solutionpath.back()))].moves;
    std::vector<char> reaches = reacheswin(g);
    f.winreachable = static_cast<int>(std::count(reaches.begin(), reaches.end(), 1));
    return f;
}

namespace {

// The narrowest bars the histogram draws, however narrow the terminal.
constexpr int minbarwidth = 10;

// Zero has one digit; 120 goes to 12 and then 1, giving three.
int digits(int v)
{
    int d = 1;
    for (; v >= 10; v /= 10) ++d;
    return d;
}

const char* unit(int n, const char* one, const char* many) { return n == 1 ? one : many; }

}  // namespace

std::string storenote(const Figures& f)
{
    if (!f.storefull) return {};
    if (f.explored > f.positions)
        return "the store is full: stored " + std::to_string(f.positions) + " of " + std::to_string(f.explored) +
               " explored";
    return "the store is full: positions beyond it were not kept";
}

std::string figurestext(const Figures& f, int width)
{
    // A number right-aligned with the others, a unit word behind it.
    struct Line {
        const char* label;
        std::string number;
        const char* unit;
    };
    const Line lines[] = {
        {"Positions:", std::to_string(f.positions), ""},
        {"Links:", std::to_string(f.links), ""},
        {"Won positions:", std::to_string(f.won), ""},
        {"Shortest known solution:", f.solution < 0 ? "none" : std::to_string(f.solution),
         f.solution < 0 ? "" : unit(f.solution, " move", " moves")},
        {"Win reachable from:", std::to_string(f.winreachable), unit(f.winreachable, " position", " positions")},
        {"Without a stored move:", std::to_string(f.nomove), unit(f.nomove, " position", " positions")},
    };
    int numberwidth = 0;
    for (const Line& l : lines) numberwidth = std::max(numberwidth, static_cast<int>(l.number.size()));
    std::string out;
    char text[128];
    for (const Line& l : lines) {
        std::snprintf(text, sizeof text, "%-25s%*s%s\n", l.label, numberwidth, l.number.c_str(), l.unit);
        out += text;
    }
    if (const std::string note = storenote(f); !note.empty()) {
        std::string line = note + ".\n";
        line[0] = 'T';
        out += line;
    }

    int maxmoves = 0;
    int maxcount = 0;
    for (const DepthCount& d : f.histogram) {
        maxmoves = std::max(maxmoves, d.moves);
        maxcount = std::max(maxcount, d.positions);
    }
    int movewidth = std::max(5, digits(maxmoves));
    int countwidth = std::max(9, digits(maxcount));
    int barwidth = std::max(minbarwidth, width - movewidth - 2 - countwidth - 1);
    std::snprintf(text, sizeof text, "\n%*s  %*s\n", movewidth, "Moves", countwidth, "Positions");
    out += text;
    for (const DepthCount& d : f.histogram) {
        // Rounded up, so that every depth that holds a position shows a bar.
        long long bar = (static_cast<long long>(d.positions) * barwidth + maxcount - 1) / maxcount;
        std::snprintf(text, sizeof text, "%*d  %*d ", movewidth, d.moves, countwidth, d.positions);
        out += text + std::string(static_cast<std::size_t>(bar), '#') + "\n";
    }
    return out;
}

std::string figuresjson(const Figures& f)
{
    std::string out = "{\"positions\":" + std::to_string(f.positions) + ",\"links\":" + std::to_string(f.links) +
                      ",\"won\":" + std::to_string(f.won) +
                      ",\"solution\":" + (f.solution < 0 ? std::string("null") : std::to_string(f.solution)) +
                      ",\"solutionpath\":[";
    for (std::size_t i = 0; i < f.solutionpath.size(); ++i) out += (i ? "," : "") + std::to_string(f.solutionpath[i]);
    out += "],\"winreachable\":" + std::to_string(f.winreachable) + ",\"nomove\":" + std::to_string(f.nomove) +
           ",\"histogram\":[";
    for (std::size_t i = 0; i < f.histogram.size(); ++i)
        out += std::string(i ? "," : "") + "{\"moves\":" + std::to_string(f.histogram[i].moves) +
               ",\"positions\":" + std::to_string(f.histogram[i].positions) + "}";
    return out + "],\"storefull\":" + (f.storefull ? "true" : "false") +
           ",\"explored\":" + (f.explored > 0 ? std::to_string(f.explored) : std::string("null")) + "}\n";
}

}  // namespace tess
