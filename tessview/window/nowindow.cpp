// The window back end of a build without SDL2: no window can be opened, so
// the viewer ends with its graphics error; the PNG back end still works.
#include "tessview/screens.hpp"

namespace tess::viewer {

const bool windowsupported = false;

namespace {

class NoWindow final : public Screen {
public:
    int open(int& /*maxx*/, int& /*maxy*/) override { return nographics; }
    bool waitkey(const Graphics& /*g*/) override { return false; }
    void close() override {}
};

}  // namespace

std::unique_ptr<Screen> makewindowscreen() { return std::make_unique<NoWindow>(); }

}  // namespace tess::viewer
