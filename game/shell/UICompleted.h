// The level-completed panel with its coin multiplier and claim, and the three multiplier buttons.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/media/Animator.h"
#include "engine/widgets/Widgets.h"

namespace fizz {

class TypeRegistry;

class UICompleted : public Behaviour {
public:
    static void Register(TypeRegistry& registry);
    static UICompleted* Instance();

    Ref<GameObject> UIClaim;
    Ref<GameObject> UIThanks;
    Ref<Animator> originAnim;
    Ref<Animator> coinAnim;
    Ref<Label> inGameMultiplierCoin;
    bool multiplierOpen = false;
    float multi = 0.0f;

    // Only the three offered factors (1.5, 2.5 and 3) count; any other does nothing.
    void Multiplier(float x);
    void GetClaim();
    void NextLevel();
    void ClaimRewarded() {}

    // "+$ 100": the label of a claim.
    static std::string ClaimText(float amount);

protected:
    void OnEnable() override;

private:
    Routine ClaimRoutine();
};

class OriginMultiplierUI : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    Ref<UICompleted> CompletedUI;

    void Mutliply1_5();
    void Mutliply2_5();
    void Mutliply3();
};

}  // namespace fizz
