#include "engine/widgets/Widgets.h"

namespace fizz {

float Widget::EffectiveOpacity() const {
    float a = 1.0f;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        for (OpacityGroup* g : t->gameObject().GetComponents<OpacityGroup>()) {
            if (g->isActiveAndEnabled()) a *= g->alpha;
        }
    }
    return a;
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
    // A copy: a listener may clear or add listeners.
    auto listeners = listeners_;
    for (auto& l : listeners) l();
    return true;
}

}  // namespace fizz
