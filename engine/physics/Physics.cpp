// Walks the loaded scenes' objects (no list to keep in step with activation and scene moves) and
// keeps the nearest hit.
#include "engine/physics/Physics.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"

namespace fizz {

namespace {

// Both Raycast overloads lead to one depth-first walk, the active scene's roots first and then the
// kept scene's, each parent before its children. One Search is passed by reference through it, so
// a hit found anywhere shortens the ray for every collider met later.
struct Search {
    Ray ray;
    float maxDistance;
    LayerMask mask;
    RaycastHit best;
    bool found = false;
};

void Visit(const Transform& t, Search& s) {
    GameObject& o = t.gameObject();
    // Returning here also skips the children, whereas a layer outside the mask skips only this
    // object's own colliders.
    if (!o.activeInHierarchy()) return;
    if (s.mask.Contains(o.layer)) {
        for (const auto& b : o.behaviours()) {
            auto* collider = dynamic_cast<const Collider*>(b.get());
            if (!collider || !collider->isActiveAndEnabled()) continue;
            ColliderHit h;
            // With maxDistance 100 and a best hit at 12, the next collider is given 12; the strict
            // comparison below then drops another hit at exactly 12.
            float limit = s.found ? s.best.distance : s.maxDistance;
            if (!collider->Raycast(s.ray, limit, h) || (s.found && !(h.distance < s.best.distance))) continue;
            s.found = true;
            s.best.gameObject = &o;
            s.best.collider = const_cast<Collider*>(collider);
            s.best.transform = &o.transform();
            s.best.point = h.point;
            s.best.normal = h.normal;
            s.best.distance = h.distance;
        }
    }
    for (const Transform* child : t.children()) Visit(*child, s);
}

void VisitScene(const Scene* scene, Search& s) {
    if (!scene) return;
    for (const GameObject* root : scene->roots()) Visit(root->transform(), s);
}

bool AllFinite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool Physics::Raycast(Runtime& runtime, const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask) {
    float length = glm::length(ray.direction);
    // Written as !(x > 0) so that NaN is refused too, while an infinite maxDistance passes.
    if (!AllFinite(ray.origin) || !AllFinite(ray.direction) || !(length > 0.0f) || !(maxDistance > 0.0f))
        return false;
    Search s{Ray(ray.origin, ray.direction), maxDistance, mask, RaycastHit{}, false};
    VisitScene(runtime.activeScene(), s);
    VisitScene(&runtime.keptScene(), s);
    // On a miss the caller's hit keeps what it held.
    if (s.found) hit = s.best;
    return s.found;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask) {
    Runtime* rt = Runtime::Current();
    return rt ? Raycast(*rt, ray, hit, maxDistance, mask) : false;
}

}  // namespace fizz
