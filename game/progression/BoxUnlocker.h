// A box that opens for free on a tap, with a burst and the unlock sound.
#pragma once

#include "game/core/IClickable.h"
#include "game/progression/UnlockerBaseClass.h"

namespace fizz {

class TypeRegistry;

class BoxUnlocker : public UnlockerBaseClass, public IClickable {
public:
    static void Register(TypeRegistry& registry);

    static constexpr float kBurstHeight = 1.0f;  // world units above the box

    void OnClick() override;
    void PlayParticle();
};

}  // namespace fizz
