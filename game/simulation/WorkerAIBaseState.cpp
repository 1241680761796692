// Facing and arrival poses shared by the worker states.
#include "game/simulation/WorkerAIBaseState.h"

#include <cmath>
#include <glm/glm.hpp>

#include "engine/core/Transform.h"
#include "game/simulation/WorkerAIManager.h"

namespace fizz {

// Turns a worker towards a point and translates arrival poses into animator flags. The heading is
// measured from +z towards +x, so a target straight along +x gives 90 degrees and one along -x
// gives -90, stored as 270. The pose overload remembers the flag it raised, and the other overload
// lowers it when the state is left.
void WorkerAIBaseState::FixRotation(WorkerAIManager& manager, const Transform* target) {
    if (!target) return;
    const glm::vec3 to = target->position() - manager.transform().position();
    float yaw = glm::degrees(std::atan2(to.x, to.z));
    if (yaw < 0.0f) yaw += 360.0f;
    // A tiny negative angle such as -0.000001 rounds to exactly 360 once 360 is added, so it is
    // folded back to 0.
    if (yaw >= 360.0f) yaw -= 360.0f;
    manager.transform().SetEulerAngles(glm::vec3(0.0f, yaw, 0.0f));
}

void WorkerAIBaseState::FixAnimation(OnArriveAnimations pose, WorkerAIManager& manager) {
    const char* remembered = nullptr;
    switch (pose) {
        case OnArriveAnimations::Stand:
            manager.SetAnimationFlag("isRunning", false);
            manager.SetAnimationFlag("isCarrying", false);
            break;
        case OnArriveAnimations::Eat:
            remembered = "isEating";
            break;
        case OnArriveAnimations::Clean:
            remembered = "isCleaning";
            break;
        case OnArriveAnimations::Work:
            remembered = "isTalking";
            break;
        case OnArriveAnimations::Sit:
            break;  // a worker never sits
    }
    // Stand and Sit raise no flag, so they end here.
    if (!remembered) return;
    manager.SetAnimationFlag(remembered, true);
    CurrentAnimation = remembered;
}

void WorkerAIBaseState::FixAnimation(WorkerAIManager& manager) {
    if (!CurrentAnimation.empty()) manager.SetAnimationFlag(CurrentAnimation.c_str(), false);
}

}  // namespace fizz
