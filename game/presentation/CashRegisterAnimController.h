// A cash register that replays its open-and-close animation on every collection of money.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/media/Animator.h"
#include "game/core/Subscriptions.h"

namespace fizz {

class TypeRegistry;

class CashRegisterAnimController : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr const char* kCashState = "Cash";

    Ref<Animator> anim;  // the animation controller on this object, found when it is created
    glm::vec3 localRotStart{0.0f, 0.0f, 0.0f};  // Euler angles, degrees
    glm::vec3 localStartPos{-2.5f, 1.09f, 1.0f};

    // Puts the register back at its start pose, then plays "Cash" from the beginning.
    void PlayOpenCloseAnim();

protected:
    void Awake() override;
    void OnEnable() override;
    // Developer key Y replays the animation.
    void Update() override;
    void OnDisable() override;

private:
    Subscriptions subscriptions_;  // while enabled
};

}  // namespace fizz
