// Lays out a canvas's widgets into interface quads and remembers where each button landed, so a
// tap can find the button under it. Rectangles nest: a widget's anchor and position are relative
// to the nearest widget above it, or to the canvas; a canvas inside a canvas is laid out on its own.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "apps/client/render/DrawList.h"

namespace fizz {
class Canvas;
class Button;
}  // namespace fizz

namespace fizz::client {

struct ButtonRegion {
    Button* button = nullptr;
    glm::mat4 layerToClip{1.0f};
    glm::vec2 min{0.0f}, size{0.0f};
};

class SpriteLibrary;

struct CanvasFrame {
    glm::ivec2 screen{540, 960};
    glm::mat4 viewProjection{1.0f};  // the camera's, for world canvases
    float screenPixelsPerWorldUnit = 1.0f;
    const SpriteLibrary* sprites = nullptr;  // pictures for images that name a sprite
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
