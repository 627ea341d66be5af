// The figures of a level's table, worded once for every program.
#include "graph/tablefigures.hpp"

#include <algorithm>
#include <cstdio>

namespace tess {

namespace {

const char* unit(const std::string& n, const char* one, const char* many) { return n == "1" ? one : many; }

std::string number(std::int64_t n) { return std::to_string(n); }

}  // namespace

std::string tablefigurestext(const TableFigures& f)
{
    struct Line {
        const char* label;
        std::string number;
        const char* unit;
    };
    const std::string shortest = f.shortest < 0 ? "none" : number(f.shortest);
    const std::string forced = number(f.forced);
    const std::string traps = number(f.traps);
    const Line lines[] = {
        {"Positions:", number(f.positions), ""},
        {"Won positions:", number(f.won), ""},
        {"Win reachable from:", number(f.winnable), unit(number(f.winnable), " position", " positions")},
        {"Dead positions:", number(f.dead), ""},
        {"Shortest solution:", shortest, f.shortest < 0 ? "" : unit(shortest, " move", " moves")},
        {"Shortest solutions:", f.solutions, ""},
        {"Forced moves:", forced, unit(forced, " position", " positions")},
        {"Traps:", traps, unit(traps, " move", " moves")},
    };
    std::size_t width = 0;
    for (const Line& l : lines) width = std::max(width, l.number.size());
    std::string out;
    for (const Line& l : lines) {
        out += l.label;
        out += std::string(25 - std::string_view(l.label).size() + width - l.number.size(), ' ');
        out += l.number + l.unit + "\n";
    }
    char text[96];
    if (!f.trapsbydepth.empty()) {
        std::snprintf(text, sizeof text, "\n%-12s %12s\n", "Traps after", "Moves");
        out += text;
        for (const MovesCount& t : f.trapsbydepth) {
            std::snprintf(text, sizeof text, "%5lld moves %12lld\n", static_cast<long long>(t.moves),
                          static_cast<long long>(t.count));
            out += text;
        }
    }
    std::snprintf(text, sizeof text, "\n%-12s %12s\n", "To a win", "Positions");
    out += text;
    for (std::size_t d = 0; d < f.bydistance.size(); ++d) {
        std::snprintf(text, sizeof text, "%5zu moves %12lld\n", d, static_cast<long long>(f.bydistance[d]));
        out += text;
    }
    if (f.dead > 0) {
        std::snprintf(text, sizeof text, "%-11s %12lld\n", "no win", static_cast<long long>(f.dead));
        out += text;
    }
    return out;
}

std::string tablefiguresjson(const TableFigures& f)
{
    std::string out = "{\"positions\":" + number(f.positions) + ",\"won\":" + number(f.won) +
                      ",\"winreachable\":" + number(f.winnable) + ",\"dead\":" + number(f.dead) +
                      ",\"shortest\":" + (f.shortest < 0 ? std::string("null") : number(f.shortest)) +
                      ",\"shortestsolutions\":\"" + f.solutions + "\",\"forced\":" + number(f.forced) +
                      ",\"traps\":" + number(f.traps) + ",\"trapsbydepth\":[";
    for (std::size_t i = 0; i < f.trapsbydepth.size(); ++i)
        out += std::string(i ? "," : "") + "{\"moves\":" + number(f.trapsbydepth[i].moves) +
               ",\"traps\":" + number(f.trapsbydepth[i].count) + "}";
    out += "],\"bydistance\":[";
    for (std::size_t d = 0; d < f.bydistance.size(); ++d)
        out += std::string(d ? "," : "") + "{\"moves\":" + std::to_string(d) +
               ",\"positions\":" + number(f.bydistance[d]) + "}";
    return out + "]}\n";
}

}  // namespace tess
