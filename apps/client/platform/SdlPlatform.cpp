// The SDL2 implementation of the platform: window, GL context, events and timing.
#include <SDL2/SDL.h>

#include <cstdlib>

#include "apps/client/audio/SdlMixerAudio.h"
#include "apps/client/platform/Platform.h"
#include "apps/client/text/SdlTtfRasterizer.h"
#include "engine/input/Input.h"

namespace fizz::client {
namespace {

// Opens an SDL window with an OpenGL 3.3 core context, on screen or off screen, and translates SDL
// events into the game's input state. Platform::Open builds the object and runs Init, which must
// succeed before any other method is used. PumpEvents then drains the event queue once per call
// and feeds two receivers: Input for the game, and the pointer list for the interface's buttons.
// Positions are turned from SDL's top-left origin to a bottom-left one on the way.
Key KeyOf(SDL_Keycode code) {
    // Both SDL's letter codes and Key's letters must run in order without gaps for this offset to
    // hold: SDLK_d gives Key::A + 3.
    if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    switch (code) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_RETURN: return Key::Return;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        default: return Key::None;
    }
}

// SDL numbers the middle button before the right one, while the game uses 1 for right and 2 for
// middle. Other buttons give -1, which PumpEvents drops.
int MouseButtonOf(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

class SdlPlatform : public Platform {
public:
    ~SdlPlatform() override {
        // The context goes before the window it was created for, and the video subsystem last. The
        // checks cover an Init that stopped halfway.
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Init(const WindowOptions& options, std::string& error) {
        // SDL picks its video driver while the subsystem starts, so the hint has to come before
        // that.
        if (options.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("cannot start video: ") + SDL_GetError();
            return false;
        }
        // These attributes take effect when the window and context are created, so they must be
        // set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        Uint32 flags = SDL_WINDOW_OPENGL;
        if (!options.headless) flags |= SDL_WINDOW_RESIZABLE;
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.size.x, options.size.y, flags);
        if (!window_) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            error = std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError();
            return false;
        }
        // Headless frames are not held back by a display's refresh; on screen, a swap waits for
        // it.
        SDL_GL_SetSwapInterval(options.headless ? 0 : 1);
        headless_ = options.headless;
        headlessSize_ = options.size;
        return true;
    }

    bool PumpEvents(Input& input, bool touchesAsMouse, bool pointerToGame, std::vector<PointerEvent>& pointer) override {
        bool running = true;
        const glm::ivec2 size = WindowSize();
        // Window rows count down from the top, so in a window 960 high row 0 becomes 959 and row
        // 959 becomes 0.
        auto flip = [&](int x, int y) { return glm::vec2(static_cast<float>(x), static_cast<float>(size.y - 1 - y)); };
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: running = false; break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    // Auto-repeat is dropped, so holding a key feeds a single press.
                    if (!e.key.repeat) input.FeedKey(KeyOf(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                    break;
                case SDL_MOUSEMOTION:
                    // Moves are fed even with pointerToGame off; only buttons and touches are held
                    // back from the game.
                    if (touchesAsMouse || e.motion.which != SDL_TOUCH_MOUSEID) input.FeedMouseMove(flip(e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    // SDL_TOUCH_MOUSEID marks mouse events that SDL made from a touch. They reach
                    // the game only when touchesAsMouse asks for them.
                    if (pointerToGame && (touchesAsMouse || e.button.which != SDL_TOUCH_MOUSEID) && MouseButtonOf(e.button.button) >= 0) {
                        input.FeedMouseButton(MouseButtonOf(e.button.button), e.type == SDL_MOUSEBUTTONDOWN,
                                              flip(e.button.x, e.button.y));
                    }
                    // A touch reports itself below; its mouse copy must not press a button twice.
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                        pointer.push_back({e.type == SDL_MOUSEBUTTONDOWN, flip(e.button.x, e.button.y)});
                    }
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    Touch t;
                    t.fingerId = static_cast<int>(e.tfinger.fingerId);
                    t.phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                              : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                       : TouchPhase::Moved;
                    // Finger positions arrive as fractions of the window from its top left. In a
                    // 540 by 960 window, (0.5, 0.25) becomes (270, 720).
                    t.position = {e.tfinger.x * static_cast<float>(size.x), (1.0f - e.tfinger.y) * static_cast<float>(size.y)};
                    if (pointerToGame) input.FeedTouch(t);
                    // The first finger down becomes the primary pointer and stays so until it
                    // lifts. Other fingers still reach the game as touches but add nothing to the
                    // pointer list.
                    if (e.type != SDL_FINGERMOTION && firstFinger_ < 0 && e.type == SDL_FINGERDOWN) firstFinger_ = e.tfinger.fingerId;
                    if (e.type != SDL_FINGERMOTION && e.tfinger.fingerId == firstFinger_) {
                        pointer.push_back({e.type == SDL_FINGERDOWN, t.position});
                        // Cleared only after the release was recorded, so the next finger to go
                        // down can take over.
                        if (e.type == SDL_FINGERUP) firstFinger_ = -1;
                    }
                    break;
                }
                default: break;
            }
        }
        input.SetScreenSize(size);
        return running;
    }

    glm::ivec2 DrawableSize() const override {
        if (headless_) return headlessSize_;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return {w, h};
    }

    void Present() override { SDL_GL_SwapWindow(window_); }
    // The counter starts at an arbitrary point, so only differences between two readings mean
    // anything.
    double RealSeconds() const override { return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency()); }
    void SleepSeconds(double seconds) override {
        // The wait is cut to whole milliseconds: 0.0169 s sleeps 16 ms, and less than 1 ms asks
        // for no delay. The check keeps a negative time from being cast to an unsigned number.
        if (seconds > 0) SDL_Delay(static_cast<Uint32>(seconds * 1000.0));
    }
    std::unique_ptr<TextRasterizer> OpenText(Console& console) override { return std::make_unique<SdlTtfRasterizer>(console); }
    std::unique_ptr<AudioOutput> OpenAudio(Console& console) override { return std::make_unique<SdlMixerAudio>(console); }

private:
    // Input positions are in window pixels, the screen size the game sees.
    glm::ivec2 WindowSize() const {
        if (headless_) return headlessSize_;
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return {w, h};
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool headless_ = false;
    // The finger acting as primary pointer, or -1 when none is down; it carries over between
    // PumpEvents calls.
    SDL_FingerID firstFinger_ = -1;
    glm::ivec2 headlessSize_{540, 960};
};

}  // namespace

std::unique_ptr<Platform> Platform::Open(const WindowOptions& options, std::string& error) {
    auto platform = std::make_unique<SdlPlatform>();
    // A failed Init has already filled error, and the half-built platform is destroyed on return.
    if (!platform->Init(options, error)) return nullptr;
    return platform;
}

bool DisplayAvailable() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // A variable that is set but empty counts as not set.
    return (display && *display) || (wayland && *wayland) || (driver && *driver);
}

}  // namespace fizz::client
