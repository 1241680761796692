// Colliders: the shapes on scene objects that the physics raycast can hit. Each is given in its
// object's local space, so it moves, turns and scales with the object's transform.
#pragma once

#include <glm/glm.hpp>

#include "engine/camera/Ray.h"
#include "engine/core/Behaviour.h"

namespace fizz {

struct ColliderHit {
    float distance = 0.0f;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

class Collider : public Behaviour {
public:
    // Where the ray first enters the shape, within maxDistance. A ray that starts inside the shape
    // does not hit it (so a tap from inside a room's box is not stopped by the room itself).
    virtual bool Raycast(const Ray& ray, float maxDistance, ColliderHit& hit) const = 0;
};

// A box, the local centre and full size before the object's scale. Under non-uniform scale of a
// turned parent it becomes the slanted box the renderer would show.
class BoxCollider final : public Collider {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    bool Raycast(const Ray& ray, float maxDistance, ColliderHit& hit) const override;
};

// A sphere stays a sphere: its radius grows with the largest axis of the object's scale.
class SphereCollider final : public Collider {
public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;

    bool Raycast(const Ray& ray, float maxDistance, ColliderHit& hit) const override;
};

}  // namespace fizz
