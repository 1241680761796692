// One notice panel: fades a one-line message in, holds it, fades it out and frees itself.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/widgets/Widgets.h"

namespace fizz {

class TypeRegistry;

class UpgradeNotifyPanel : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kHoldSeconds = 2.0f;

    Ref<Label> tmMessage;
    Ref<OpacityGroup> cnvsGrp;  // on this object, found when it is created

    // Shows `message`: fade in, hold, fade out, then the panel deactivates and is free again.
    void GetNotifyPanel(const std::string& message);

protected:
    void Awake() override;

private:
    void FadeOut();
};

}  // namespace fizz
