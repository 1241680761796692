// Opacity through the groups above a widget, presses, and the canvas's place in the media registry.
#include "engine/widgets/Widgets.h"

#include "engine/core/Runtime.h"
#include "engine/media/MediaRegistry.h"

namespace fizz {

void Canvas::OnEnable() { MediaRegistry::Of(runtime()).canvases.Add(*this, place_); }
void Canvas::OnDisable() { MediaRegistry::Of(runtime()).canvases.Remove(place_); }

float Widget::EffectiveOpacity() const {
    float a = 1.0f;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        for (OpacityGroup* g : t->gameObject().GetComponents<OpacityGroup>()) {
            if (g->isActiveAndEnabled()) a *= g->alpha;
        }
    }
    return a;
}

Button* Button::FirstPressableUnder(GameObject& root) {
    if (!root.activeInHierarchy()) return nullptr;
    if (Button* b = root.GetComponent<Button>(); b && b->CanBePressed()) return b;
    for (Transform* child : root.transform().children())
        if (Button* b = FirstPressableUnder(child->gameObject())) return b;
    return nullptr;
}

bool Button::CanBePressed() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        for (OpacityGroup* g : t->gameObject().GetComponents<OpacityGroup>()) {
            if (g->isActiveAndEnabled() && (!g->interactable || !g->blocksRaycasts)) return false;
        }
    }
    return true;
}

bool Button::Press() {
    if (!CanBePressed()) return false;
    // Copies: a listener or operation may change either list; the changes count from the next press.
    auto listeners = listeners_;
    auto bound = onClick;
    for (auto& l : listeners) l();
    for (const BoundOperation& op : bound) op.Run();
    return true;
}

}  // namespace fizz
