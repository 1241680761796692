// Small geometry helpers shared by the navigation tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <vector>

#include "engine/navigation/NavSurface.h"

namespace fizz::navtest {

// A floor slab 0.1 thick whose walkable top lies at `top.y`.
inline NavBox Floor(glm::vec3 top, glm::vec2 size, float yawDegrees = 0.0f) {
    return NavBox::Yawed({top.x, top.y - 0.05f, top.z}, {size.x, 0.1f, size.y}, yawDegrees);
}

inline float PathLength(const std::vector<glm::vec3>& corners) {
    float length = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
    return length;
}

// Whether the segment a-b, seen from above, passes over the footprint of `box`.
inline bool SegmentEntersBox(glm::vec3 a, glm::vec3 b, const NavBox& box) {
    const glm::quat inv = glm::inverse(glm::normalize(box.rotation));
    const glm::vec3 la = inv * (a - box.center);
    const glm::vec3 lb = inv * (b - box.center);
    const glm::vec2 p(la.x, la.z), d(lb.x - la.x, lb.z - la.z);
    const glm::vec2 half(std::abs(box.size.x) * 0.5f, std::abs(box.size.z) * 0.5f);
    float t0 = 0.0f, t1 = 1.0f;
    for (int axis = 0; axis < 2; ++axis) {
        if (std::abs(d[axis]) < 1e-9f) {
            if (std::abs(p[axis]) >= half[axis]) return false;
            continue;
        }
        float ta = (-half[axis] - p[axis]) / d[axis];
        float tb = (half[axis] - p[axis]) / d[axis];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 >= t1) return false;
    }
    return true;
}

}  // namespace fizz::navtest
