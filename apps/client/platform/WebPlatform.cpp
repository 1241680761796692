// The browser implementation of the platform: a WebGL2 context on the page's canvas, the page's
// touch, mouse and key events through emscripten's HTML5 API, and the page's clock. The browser
// paces frames (requestAnimationFrame), so there is no sleeping and no buffer swap here.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "apps/client/platform/Platform.h"
#include "apps/client/platform/WebAudio.h"
#include "apps/client/text/StbTruetypeRasterizer.h"
#include "engine/input/Input.h"

namespace fizz::client {
namespace {

constexpr const char* kCanvas = "#canvas";

Key KeyOf(const char* code) {
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0')
        return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
    const std::pair<const char*, Key> named[] = {{"Space", Key::Space},     {"Escape", Key::Escape},
                                                 {"Enter", Key::Return},    {"ArrowLeft", Key::Left},
                                                 {"ArrowRight", Key::Right}, {"ArrowUp", Key::Up},
                                                 {"ArrowDown", Key::Down}};
    for (const auto& [name, key] : named) {
        if (std::strcmp(code, name) == 0) return key;
    }
    return Key::None;
}

// The page's buttons are 0 left, 1 middle, 2 right; the game's 0 left, 1 right, 2 middle.
int MouseButtonOf(unsigned short button) {
    switch (button) {
        case 0: return 0;
        case 1: return 2;
        case 2: return 1;
        default: return -1;
    }
}

// What arrived from the page since the last frame, in order; positions in CSS pixels from the
// canvas's top left. Handled at the next PumpEvents, which knows what the game wants of them.
struct PageEvent {
    enum class Kind { TouchDown, TouchMove, TouchUp, MouseDown, MouseUp, MouseMove, KeyDown, KeyUp } kind;
    long id = 0;  // touch identifier, mouse button, or key
    double x = 0, y = 0;
};

class WebPlatform : public Platform {
public:
    ~WebPlatform() override {
        emscripten_html5_remove_all_event_listeners();
        if (context_ > 0) emscripten_webgl_destroy_context(context_);
    }

    bool Init(std::string& error) {
        EmscriptenWebGLContextAttributes attributes;
        emscripten_webgl_init_context_attributes(&attributes);
        attributes.majorVersion = 2;
        attributes.minorVersion = 0;
        attributes.alpha = EM_FALSE;
        attributes.depth = EM_TRUE;
        attributes.antialias = EM_FALSE;  // as the native window: the renderer smooths nothing itself either
        attributes.premultipliedAlpha = EM_FALSE;
        context_ = emscripten_webgl_create_context(kCanvas, &attributes);
        if (context_ <= 0) {
            error = "this browser cannot open a WebGL2 context";
            return false;
        }
        emscripten_webgl_make_context_current(context_);
        Resize();

        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, &WebPlatform::OnResize);
        emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, &WebPlatform::OnTouch);
        emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, &WebPlatform::OnTouch);
        emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, &WebPlatform::OnTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, &WebPlatform::OnTouch);
        emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, &WebPlatform::OnMouse);
        emscripten_set_mousemove_callback(kCanvas, this, EM_TRUE, &WebPlatform::OnMouse);
        // Released anywhere on the page, so a press dragged off the canvas still ends.
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, &WebPlatform::OnMouse);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebPlatform::OnKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebPlatform::OnKey);
        return true;
    }

    bool PumpEvents(Input& input, bool touchesAsMouse, bool pointerToGame, std::vector<PointerEvent>& pointer) override {
        const glm::ivec2 size = drawable_;
        auto at = [&](const PageEvent& e) {
            return glm::vec2(static_cast<float>(e.x * scale_), static_cast<float>(size.y) - 1.0f - static_cast<float>(e.y * scale_));
        };
        for (const PageEvent& e : events_) {
            const glm::vec2 p = at(e);
            switch (e.kind) {
                case PageEvent::Kind::TouchDown:
                case PageEvent::Kind::TouchMove:
                case PageEvent::Kind::TouchUp: {
                    const TouchPhase phase = e.kind == PageEvent::Kind::TouchDown ? TouchPhase::Began
                                             : e.kind == PageEvent::Kind::TouchUp ? TouchPhase::Ended
                                                                                   : TouchPhase::Moved;
                    if (pointerToGame) input.FeedTouch(Touch{static_cast<int>(e.id), phase, p});
                    if (e.kind == PageEvent::Kind::TouchDown && firstFinger_ < 0) firstFinger_ = e.id;
                    if (e.id != firstFinger_) break;
                    // The first finger also stands for the mouse where the game asks for that, as
                    // the native client's touch screen does; the page's own copies are suppressed.
                    if (touchesAsMouse) {
                        input.FeedMouseMove(p);
                        if (pointerToGame && e.kind != PageEvent::Kind::TouchMove)
                            input.FeedMouseButton(0, e.kind == PageEvent::Kind::TouchDown, p);
                    }
                    if (e.kind != PageEvent::Kind::TouchMove) pointer.push_back({e.kind == PageEvent::Kind::TouchDown, p});
                    if (e.kind == PageEvent::Kind::TouchUp) firstFinger_ = -1;
                    break;
                }
                case PageEvent::Kind::MouseMove: input.FeedMouseMove(p); break;
                case PageEvent::Kind::MouseDown:
                case PageEvent::Kind::MouseUp: {
                    const bool down = e.kind == PageEvent::Kind::MouseDown;
                    const int button = MouseButtonOf(static_cast<unsigned short>(e.id));
                    if (pointerToGame && button >= 0) input.FeedMouseButton(button, down, p);
                    if (button == 0) pointer.push_back({down, p});
                    break;
                }
                case PageEvent::Kind::KeyDown:
                case PageEvent::Kind::KeyUp:
                    input.FeedKey(static_cast<Key>(e.id), e.kind == PageEvent::Kind::KeyDown);
                    break;
            }
        }
        events_.clear();
        input.SetScreenSize(size);
        return true;
    }

    glm::ivec2 DrawableSize() const override { return drawable_; }
    void Present() override {}  // the browser shows the frame when the animation callback returns
    double RealSeconds() const override { return emscripten_get_now() / 1000.0; }
    void SleepSeconds(double) override {}
    std::unique_ptr<TextRasterizer> OpenText(Console& console) override {
        return std::make_unique<StbTruetypeRasterizer>(console, std::vector<std::string>{"/fonts"});
    }
    std::unique_ptr<AudioOutput> OpenAudio(Console& console) override { return std::make_unique<WebAudio>(console); }

