// What the camera sees, as six planes taken from its view-projection matrix, for leaving out
// what lies outside the picture before anything is drawn.
#pragma once

#include <array>
#include <glm/glm.hpp>

namespace fizz::client {

class Frustum {
public:
    Frustum() = default;  // sees everything
    explicit Frustum(const glm::mat4& viewProjection);

    bool SeesSphere(glm::vec3 center, float radius) const;
    bool SeesBox(glm::vec3 min, glm::vec3 max) const;

private:
    // Each plane (normal, distance), normals pointing inwards; a point p is inside when
    // dot(normal, p) + distance >= 0 for all six.
    std::array<glm::vec4, 6> planes_{};
    bool everything_ = true;
};

}  // namespace fizz::client
