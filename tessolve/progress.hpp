// The progress line that tessolve shows on a terminal while it searches:
// how many positions it has seen, how deep it is, how fast it goes, the
// memory it holds (and the disk, where it may go there) and what a seen
// position costs, cut to the terminal's
// width so that it stays on one line; and when it is shown: at most every
// quarter second, by a clock that tessolve's tests may make step.
#ifndef TESS_TESSOLVE_PROGRESS_HPP
#define TESS_TESSOLVE_PROGRESS_HPP

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tess {

struct ProgressFigures {
    std::int64_t positions = 0;
    int depth = 0;
    double seconds = 0;         // since the search began
    std::size_t memory = 0;     // the seen table and the threads' work, as the memory bound counts them
    std::size_t seenbytes = 0;  // the seen table alone (on disk: what the disk holds)
    bool showdisk = false;      // the search may go on disk: the line says how much it holds there
    std::uint64_t disk = 0;     // the bytes of the search's files
};

// The line's text, without the carriage return or the erasing that
// surround it: no longer than columns - 1 characters, so that the cursor
// never reaches the last column. Figures that do not fit are left out
// whole, from the last; a line too narrow for even the first is cut.
std::string progresstext(const ProgressFigures& f, std::size_t columns);

// Often enough to see the figures move, seldom enough not to flicker or
// cost the search anything.
constexpr double progressinterval = 0.25;

// The seconds since the search began, as the line counts them: the steady
// clock's, or where step is above 0, step more at each reading. tessolve's
// tests set a step so that the line shows on a machine of any speed.
struct ProgressClock {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double step = 0;
    std::int64_t readings = 0;
};
double progressseconds(ProgressClock& clock);

// When the line was last shown, in the clock's seconds.
struct ProgressPace {
    double lastshown = 0;
    bool shown = false;
};

// True, and the showing counted, where the line is due at `seconds`: a
// progressinterval after the last showing, the first one a
// progressinterval after the start, so that a search that ends at once
// shows none.
bool progressdue(ProgressPace& pace, double seconds);

}  // namespace tess

#endif