private:
    // The canvas fills the page; its drawing buffer has the device's own pixels.
    void Resize() {
        double cssWidth = 0, cssHeight = 0;
        emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
        scale_ = emscripten_get_device_pixel_ratio();
        if (!(scale_ > 0)) scale_ = 1.0;
        drawable_ = {std::max(1, static_cast<int>(std::lround(cssWidth * scale_))),
                     std::max(1, static_cast<int>(std::lround(cssHeight * scale_)))};
        emscripten_set_canvas_element_size(kCanvas, drawable_.x, drawable_.y);
    }

    static EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* self) {
        static_cast<WebPlatform*>(self)->Resize();
        return EM_FALSE;
    }

    // Handled here and not passed on: the page then makes no mouse events of its own from a
    // touch, and does not scroll or zoom under the game.
    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
        auto* platform = static_cast<WebPlatform*>(self);
        const PageEvent::Kind kind = type == EMSCRIPTEN_EVENT_TOUCHSTART ? PageEvent::Kind::TouchDown
                                     : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? PageEvent::Kind::TouchMove
                                                                          : PageEvent::Kind::TouchUp;
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            platform->events_.push_back({kind, t.identifier, static_cast<double>(t.targetX), static_cast<double>(t.targetY)});
        }
        return EM_TRUE;
    }

    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
        auto* platform = static_cast<WebPlatform*>(self);
        const PageEvent::Kind kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? PageEvent::Kind::MouseDown
                                     : type == EMSCRIPTEN_EVENT_MOUSEUP ? PageEvent::Kind::MouseUp
                                                                        : PageEvent::Kind::MouseMove;
        // From the page's corner, not the event's target: a release may come from anywhere on the page.
        const double left = EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().left; });
        const double top = EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().top; });
        platform->events_.push_back({kind, e->button, static_cast<double>(e->clientX) - left, static_cast<double>(e->clientY) - top});
        return kind != PageEvent::Kind::MouseUp;  // a release elsewhere on the page stays the page's too
    }

    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
        const Key key = KeyOf(e->code);
        if (key == Key::None || e->repeat) return EM_FALSE;  // other keys (reload, devtools) stay the browser's
        static_cast<WebPlatform*>(self)->events_.push_back(
            {type == EMSCRIPTEN_EVENT_KEYDOWN ? PageEvent::Kind::KeyDown : PageEvent::Kind::KeyUp, static_cast<long>(key)});
        return EM_TRUE;
    }

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    glm::ivec2 drawable_{1, 1};
    double scale_ = 1.0;
    long firstFinger_ = -1;
    std::vector<PageEvent> events_;
};

}  // namespace

std::unique_ptr<Platform> Platform::Open(const WindowOptions&, std::string& error) {
    auto platform = std::make_unique<WebPlatform>();
    if (!platform->Init(error)) return nullptr;
    return platform;
}

bool DisplayAvailable() { return true; }

}  // namespace fizz::client
