// The viewer's own level loading: any bytes as a level file, taken as level
// text by the shared reader's rule, measured and decoded into the viewer's
// board, then the size check. Beyond the
// sanitizers the loader must answer with one of its two messages or none.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fuzz/expect.hpp"
#include "fuzz/leveltext.hpp"
#include "picture/loading.hpp"

using tess::fuzz::expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static auto lv = std::make_unique<tess::viewer::Level>();
    *lv = tess::viewer::Level{};
    tess::fuzz::LevelText text;
    std::size_t n = tess::fuzz::leveltextoffile({data, size}, text);
    tess::viewer::setleveltext(*lv, std::string_view(reinterpret_cast<const char*>(text.data()), n));
    tess::viewer::determinexy(*lv);
    expect(lv->x >= 0 && lv->y >= 0, "the measured size is not negative");
    std::string_view failure = tess::viewer::copyleveltoboard(*lv);
    expect(
        failure.empty() || failure == tess::viewer::sliderdefinitionerror || failure == tess::viewer::sliderrangeerror,
        "a refused level gets one of the loader's messages");
    expect(tess::viewer::levelfitsviewer(*lv) ==
               (lv->x <= tess::viewer::largestlevel && lv->y <= tess::viewer::largestlevel),
           "levelfitsviewer says whether the level fits the viewer");
    return 0;
}
