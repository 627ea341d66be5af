// The terminal under the explorer in a web page. The page hands key bytes
// in; the explorer's output is read back into the cells of the 80 x 25
// screen, which the page draws. A read with no key waiting hands control
// back to the page (through Asyncify) until keys come. Like a pipe, the
// input takes whole escape sequences at once: a lone ESC at the end of what
// the page handed in is the Escape key.
#ifndef WEB_PAGE_WEBTERMINAL_HPP
#define WEB_PAGE_WEBTERMINAL_HPP

#include <deque>
#include <string>
#include <string_view>

#include "explorer/screengrid.hpp"
#include "explorer/terminal.hpp"

namespace tessweb {

class WebTerminal final : public tess::Terminal {
public:
    // Keys for the explorer, in the order it reads them.
    void givekeys(std::string_view bytes);

    const tess::ScreenGrid& screen() const { return grid; }
    // How many bells have rung since the start.
    int bells() const { return rung; }

    void write(std::string_view bytes) override;
    // Tells the page that the screen changed.
    void flush() override;
    // Waits for the page's keys when none is left.
    int readbyte() override;
    // Gives no byte when none is left: what the page hands in comes whole.
    int readbytewithin(int milliseconds) override;
    bool inputisterminal() const override { return true; }
    // Written as to a pipe: the screen is the one a scripted run draws.
    bool outputisterminal() const override { return false; }
    void rawmode() override {}
    void cookedmode() override {}
    void noteatexit(std::string_view line) override;
    // Tells the page how the session ended, and hands control back to it
    // for good.
    [[noreturn]] void quit(int code) override;

private:
    tess::ScreenGrid grid;
    std::deque<unsigned char> keys;
    std::string notes;
    int rung = 0;
    bool changed = false;
};

}  // namespace tessweb

#endif
