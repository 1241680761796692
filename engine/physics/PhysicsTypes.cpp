// Registers the colliders with the scene-file loader.
#include "engine/physics/Collider.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

void RegisterPhysicsTypes(TypeRegistry& r) {
    r.Behaviour<BoxCollider>("BoxCollider")
        .Field("center", &BoxCollider::center)
        .Field("size", &BoxCollider::size);
    r.Behaviour<SphereCollider>("SphereCollider")
        .Field("center", &SphereCollider::center)
        .Field("radius", &SphereCollider::radius);
}

}  // namespace fizz
