// The graph page: one HTML file that holds everything it shows, so that it
// opens anywhere without fetching a thing: the figures, the SVG picture of
// the graph with its own small script to zoom and pan, and for each drawn
// position its number, moves, links both ways and, where the page holds
// one, the picture of its board as the viewer draws it, as a PNG inside the
// page. A strict content security policy in the page itself forbids every
// request to the network. With the level's table, the page also holds the
// table's figures and its heat map, each position's moves to a win and its
// moves from the start by the table, and for each move whether it lies on
// a shortest solution.
#ifndef TESS_TESSGRAPH_PAGE_HPP
#define TESS_TESSGRAPH_PAGE_HPP

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tessgraph/figures.hpp"
#include "tessgraph/storegraph.hpp"

namespace tess {

// Up to this many drawn positions the page holds every board; beyond, only
// those of the start, the won positions and the shortest known solution.
constexpr int everyboard = 300;

// One flag per position index: its board goes into the page. `kept` is what
// the picture draws, `path` the shortest known solution's posnums.
std::vector<char> pageboards(const StoreGraph& g, const std::vector<char>& kept, const std::vector<int>& path);

struct PageParts {
    std::string name;                 // the level's name, as the page's title
    std::string figures;              // the figures as text
    std::string drawn;                // what the picture holds, as the "Wrote" line says it
    std::string svg;                  // the picture as Graphviz drew it
    std::vector<std::string> boards;  // per position index: its board as PNG bytes, empty for none
    // From the table; empty without one.
    std::string tablefigures;          // its figures as text
    std::string heatmap;               // its heat map as SVG
    std::vector<std::uint32_t> towin;  // per position index: moves to a win, nowinmoves for dead
    std::vector<std::uint32_t> depth;  // per position index: moves from the start
    std::int64_t shortest = -1;        // the shortest solution's moves, -1 for none
};

// The page of the kept positions of g.
std::string graphpage(const StoreGraph& g, const std::vector<char>& kept, const std::vector<int>& path,
                      const PageParts& parts);

// Text made safe inside HTML: the five characters with a meaning there as
// character references, control bytes as "?".
std::string htmlescaped(std::string_view s);

// Bytes in base64, as a data: address holds them.
std::string base64(std::string_view bytes);

}  // namespace tess

#endif
