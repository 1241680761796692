// Moves its object along the world depth axis by the vertical part of a drag, within bounds.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace fizz {

class TypeRegistry;

class TargetMovementManager : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    // World units per screen pixel of vertical drag; dragging up moves towards negative z.
    static constexpr float multiplier = 0.2f;

    float clampRatioMin = 0.0f;  // lowest world z
    float clampRatioMax = 0.0f;  // highest world z

    // One frame of drag: the movement on screen since the previous frame, in pixels (x right, y up).
    // The horizontal part is ignored. The scene binds it to a drag gesture source.
    void DragMovement(glm::vec2 screenDelta);
};

}  // namespace fizz
