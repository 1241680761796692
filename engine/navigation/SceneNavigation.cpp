#include "engine/navigation/SceneNavigation.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/navigation/NavMeshMarkers.h"

namespace fizz {

SceneNavigation::SceneNavigation(Scene& scene) : scene_(&scene) {
    if (const NavSurfaceFactory backend = scene.runtime().navigationBackend()) surface_ = backend();
}

bool SceneNavigation::Rebuild() {
    dirty_ = false;
    ++buildAttempts_;
    Console& console = scene_->runtime().console();
    if (!surface_) {
        lastError_ = "no navigation backend is installed";
        if (!warnedNoBackend_) {
            console.Log(
                fmt::format("Navigation of scene \"{}\": {}; agents walk straight to their "
                            "destinations",
                            scene_->name(), lastError_));
            warnedNoBackend_ = true;
        }
        return false;
    }

    std::vector<NavMeshWalkable*> walkable = scene_->FindObjectsOfType<NavMeshWalkable>();
    std::vector<NavMeshObstacle*> obstacles = scene_->FindObjectsOfType<NavMeshObstacle>();
    input_.walkable.clear();
    input_.obstacles.clear();
    input_.settings = settings;
    for (NavMeshWalkable* w : walkable)
        if (w->Counts()) input_.walkable.push_back(w->WorldBox());
    for (NavMeshObstacle* o : obstacles)
        if (o->Counts()) input_.obstacles.push_back(o->WorldBox());

    std::string error;
    if (!surface_->Build(input_, error)) {
        lastError_ = error;
        console.Log(fmt::format(
            "Navigation of scene \"{}\" did not build: {}; {}", scene_->name(), error,
            HasSurface() ? "the previous surface stays" : "agents walk straight to their destinations"));
        return false;
    }
    lastError_.clear();
    ++version_;
    for (NavMeshWalkable* w : walkable)
        if (w->Counts()) w->collectedIn_ = version_;
    for (NavMeshObstacle* o : obstacles)
        if (o->Counts()) o->collectedIn_ = version_;
    return true;
}

NavPathStatus SceneNavigation::FindPath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners) {
    Sync();
    if (!HasSurface()) {
        corners.clear();
        return NavPathStatus::None;
    }
    return surface_->FindPath(from, to, corners);
}

std::optional<glm::vec3> SceneNavigation::NearestPoint(glm::vec3 p) {
    Sync();
    if (!HasSurface()) return std::nullopt;
    return surface_->NearestPoint(p);
}

}  // namespace fizz
