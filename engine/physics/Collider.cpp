// Ray tests of the box (in the object's local space) and the sphere (in world space).
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fizz {

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, ColliderHit& hit) const {
    glm::mat4 toWorld = transform().localToWorldMatrix();
    // A box squashed flat on some axis has no inside to enter.
    if (std::fabs(glm::determinant(toWorld)) < 1e-12f) return false;
    glm::mat4 toLocal = glm::inverse(toWorld);
    // An affine map keeps the ray's parameter, so t in local space is the world distance.
    glm::vec3 o = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f));
    glm::vec3 d = glm::vec3(toLocal * glm::vec4(ray.direction, 0.0f));
    glm::vec3 half = glm::abs(size) * 0.5f;
    glm::vec3 lo = center - half, hi = center + half;

    float tEnter = -std::numeric_limits<float>::infinity();
    float tExit = std::numeric_limits<float>::infinity();
    int axis = -1;
    float side = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        float t1 = (lo[i] - o[i]) / d[i];
        float t2 = (hi[i] - o[i]) / d[i];
        float tNear = std::min(t1, t2), tFar = std::max(t1, t2);
        if (tNear > tEnter) {
            tEnter = tNear;
            axis = i;
            side = t1 < t2 ? -1.0f : 1.0f;
        }
        tExit = std::min(tExit, tFar);
        if (tEnter > tExit) return false;
    }
    if (axis < 0 || tEnter < 0.0f || tEnter > maxDistance) return false;

    glm::vec3 localNormal(0.0f);
    localNormal[axis] = side;
    hit.distance = tEnter;
    hit.point = ray.GetPoint(tEnter);
    hit.normal = glm::normalize(glm::transpose(glm::mat3(toLocal)) * localNormal);
    return true;
}

bool SphereCollider::Raycast(const Ray& ray, float maxDistance, ColliderHit& hit) const {
    glm::vec3 c = transform().TransformPoint(center);
    glm::vec3 s = glm::abs(transform().lossyScale());
    float r = radius * std::max(s.x, std::max(s.y, s.z));
    if (!(r > 0.0f)) return false;
    glm::vec3 oc = ray.origin - c;
    float b = glm::dot(oc, ray.direction);
    float cc = glm::dot(oc, oc) - r * r;
    if (cc <= 0.0f) return false;  // starts inside
    float disc = b * b - cc;
    if (b > 0.0f || disc < 0.0f) return false;
    float t = -b - std::sqrt(disc);
    if (t < 0.0f || t > maxDistance) return false;
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    hit.normal = glm::normalize(hit.point - c);
    return true;
}

}  // namespace fizz
