// The marker behaviours that say what the navigation surface is made of: floor areas to walk on
// and obstacles to walk around, each a box in its object's own space.
#include "engine/navigation/NavMeshMarkers.h"

#include "engine/core/Scene.h"
#include "engine/navigation/SceneNavigation.h"

namespace fizz {

NavBox NavMeshMarker::WorldBox() const {
    const Transform& t = transform();
    return {t.TransformPoint(center), glm::abs(size * t.lossyScale()), t.rotation()};
}

bool NavMeshMarker::Counts() const {
    return IsAlive() && enabled() && gameObject().activeInHierarchy() && !gameObject().IsDestroying();
}

void NavMeshMarker::OnEnable() {
    SceneNavigation& nav = scene().Service<SceneNavigation>();
    nav.List(*this);
    // Also when a build under way may have started without it.
    if (collectedIn_ != nav.version() || nav.building()) nav.MarkDirty();
}

void NavMeshMarker::OnDisable() {
    // No service yet means no surface that could hold this marker.
    SceneNavigation* nav = scene().FindService<SceneNavigation>();
    if (!nav) return;
    nav->Unlist(*this);
    // Also when a build under way counted it.
    if (collectedIn_ == nav->version() || nav->building()) nav->MarkDirty();
}

void NavMeshMarker::OnDestroy() {
    // Disabled first on a live scene; this covers a scene that is no longer live.
    if (SceneNavigation* nav = scene().FindService<SceneNavigation>()) {
        nav->Unlist(*this);
        if (nav->building()) nav->MarkDirty();
    }
}

}  // namespace fizz
