// The restaurant-opening panel of a first visit: shown with a closer camera until its button opens
// the restaurant, which is then remembered per scene.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/media/ParticleEffect.h"
#include "game/progression/UnlockerBaseClass.h"

namespace fizz {

class TypeRegistry;

class UIUnlocker : public UnlockerBaseClass {
public:
    static void Register(TypeRegistry& registry);

    static constexpr const char* panelPrefKey = "OpenHotelKeyP";  // + scene number: 1 once opened

    Ref<ParticleEffect> confetti;
    Ref<GameObject> uiPanel;

    void Unlock() override;
    void PlayParticle();

protected:
    void OnEnable() override;
};

}  // namespace fizz
