// The viewer's reading of a level text: the raw text, its measured size and
// the decoded board in the viewer's own cell encoding ("*" 2080, "," 2592,
// "&" stored as a wall with its place kept, slider cells +4096 for each
// slider line that names them).
#ifndef TESS_PICTURE_LOADING_HPP
#define TESS_PICTURE_LOADING_HPP

#include <array>
#include <cstdint>
#include <string_view>

namespace tess::viewer {

constexpr int levelbytes = 4000;
constexpr int boardcells = 50;  // board[0..49][0..49]
constexpr int largestlevel = 22;

// Cell words.
constexpr std::uint16_t emptycell = 32;
constexpr std::uint16_t goalfloor = 8224;        // "."
constexpr std::uint16_t crumblingfloor = 16416;  // ":"
constexpr std::uint16_t exitfloor = 2080;        // "*"
constexpr std::uint16_t barrierfloor = 2592;     // ","
constexpr std::uint16_t wallcell = 35;           // "#", and "&"
constexpr std::uint16_t sliderbit = 4096;

// Messages of the loader and the size check.
constexpr std::string_view sliderdefinitionerror = "Error in slider definition.";
constexpr std::string_view sliderrangeerror = "Slider definition out of range";
constexpr std::string_view toolargeerror = "Level may not be larger than 22x22.";

struct Level {
    std::array<std::uint8_t, levelbytes> level{};  // the text, "!" behind the file's bytes
    std::int32_t x = 0;                            // longest CR-ended line
    std::int32_t y = 0;                            // CRs before the first "!"
    // board[column][line], both from 1; everything the level does not set is 32.
    std::array<std::array<std::uint16_t, boardcells>, boardcells> board{};
    std::int32_t ankhx = 0;  // column and line of the last "&"; 0 without one
    std::int32_t ankhy = 0;
};

// Fills level with "!" and copies at most levelbytes bytes of text into it.
void setleveltext(Level& lv, std::string_view text);

// The byte at index p of level; the end of the buffer reads as "!".
std::uint8_t levelbyte(const Level& lv, int p);

void determinexy(Level& lv);

// Decodes level into board, ankhx and ankhy. Returns an empty view when the
// level is fine, else the message of the slider line that is refused.
std::string_view copyleveltoboard(Level& lv);

// True when x and y are both at most 22.
bool levelfitsviewer(const Level& lv);

}  // namespace tess::viewer

#endif
