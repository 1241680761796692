// Lays out a canvas's widgets into interface quads and remembers where each button landed, so a
// tap can find the button under it. Rectangles nest: a widget's anchor and position are relative
// to the nearest widget above it, or to the canvas; a canvas inside a canvas is laid out on its own.
#include "apps/client/ui/CanvasLayout.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "apps/client/render/SpriteLibrary.h"
#include "engine/core/GameObject.h"
#include "engine/widgets/Widgets.h"

namespace fizz::client {
namespace {

struct Rect {
    glm::vec2 min{0.0f}, size{0.0f};
};

Rect Place(const Widget& w, const Rect& parent) {
    return {parent.min + w.anchor * parent.size + w.position - w.pivot * w.size, w.size};
}

QuadFill FillOf(Image::FillMethod m) {
    switch (m) {
        case Image::FillMethod::Horizontal: return QuadFill::Horizontal;
        case Image::FillMethod::Vertical: return QuadFill::Vertical;
        case Image::FillMethod::Radial: return QuadFill::Radial;
        default: return QuadFill::None;
    }
}

class Walker {
public:
    Walker(UiLayer& layer, std::vector<ButtonRegion>& buttons, const SpriteLibrary* sprites)
        : layer_(layer), buttons_(buttons), sprites_(sprites) {}

    void Visit(const GameObject& object, const Rect& parent) {
        if (!object.activeInHierarchy()) return;
        Rect own = parent;
        bool placed = false;
        const Button* button = object.GetComponent<Button>();
        const bool dimmed = button && button->isActiveAndEnabled() && !button->interactable;
        for (const auto& behaviour : object.behaviours()) {
            const auto* widget = dynamic_cast<const Widget*>(behaviour.get());
            if (!widget || !widget->isActiveAndEnabled()) continue;
            const Rect r = Place(*widget, parent);
            if (!placed) {
                own = r;
                placed = true;
            }
            Emit(*widget, r, dimmed);
        }
        for (const Transform* child : object.transform().children()) {
            // A canvas inside a canvas is a layer of its own, with its own scale and sort order.
            if (child->gameObject().GetComponent<Canvas>()) continue;
            Visit(child->gameObject(), own);
        }
    }

private:
    void Emit(const Widget& widget, const Rect& r, bool dimmed) {
        const float opacity = widget.EffectiveOpacity();
        auto shade = [&](glm::vec4 c) {
            if (dimmed) c = glm::vec4(glm::vec3(c) * 0.55f + glm::vec3(0.25f), c.w);
            c.w *= opacity;
            return c;
        };
        if (const auto* image = dynamic_cast<const Image*>(&widget)) {
            const Sprite* sprite = sprites_ && !image->sprite.empty() ? sprites_->Find(image->sprite) : nullptr;
            if (sprite) {
                for (const auto& shape : sprite->shapes) {
                    UiQuad q;
                    q.min = r.min + shape.min * r.size;
                    q.size = shape.size * r.size;
                    q.cornerRadius = shape.corner * std::min(q.size.x, q.size.y);
                    q.color = shade(shape.color * image->color);
                    layer_.quads.push_back(q);
                }
                return;
            }
            UiQuad q;
            q.min = r.min;
            q.size = r.size;
            q.color = shade(image->color);
            q.cornerRadius = image->cornerRadius;
            q.fill = FillOf(image->fillMethod);
            q.fillAmount = image->fillAmount;
            layer_.quads.push_back(q);
        } else if (const auto* label = dynamic_cast<const Label*>(&widget)) {
            UiQuad q;
            q.min = r.min;
            q.size = r.size;
            q.color = shade(label->color);
            q.text = label->text;  // a view: the label outlives the frame's drawing
            q.fontSize = label->fontSize;
            q.bold = label->bold;
            q.align = label->align == Label::Align::Left ? 0 : label->align == Label::Align::Right ? 2 : 1;
            q.outline = label->outline;
            q.outline.w *= opacity;
            layer_.quads.push_back(q);
        } else if (const auto* slider = dynamic_cast<const Slider*>(&widget)) {
            UiQuad back;
            back.min = r.min;
            back.size = r.size;
            back.color = shade(slider->backgroundColor);
            back.cornerRadius = 0.5f * r.size.y;
            layer_.quads.push_back(back);
            UiQuad fill = back;
            fill.color = shade(slider->fillColor);
            fill.fill = QuadFill::Horizontal;
            fill.fillAmount = slider->NormalizedValue();
            layer_.quads.push_back(fill);
        } else if (const auto* button = dynamic_cast<const Button*>(&widget)) {
            if (button->CanBePressed()) {
                buttons_.push_back({const_cast<Button*>(button), layer_.transform, r.min, r.size});
            }
        }
    }

