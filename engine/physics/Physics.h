// The physics raycast: the nearest collider on a ray among the loaded scenes' active objects.
#pragma once

#include <glm/glm.hpp>
#include <limits>

#include "engine/camera/Ray.h"
#include "engine/physics/LayerMask.h"

namespace fizz {

class Collider;
class GameObject;
class Runtime;
class Transform;

// What was hit; the pointers are good for the rest of the frame.
struct RaycastHit {
    GameObject* gameObject = nullptr;
    Collider* collider = nullptr;
    Transform* transform = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Tests every enabled collider of every object active in the hierarchy, in the active scene and
    // among the kept objects, whose layer is in the mask. On a tie the one met first in scene order
    // wins. A ray with no length of direction, or a distance that is not positive, hits nothing.
    static bool Raycast(Runtime& runtime, const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        LayerMask mask = LayerMask::Everything());
    // The same on the runtime in use.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        LayerMask mask = LayerMask::Everything());
};

}  // namespace fizz
