// The window, the OpenGL context, the event loop and real time: the client's only contact with
// the operating system. A web build brings its own file with the same interface.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace fizz {
class Console;
class Input;
}  // namespace fizz

namespace fizz::client {

class AudioOutput;
class TextRasterizer;

// A press or release of the primary pointer (left mouse button or first finger), for the
// interface's buttons.
struct PointerEvent {
    bool down = true;
    glm::vec2 position{0.0f};  // pixels from the bottom left
};

struct WindowOptions {
    std::string title = "Fizzwright";
    glm::ivec2 size{540, 960};
    bool headless = false;  // no window on screen: frames are rendered off screen
};

class Platform {
public:
    // Opens the window and its OpenGL context (3.3 core natively, WebGL2 in the browser); null with `error` set when it cannot.
    static std::unique_ptr<Platform> Open(const WindowOptions& options, std::string& error);
    virtual ~Platform() = default;

    // Moves this frame's window events into the input state. Returns false once the player
    // closed the window. With touchesAsMouse off, mouse events that a touch caused are dropped.
    // Presses and releases of the primary pointer are also appended to `pointer`. With
    // pointerToGame off (something covers the game) touches and mouse buttons reach only `pointer`.
    virtual bool PumpEvents(Input& input, bool touchesAsMouse, bool pointerToGame, std::vector<PointerEvent>& pointer) = 0;
    virtual glm::ivec2 DrawableSize() const = 0;
    virtual void Present() = 0;
    virtual double RealSeconds() const = 0;
    virtual void SleepSeconds(double seconds) = 0;
    // The glyph rasterizer and the sound output that work on this platform. Each one that cannot
    // start says why on the console and draws no text or plays nothing.
    virtual std::unique_ptr<TextRasterizer> OpenText(Console& console) = 0;
    virtual std::unique_ptr<AudioOutput> OpenAudio(Console& console) = 0;
};

// True when a window can be opened here (a display, or an SDL video driver named explicitly).
bool DisplayAvailable();

}  // namespace fizz::client
