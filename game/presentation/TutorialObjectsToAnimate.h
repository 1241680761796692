// An object a tutorial step pops in, with the scale it grows to.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace fizz {

class TypeRegistry;

struct TutorialObjectsToAnimate {
    static void Register(TypeRegistry& registry);

    Ref<GameObject> objectToAnimate;
    glm::vec3 animateScale{1.0f};
};

}  // namespace fizz
