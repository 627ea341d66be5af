// The terminal under the explorer in a web page. The page hands key bytes
// in; the explorer's output is read back into the cells of the 80 x 25
// screen, which the page draws. Nothing here waits: the page's entry points
// hand the explorer a key only when the bytes given make a whole one
// (keyready). Like a pipe, the input takes whole escape sequences at once:
// a lone ESC at the end of what the page handed in is the Escape key.
#ifndef TESS_WEB_PAGE_WEBTERMINAL_HPP
#define TESS_WEB_PAGE_WEBTERMINAL_HPP

#include <cstddef>
#include <string>
#include <string_view>

#include "explorer/screengrid.hpp"
#include "explorer/terminal.hpp"

namespace tess {

class WebTerminal final : public tess::Terminal {
public:
    // Keys for the explorer, in the order it reads them.
    void givekeys(std::string_view bytes);
    // The bytes given and not read yet.
    std::string_view waiting() const { return std::string_view(keys).substr(next); }

    const tess::ScreenGrid& screen() const { return grid; }
    // How many bells have rung since the start.
    int bells() const { return rung; }
    // The lines for standard error, each ended by a line feed.
    const std::string& notes() const { return notelines; }

    void write(std::string_view bytes) override;
    void flush() override {}
    // The next byte given; endofinput when none is left, which the page's
    // entry points never let happen.
    int readbyte() override;
    // Gives no byte when none is left: what the page hands in comes whole.
    int readbytewithin(int milliseconds) override;
    bool inputisterminal() const override { return true; }
    // Written as to a pipe: the screen is the one a scripted run draws.
    bool outputisterminal() const override { return false; }
    void rawmode() override {}
    void cookedmode() override {}
    void noteatexit(std::string_view line) override;

private:
    tess::ScreenGrid grid;
    std::string keys;
    std::size_t next = 0;
    std::string notelines;
    int rung = 0;
};

}  // namespace tess

#endif
