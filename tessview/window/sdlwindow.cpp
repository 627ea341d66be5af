// The window back end over SDL2: the picture scaled by the largest whole
// number that fits the display, shown until a key is pressed or the window
// is closed, or a series of pictures stepped through with the keys.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "tessview/screens.hpp"

namespace tess::viewer {

const bool windowsupported = true;

namespace {

// Video drivers that put a window on a desktop. SDL's others draw off
// screen or take over the whole console, which is not a window.
constexpr std::array<std::string_view, 4> windowdrivers{"x11", "wayland", "windows", "cocoa"};

bool windowdriver(const char* name)
{
    return name != nullptr &&
           std::find(windowdrivers.begin(), windowdrivers.end(), std::string_view(name)) != windowdrivers.end();
}

// Shift, Ctrl, Alt and the like give no character on their own, so they
// are no key press to end on (Alt+Tab away from the window ends nothing).
bool modifierkey(SDL_Keycode key)
{
    switch (key) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_SCROLLLOCK: return true;
        default: return false;
    }
}

// While a display is looked for, the libraries under SDL (the Wayland client
// among them) write warnings of their own to standard error; the viewer says
// in its own words when no window can be opened. Standard error goes to
// /dev/null for that time.
class QuietStandardError {
public:
    QuietStandardError()
    {
        std::fflush(stderr);
        saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStandardError()
    {
        std::fflush(stderr);
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

// SDL's own log lines stay out of the output as well.
void nolog(void*, int, SDL_LogPriority, const char*) {}

// The stepping key of a key press, or timeout for a key that steps nothing.
StepKey stepof(SDL_Keycode key)
{
    switch (key) {
        case SDLK_RIGHT:
        case SDLK_SPACE: return StepKey::next;
        case SDLK_LEFT: return StepKey::previous;
        case SDLK_HOME: return StepKey::first;
        case SDLK_END: return StepKey::last;
        case SDLK_p: return StepKey::play;
        case SDLK_ESCAPE:
        case SDLK_q: return StepKey::quit;
        default: return StepKey::timeout;
    }
}

class SdlWindow final : public Screen {
public:
    ~SdlWindow() override { close(); }

    int open(int& maxx, int& maxy) override
    {
        QuietStandardError quiet;
        SDL_LogSetOutputFunction(nolog, nullptr);
        // A list of drivers to try is understood from SDL 2.0.22 on.
        SDL_version version;
        SDL_GetVersion(&version);
        if (SDL_VERSIONNUM(version.major, version.minor, version.patch) >= SDL_VERSIONNUM(2, 0, 22))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland,windows,cocoa");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The picture is copied into the window as it stands; a GPU
        // renderer behind the window surface would only make the window
        // be created twice.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return nographics;
        started_ = true;
        if (!windowdriver(SDL_GetCurrentVideoDriver())) {
            close();
            return nographics;
        }
        SDL_Rect usable{0, 0, screenwidth, screenheight};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, screenwidth, screenheight};
        scale_ = std::max(1, std::min(usable.w / screenwidth, usable.h / screenheight));
        window_ = SDL_CreateWindow("tessview", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenwidth * scale_,
                                   screenheight * scale_, SDL_WINDOW_HIDDEN);
        picture_ = SDL_CreateRGBSurfaceWithFormat(0, screenwidth * scale_, screenheight * scale_, 32,
                                                  SDL_PIXELFORMAT_XRGB8888);
        if (window_ == nullptr || picture_ == nullptr) {
            close();
            return nographics;
        }
        maxx = screenwidth - 1;
        maxy = screenheight - 1;
        return graphicsok;
    }

    bool waitkey(const Graphics& g) override
    {
        show(g);
        SDL_Event event;
        while (SDL_WaitEvent(&event) != 0) {
            if (event.type == SDL_KEYDOWN && !modifierkey(event.key.keysym.sym)) return true;
            if (event.type == SDL_QUIT) return true;
            if (event.type == SDL_WINDOWEVENT) {
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) return true;
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN)
                    present();
            }
        }
        return true;  // the event queue is gone: nothing is left to wait for
    }

    StepKey waitstep(const Graphics& g, int timeoutms) override
    {
        show(g);
        const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(std::max(timeoutms, 0));
        for (;;) {
            SDL_Event event;
            int got = 0;
            if (timeoutms < 0) {
                got = SDL_WaitEvent(&event);
                if (got == 0) return StepKey::quit;  // the event queue is gone
            } else {
                // The pace is kept whatever else arrives: a redraw or a key
                // that steps nothing waits only for the rest of the time.
                const Uint64 now = SDL_GetTicks64();
                if (now >= deadline) return StepKey::timeout;
                got = SDL_WaitEventTimeout(&event, static_cast<int>(deadline - now));
                if (got == 0) continue;
            }
            if (event.type == SDL_KEYDOWN) {
                const StepKey key = stepof(event.key.keysym.sym);
                if (key != StepKey::timeout) return key;
            }
            if (event.type == SDL_QUIT) return StepKey::quit;
            if (event.type == SDL_WINDOWEVENT) {
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) return StepKey::quit;
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN)
                    present();
            }
        }
    }

    void close() override
    {
        QuietStandardError quiet;
        if (picture_ != nullptr) SDL_FreeSurface(picture_);
        // Once a window was made, SDL stays up to the end of the program and
        // the X server frees the rest with the connection: SDL_Quit would
        // read the server's last replies, and a late complaint about a window
        // already gone ends the program with status 1 in Xlib's own handler.
        const bool made = window_ != nullptr;
        if (made) SDL_DestroyWindow(window_);
        if (started_ && !made) SDL_Quit();
        picture_ = nullptr;
        window_ = nullptr;
        started_ = false;
        shown_ = false;
    }

private:
    // The picture painted and put in the window, which is shown and raised
    // the first time.
    void show(const Graphics& g)
    {
        paint(g);
        if (!shown_) {
            SDL_ShowWindow(window_);
            SDL_RaiseWindow(window_);
            shown_ = true;
        }
        present();
    }

    // Each pixel of the frame buffer becomes a scale x scale block.
    void paint(const Graphics& g)
    {
        std::array<Uint32, palette.size()> colours{};
        for (std::size_t c = 0; c < palette.size(); ++c)
            colours[c] = SDL_MapRGB(picture_->format, palette[c].r, palette[c].g, palette[c].b);
        SDL_LockSurface(picture_);
        auto* rows = static_cast<Uint8*>(picture_->pixels);
        for (int y = 0; y < screenheight * scale_; ++y) {
            auto* row = reinterpret_cast<Uint32*>(rows + static_cast<std::ptrdiff_t>(y) * picture_->pitch);
            for (int x = 0; x < screenwidth * scale_; ++x) row[x] = colours[getpixel(g, x / scale_, y / scale_) & 15];
        }
        SDL_UnlockSurface(picture_);
    }

    void present()
    {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr) return;
        SDL_BlitSurface(picture_, nullptr, surface, nullptr);
        SDL_UpdateWindowSurface(window_);
    }

    SDL_Window* window_ = nullptr;
    SDL_Surface* picture_ = nullptr;
    int scale_ = 1;
    bool started_ = false;
    bool shown_ = false;
};

}  // namespace

std::unique_ptr<Screen> makewindowscreen() { return std::make_unique<SdlWindow>(); }

}  // namespace tess::viewer
