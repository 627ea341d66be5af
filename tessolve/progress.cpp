#include "tessolve/progress.hpp"

#include <cstdio>
#include <vector>

namespace tess {

namespace {

std::string formatted(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Bytes in KiB, MiB or GiB, whichever keeps the number short.
std::string memorytext(std::size_t bytes)
{
    const double b = static_cast<double>(bytes);
    // The unit is chosen before rounding: 1048575 bytes give "1024 KiB", one more gives "1.0 MiB".
    if (bytes < (std::size_t{1} << 20)) return formatted("%.0f KiB", b / 1024);
    if (bytes < (std::size_t{1} << 30)) return formatted("%.1f MiB", b / (1024.0 * 1024));
    return formatted("%.2f GiB", b / (1024.0 * 1024 * 1024));
}

}  // namespace

std::string progresstext(const ProgressFigures& f, std::size_t columns)
{
    const double rate = f.seconds > 0 ? static_cast<double>(f.positions) / f.seconds : 0.0;
    std::vector<std::string> fields{
        "positions " + std::to_string(f.positions),
        "depth " + std::to_string(f.depth),
        formatted("%.0f positions/s", rate),
        "memory " + memorytext(f.memory),
    };
    if (f.showdisk) fields.push_back("disk " + memorytext(static_cast<std::size_t>(f.disk)));
    if (f.positions > 0)
        fields.push_back(
            formatted("%.1f bytes/position", static_cast<double>(f.seenbytes) / static_cast<double>(f.positions)));
    const std::size_t room = columns > 1 ? columns - 1 : 0;
    std::string line;
    for (const std::string& field : fields) {
        const std::size_t gap = line.empty() ? 0 : 2;
        if (line.size() + gap + field.size() > room) break;
        line += std::string(gap, ' ') + field;
    }
    if (line.empty()) line = fields.front().substr(0, room);
    return line;
}

double progressseconds(ProgressClock& clock)
{
    if (clock.step > 0) return static_cast<double>(++clock.readings) * clock.step;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - clock.start).count();
}

bool progressdue(ProgressPace& pace, double seconds)
{
    if (seconds - pace.lastshown < progressinterval) return false;
    pace.lastshown = seconds;
    pace.shown = true;
    return true;
}

}  // namespace tess