    UiLayer& layer_;
    std::vector<ButtonRegion>& buttons_;
    const SpriteLibrary* sprites_;
};

}  // namespace

float ScreenScale(const Canvas& canvas, glm::ivec2 screenSize) {
    const glm::vec2 screen(screenSize);
    const glm::vec2 reference = canvas.referenceSize;
    const float byWidth = screen.x / (reference.x > 0.0f ? reference.x : screen.x);
    const float byHeight = screen.y / (reference.y > 0.0f ? reference.y : screen.y);
    const float match = std::clamp(canvas.matchWidthOrHeight, 0.0f, 1.0f);
    if (!(byWidth > 0.0f) || !(byHeight > 0.0f)) return 1.0f;
    if (canvas.scaleMode == Canvas::ScaleMode::Expand) return std::min(byWidth, byHeight);
    // Blended in log space: halfway between a scale of 2 and one of 0.5 is 1, not 1.25.
    return std::exp(std::log(byWidth) * (1.0f - match) + std::log(byHeight) * match);
}

void LayoutCanvas(const Canvas& canvas, const CanvasFrame& frame, UiLayers& layers,
                  std::vector<ButtonRegion>& buttons) {
    if (!canvas.isActiveAndEnabled()) return;
    UiLayer& layer = layers.Add();
    Rect root;
    const glm::vec2 screen(frame.screen);
    if (canvas.mode == Canvas::Mode::ScreenSpace) {
        const float scale = ScreenScale(canvas, frame.screen);
        layer.transform = glm::ortho(0.0f, screen.x, 0.0f, screen.y) * glm::scale(glm::mat4(1.0f), glm::vec3(scale, scale, 1.0f));
        layer.pixelsPerUnit = scale;
        root = {{0.0f, 0.0f}, {screen.x / scale, screen.y / scale}};
    } else {
        const float unit = canvas.worldUnitsPerPixel;
        layer.transform = frame.viewProjection * canvas.transform().localToWorldMatrix() *
                          glm::scale(glm::mat4(1.0f), glm::vec3(unit, unit, unit));
        layer.pixelsPerUnit = unit * frame.screenPixelsPerWorldUnit;
        root = {-0.5f * canvas.referenceSize, canvas.referenceSize};
    }
    Walker walker(layer, buttons, frame.sprites);
    walker.Visit(canvas.gameObject(), root);
    if (layer.quads.empty()) layers.RemoveLast();
}

Button* ButtonAt(const std::vector<ButtonRegion>& buttons, glm::vec2 point, glm::ivec2 screen) {
    const glm::vec2 ndc = point / glm::vec2(screen) * 2.0f - 1.0f;
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        // The screen point is a line through clip space; find where it crosses the layer's plane.
        const glm::mat4 inverse = glm::inverse(it->layerToClip);
        glm::vec4 a = inverse * glm::vec4(ndc, -1.0f, 1.0f);
        glm::vec4 b = inverse * glm::vec4(ndc, 1.0f, 1.0f);
        a /= a.w;
        b /= b.w;
        glm::vec2 p;
        if (std::abs(b.z - a.z) < 1e-9f) {
            p = glm::vec2(a);
        } else {
            const float t = -a.z / (b.z - a.z);
            p = glm::vec2(a + (b - a) * t);
        }
        const glm::vec2 rel = p - it->min;
        if (rel.x >= 0 && rel.y >= 0 && rel.x <= it->size.x && rel.y <= it->size.y) return it->button;
    }
    return nullptr;
}

}  // namespace fizz::client
