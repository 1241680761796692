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

// Walks a canvas's widgets top down, carrying what the objects above decide: the rectangle, the
// opacity groups (the product of their alphas, and whether one stops presses), so no widget
// looks up its parents again. The products are taken in the order Widget::EffectiveOpacity takes
// them (the widget's own object first, then up), so the colours come out the same to the bit.
class Walker {
public:
    Walker(UiLayer& layer, std::vector<ButtonRegion>& buttons, const SpriteLibrary* sprites, CanvasScratch& scratch)
        : layer_(layer), buttons_(buttons), sprites_(sprites), alphas_(scratch.alphas), levels_(scratch.levels),
          widgets_(scratch.widgets), above_(scratch.above), kinds_(scratch.kinds) {
        alphas_.clear();
        levels_.clear();
        widgets_.clear();
        above_.clear();
    }

    // The canvas's own object, which is active (its canvas is enabled), and everything under it.
    void VisitCanvas(const GameObject& canvasObject, const Rect& root) {
        // The groups above the canvas, root first, as if the walk had come down through them.
        for (const Transform* t = canvasObject.transform().parent(); t; t = t->parent()) above_.push_back(t);
        for (auto it = above_.rbegin(); it != above_.rend(); ++it) TakeGroups((*it)->gameObject());
        Visit(canvasObject, root);
    }

private:
    using Level = CanvasScratch::Level;

    enum : uint8_t {
        kWidget = 1 << 0,
        kImage = 1 << 1,
        kLabel = 1 << 2,
        kSlider = 1 << 3,
        kButton = 1 << 4,
        kOpacityGroup = 1 << 5,
        kCanvas = 1 << 6,
    };

    static uint8_t Classify(const Behaviour& b) {
        uint8_t kind = 0;
        if (dynamic_cast<const Widget*>(&b)) kind |= kWidget;
        if (dynamic_cast<const Image*>(&b)) kind |= kImage;
        if (dynamic_cast<const Label*>(&b)) kind |= kLabel;
        if (dynamic_cast<const Slider*>(&b)) kind |= kSlider;
        if (dynamic_cast<const Button*>(&b)) kind |= kButton;
        if (dynamic_cast<const OpacityGroup*>(&b)) kind |= kOpacityGroup;
        if (dynamic_cast<const Canvas*>(&b)) kind |= kCanvas;
        return kind;
    }

    // The behaviour's kind by its type (the same for every behaviour of a type); a behaviour of a
    // kind is then cast statically, as the casts that worked the kind out would have.
    uint8_t KindOf(const Behaviour& b) {
        auto [at, fresh] = kinds_.try_emplace(&typeid(b), 0);
        if (fresh) at->second = Classify(b);
        return at->second;
    }

    // Opens a level for the object's enabled opacity groups, in the order it holds them.
    void TakeGroups(const GameObject& object) {
        Level level{alphas_.size(), levels_.empty() ? 0 : levels_.back().blocking};
        for (const auto& behaviour : object.behaviours()) {
            if (!(KindOf(*behaviour) & kOpacityGroup)) continue;
            const auto* group = static_cast<const OpacityGroup*>(behaviour.get());
            if (!group->IsAlive() || !group->isActiveAndEnabled()) continue;
            alphas_.push_back(group->alpha);
            if (!group->interactable || !group->blocksRaycasts) ++level.blocking;
        }
        levels_.push_back(level);
    }

    // GameObject::GetComponent<Canvas>() != nullptr, by kind.
    bool HoldsCanvas(const GameObject& object) {
        for (const auto& behaviour : object.behaviours()) {
            if ((KindOf(*behaviour) & kCanvas) && behaviour->IsAlive()) return true;
        }
        return false;
    }

    void CloseLevel() {
        alphas_.resize(levels_.back().firstGroup);
        levels_.pop_back();
    }

    // The object's own groups first, then each level up, each level in its own order.
    float Opacity() const {
        float a = 1.0f;
        size_t end = alphas_.size();
        for (auto level = levels_.rbegin(); level != levels_.rend(); ++level) {
            for (size_t i = level->firstGroup; i < end; ++i) a *= alphas_[i];
            end = level->firstGroup;
        }
        return a;
    }

    // `object` is active in the hierarchy: its parents were, and it is itself.
    void Visit(const GameObject& object, const Rect& parent) {
        TakeGroups(object);
        const size_t firstWidget = widgets_.size();
        const Button* button = nullptr;
        for (const auto& behaviour : object.behaviours()) {
            const uint8_t kind = KindOf(*behaviour);
            if (!(kind & kWidget)) continue;
            const auto* widget = static_cast<const Widget*>(behaviour.get());
            widgets_.push_back(widget);
            if (!button && (kind & kButton) && widget->IsAlive()) button = static_cast<const Button*>(widget);
        }
        const bool dimmed = button && button->isActiveAndEnabled() && !button->interactable;
        const float opacity = widgets_.size() > firstWidget ? Opacity() : 1.0f;
        Rect own = parent;
        bool placed = false;
        for (size_t i = firstWidget; i < widgets_.size(); ++i) {
            const Widget& widget = *widgets_[i];
            if (!widget.isActiveAndEnabled()) continue;
            const Rect r = Place(widget, parent);
            if (!placed) {
                own = r;
                placed = true;
            }
            Emit(widget, r, dimmed, opacity);
        }
        widgets_.resize(firstWidget);
        for (const Transform* child : object.transform().children()) {
            const GameObject& next = child->gameObject();
            // A canvas inside a canvas is a layer of its own, with its own scale and sort order.
            if (!next.activeSelf() || HoldsCanvas(next)) continue;
            Visit(next, own);
        }
        CloseLevel();
    }

private:
    void Emit(const Widget& widget, const Rect& r, bool dimmed, float opacity) {
        auto shade = [&](glm::vec4 c) {
            if (dimmed) c = glm::vec4(glm::vec3(c) * 0.55f + glm::vec3(0.25f), c.w);
            c.w *= opacity;
            return c;
        };
        const uint8_t kind = KindOf(widget);
        if (kind & kImage) {
            const auto* image = static_cast<const Image*>(&widget);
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
        } else if (kind & kLabel) {
            const auto* label = static_cast<const Label*>(&widget);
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
        } else if (kind & kSlider) {
            const auto* slider = static_cast<const Slider*>(&widget);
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
        } else if (kind & kButton) {
            const auto* button = static_cast<const Button*>(&widget);
            // Button::CanBePressed, with the groups above already known.
            if (button->interactable && levels_.back().blocking == 0) {
                buttons_.push_back({const_cast<Button*>(button), layer_.transform, r.min, r.size});
            }
        }
    }

    UiLayer& layer_;
    std::vector<ButtonRegion>& buttons_;
    const SpriteLibrary* sprites_;
    std::vector<float>& alphas_;
    std::vector<Level>& levels_;
    std::vector<const Widget*>& widgets_;
    std::vector<const Transform*>& above_;
    std::unordered_map<const std::type_info*, uint8_t>& kinds_;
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
    CanvasScratch own;
    Walker walker(layer, buttons, frame.sprites, frame.scratch ? *frame.scratch : own);
    walker.VisitCanvas(canvas.gameObject(), root);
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
