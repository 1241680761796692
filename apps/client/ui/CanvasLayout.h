// Lays out a canvas's widgets into interface quads and remembers where each button landed, so a
// tap can find the button under it. Rectangles nest: a widget's anchor and position are relative
// to the nearest widget above it, or to the canvas; a canvas inside a canvas is laid out on its own.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "apps/client/render/DrawList.h"

namespace fizz {
class Behaviour;
class Canvas;
class Button;
class Transform;
class Widget;
}  // namespace fizz

namespace fizz::client {

struct ButtonRegion {
    Button* button = nullptr;
    glm::mat4 layerToClip{1.0f};
    glm::vec2 min{0.0f}, size{0.0f};
};

class SpriteLibrary;

// Room the layout reuses from canvas to canvas and frame to frame, so a steady frame allocates
// nothing for it.
struct CanvasScratch {
    struct Level {
        size_t firstGroup = 0;
        int blocking = 0;  // enabled opacity groups down to this object that stop presses
    };
    std::vector<float> alphas;  // the enabled opacity groups' alphas from the root down
    std::vector<Level> levels;  // one for each object from the root down to the one visited
    std::vector<const Widget*> widgets;  // of the objects being visited
    std::vector<const Transform*> above;  // the canvas's parents
    // What each type of behaviour is to the layout (widget, image, label, ..., opacity group,
    // canvas), worked out by casts the first time a type is met and then looked up by the type:
    // a cast that fails compares type names, and the layout met a few hundred behaviours a frame.
    std::unordered_map<const std::type_info*, uint8_t> kinds;
};

struct CanvasFrame {
    glm::ivec2 screen{540, 960};
    glm::mat4 viewProjection{1.0f};  // the camera's, for world canvases
    float screenPixelsPerWorldUnit = 1.0f;
    const SpriteLibrary* sprites = nullptr;  // pictures for images that name a sprite
    CanvasScratch* scratch = nullptr;  // null: each layout makes its own
};

// Appends the canvas's layer to `layers` and its pressable buttons (in drawing order) to `buttons`.
void LayoutCanvas(const Canvas& canvas, const CanvasFrame& frame, UiLayers& layers,
                  std::vector<ButtonRegion>& buttons);

// How many screen pixels one reference unit of a screen-space canvas takes (its matchWidthOrHeight
// rule, or its Expand rule, applied to this screen).
float ScreenScale(const Canvas& canvas, glm::ivec2 screen);

// The topmost button whose rectangle holds the screen point (pixels from the bottom left).
Button* ButtonAt(const std::vector<ButtonRegion>& buttons, glm::vec2 point, glm::ivec2 screen);

}  // namespace fizz::client
