// The failed panel's shaking emoji.
#include "game/shell/UIFail.h"

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"

namespace fizz {

// Punches the emoji's position 50 units along negative y each time the panel is enabled, for
// kPunchSeconds; without an emoji nothing happens.
void UIFail::OnEnable() {
    if (GameObject* e = emoji.get())
        runtime().tweens().PunchPosition(e->transform(), glm::vec3(0.0f, -50.0f, 0.0f), kPunchSeconds, 1, 5.0f);
}

void UIFail::Register(TypeRegistry& registry) { registry.Behaviour<UIFail>("UIFail").Field("emoji", &UIFail::emoji); }

}  // namespace fizz
