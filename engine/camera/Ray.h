// A half-line in world space: where a tap looks into the scene, and what the physics raycast takes.
#pragma once

#include <glm/glm.hpp>

namespace fizz {

struct Ray {
    Ray() = default;
    // The direction is kept at length 1 so that a distance along the ray is in world units.
    Ray(glm::vec3 from, glm::vec3 towards) : origin(from), direction(glm::normalize(towards)) {}

    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }

    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

}  // namespace fizz
