// The viewer's own level reader: any bytes as level text, measured and
// decoded into the viewer's board, then the size check. Beyond the
// sanitizers the loader must answer with one of its two messages or none.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fuzz/expect.hpp"
#include "tessview/loading.hpp"

using tess::fuzz::expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static auto lv = std::make_unique<viewer::Level>();
    *lv = viewer::Level{};
    viewer::setleveltext(*lv, std::string_view(reinterpret_cast<const char*>(data), size));
    viewer::determinexy(*lv);
    expect(lv->x >= 0 && lv->y >= 0, "the measured size is not negative");
    std::string_view failure = viewer::copyleveltoboard(*lv);
    expect(failure.empty() || failure == viewer::sliderdefinitionerror || failure == viewer::sliderrangeerror,
           "a refused level gets one of the loader's messages");
    expect(viewer::levelfitsviewer(*lv) == (lv->x <= viewer::largestlevel && lv->y <= viewer::largestlevel),
           "levelfitsviewer says whether the level fits the viewer");
    return 0;
}
