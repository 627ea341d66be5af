// The colour scales, as straight lines between a few stops.
#include "tessgraph/colours.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>

namespace tess {

namespace {

// Moves to a win: a win in the won positions' gold, the farthest violet.
constexpr std::array<Colour, 5> towinstops{{
    {0xf6, 0xd5, 0x5c},
    {0x5e, 0xc9, 0x62},
    {0x21, 0x91, 0x8c},
    {0x3b, 0x52, 0x8b},
    {0x44, 0x01, 0x54},
}};

// Positions in a cell, light to dark: blue for the cells that reach a win,
// red for the dead band.
constexpr std::array<Colour, 3> livestops{{{0xde, 0xeb, 0xf7}, {0x42, 0x92, 0xc6}, {0x08, 0x30, 0x6b}}};
constexpr std::array<Colour, 3> deadstops{{{0xfe, 0xe0, 0xd2}, {0xef, 0x65, 0x48}, {0x67, 0x00, 0x0d}}};

Colour along(std::span<const Colour> stops, double t)
{
    t = std::clamp(t, 0.0, 1.0) * static_cast<double>(stops.size() - 1);
    const auto k = std::min(static_cast<std::size_t>(t), stops.size() - 2);
    const double f = t - static_cast<double>(k);
    auto mix = [f](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(std::lround(a + (b - a) * f)); };
    return {mix(stops[k].r, stops[k + 1].r), mix(stops[k].g, stops[k + 1].g), mix(stops[k].b, stops[k + 1].b)};
}

}  // namespace

std::string colourtext(Colour c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

Colour towincolour(std::uint32_t towin, std::int64_t most)
{
    return along(towinstops, most <= 0 ? 0 : static_cast<double>(towin) / static_cast<double>(most));
}

Colour towinfill(std::uint32_t towin, std::int64_t most)
{
    const Colour c = towincolour(towin, most);
    if (towin == 0) return c;
    auto light = [](std::uint8_t v) { return static_cast<std::uint8_t>(v + (255 - v) * 55 / 100); };
    return {light(c.r), light(c.g), light(c.b)};
}

Colour heatcolour(std::int64_t count, std::int64_t most, bool dead)
{
    const double t = most <= 1 ? 1.0 : std::log(static_cast<double>(count)) / std::log(static_cast<double>(most));
    return along(dead ? std::span<const Colour>(deadstops) : std::span<const Colour>(livestops), t);
}

}  // namespace tess
