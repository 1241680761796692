// The drag along the world depth axis and its clamp.
#include "engine/scenefile/TypeRegistry.h"
#include "game/presentation/TargetMovementManager.h"

namespace fizz {

void TargetMovementManager::DragMovement(glm::vec2 screenDelta) {
    glm::vec3 position = transform().position();
    // A drag of 10 pixels up adds 10 * -0.2, moving z by -2. The bounds then apply to the new
    // position, not to the drag, so a long drag stops exactly at a bound.
    position.z += screenDelta.y * -multiplier;
    if (position.z < clampRatioMin)
        position.z = clampRatioMin;
    else if (position.z > clampRatioMax)
        position.z = clampRatioMax;
    // x and y are written back as they were read.
    transform().SetPosition(position);
}

void TargetMovementManager::Register(TypeRegistry& registry) {
    registry.Behaviour<TargetMovementManager>("TargetMovementManager")
        .Field("clampRatioMin", &TargetMovementManager::clampRatioMin)
        .Field("clampRatioMax", &TargetMovementManager::clampRatioMax);
}

}  // namespace fizz
