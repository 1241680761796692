// Interface widgets the game sets and the client draws: canvases, labels, images, buttons,
// sliders and opacity groups, each with a rectangle on a screen-space or world-space canvas.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/media/EnabledList.h"
#include "engine/scenefile/Operations.h"

namespace fizz {

// The root of a group of widgets. Screen space: rectangles in pixels of a reference screen,
// scaled to the real one by width. World space: the canvas object's transform places it in the
// world, rectangles in world units.
class Canvas : public Behaviour {
public:
    enum class Mode { ScreenSpace, WorldSpace };
    Mode mode = Mode::ScreenSpace;
    glm::vec2 referenceSize{1080.0f, 1920.0f};
    int sortOrder = 0;
    float worldUnitsPerPixel = 0.01f;  // world space: how large one rectangle unit shows
    // Screen space: how the reference size meets a screen of another shape. 0 scales by width
    // (the reference width fills the screen), 1 by height, and a value between blends the two
    // scales geometrically, so a wide window neither blows the interface up nor shrinks it away.
    float matchWidthOrHeight = 0.0f;
    // Screen space: `Expand` instead takes the smaller of the width's and the height's scale, so
    // the whole reference rectangle shows on any shape (matchWidthOrHeight is then unused): for a
    // tall panel that a wide window would otherwise cut off at the top and bottom.
    enum class ScaleMode { MatchWidthOrHeight, Expand };
    ScaleMode scaleMode = ScaleMode::MatchWidthOrHeight;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    EnabledList<Canvas>::Place place_;  // in the runtime's MediaRegistry while enabled
};

// Anchor (0..1 of the parent rectangle), position (offset from the anchor) and size.
class Widget : public Behaviour {
public:
    glm::vec2 anchor{0.5f, 0.5f};
    glm::vec2 position{0.0f};
    glm::vec2 size{100.0f, 100.0f};
    glm::vec2 pivot{0.5f, 0.5f};

    // The canvas this widget is drawn on (nearest in the parents), or null.
    Canvas* canvas() const { return gameObject().GetComponentInParent<Canvas>(); }
    // The product of every opacity group above (and on) this widget.
    float EffectiveOpacity() const;
};

class Label : public Widget {
public:
    enum class Align { Left, Center, Right };
    std::string text;
    glm::vec4 color{1.0f};
    float fontSize = 36.0f;
    Align align = Align::Center;
    bool bold = false;
    glm::vec4 outline{0.0f, 0.0f, 0.0f, 0.0f};  // alpha 0: none
};

class Image : public Widget {
public:
    enum class FillMethod { None, Horizontal, Vertical, Radial };
    std::string sprite;  // a sprite name the client knows ("" is a plain rectangle)
    glm::vec4 color{1.0f};
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;  // 0..1, clamped when set through SetFillAmount
    float cornerRadius = 0.0f;
    // Not-a-number (a progress of 0/0) reads as empty rather than reaching the client.
    void SetFillAmount(float amount) { fillAmount = amount > 0.0f ? (amount < 1.0f ? amount : 1.0f) : 0.0f; }
};

// Pressed by the client (a tap on its rectangle), a bot or an input script; runs the listeners
// code added, in order, then the operations its scene file bound (`onClick`), in order.
class Button : public Widget {
public:
    bool interactable = true;
    std::vector<BoundOperation> onClick;
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    // A press reaches the listeners and bound operations only when the button is interactable,
    // active and enabled, and no opacity group above it blocks interaction. Returns whether it
    // reached them. A bound operation whose target was destroyed is skipped.
    bool Press();
    bool CanBePressed() const;
    // The first button that can be pressed in the subtree of `root` (itself included), depth
    // first; null when there is none. How a bot or a benchmark finds a panel's button.
    static Button* FirstPressableUnder(GameObject& root);

private:
    std::vector<std::function<void()>> listeners_;
};

class Slider : public Widget {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;
    glm::vec4 fillColor{0.3f, 0.8f, 0.3f, 1.0f};
    glm::vec4 backgroundColor{0.0f, 0.0f, 0.0f, 0.5f};
    void SetValue(float v) { value = v < minValue ? minValue : (v > maxValue ? maxValue : v); }
    float NormalizedValue() const { return maxValue > minValue ? (value - minValue) / (maxValue - minValue) : 0.0f; }
};

// Opacity (0..1) of everything under it; it can also stop its widgets from taking presses.
class OpacityGroup : public Behaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace fizz
