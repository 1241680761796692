// The camera's six planes, read off the rows of its view-projection matrix.
#include "apps/client/render/Frustum.h"

namespace fizz::client {

Frustum::Frustum(const glm::mat4& m) : everything_(false) {
    // Clip space keeps -w <= x, y, z <= w: each side is the last row plus or minus another.
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes_ = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (auto& p : planes_) {
        const float length = glm::length(glm::vec3(p));
        if (length > 0.0f) p /= length;
    }
}

bool Frustum::SeesSphere(glm::vec3 center, float radius) const {
    if (everything_) return true;
    for (const auto& p : planes_) {
        if (glm::dot(glm::vec3(p), center) + p.w < -radius) return false;
    }
    return true;
}

bool Frustum::SeesBox(glm::vec3 min, glm::vec3 max) const {
    if (everything_) return true;
    for (const auto& p : planes_) {
        // The corner farthest along the plane's normal: if even it is outside, all are.
        const glm::vec3 far(p.x >= 0 ? max.x : min.x, p.y >= 0 ? max.y : min.y, p.z >= 0 ? max.z : min.z);
        if (glm::dot(glm::vec3(p), far) + p.w < 0.0f) return false;
    }
    return true;
}

}  // namespace fizz::client
