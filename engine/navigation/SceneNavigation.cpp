// A scene's navigation: the surface built from the markers of its active objects, rebuilt when a
// marker comes or goes and whenever asked, and the path queries its agents make.
#include "engine/navigation/SceneNavigation.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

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
    Change& kept = changes_[static_cast<size_t>(version_) % kChangesKept];
    kept.version = version_;
    kept.change.everywhere = surface_->LastChange().everywhere;
    kept.change.areas.assign(surface_->LastChange().areas.begin(), surface_->LastChange().areas.end());
    for (NavMeshWalkable* w : walkable)
        if (w->Counts()) w->collectedIn_ = version_;
    for (NavMeshObstacle* o : obstacles)
        if (o->Counts()) o->collectedIn_ = version_;
    return true;
}

namespace {

// Whether the segment a-b, seen from above, passes over `rect` (grown by a hair, so that a walk
// along a tile's edge counts for the tiles on both sides).
bool SegmentCrosses(glm::vec3 a, glm::vec3 b, const NavRect& rect) {
    constexpr float kSlack = 1e-3f;
    const glm::vec2 lo = rect.lo - glm::vec2(kSlack), hi = rect.hi + glm::vec2(kSlack);
    const glm::vec2 p(a.x, a.z), d(b.x - a.x, b.z - a.z);
    float t0 = 0.0f, t1 = 1.0f;
    for (int axis = 0; axis < 2; ++axis) {
        if (std::abs(d[axis]) < 1e-9f) {
            if (p[axis] < lo[axis] || p[axis] > hi[axis]) return false;
            continue;
        }
        float ta = (lo[axis] - p[axis]) / d[axis];
        float tb = (hi[axis] - p[axis]) / d[axis];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

bool SceneNavigation::ChangedSince(int version, glm::vec3 from, const std::vector<glm::vec3>& corners,
                                   size_t next, glm::vec3 destination) const {
    for (int v = version + 1; v <= version_; ++v) {
        const Change& kept = changes_[static_cast<size_t>(v) % kChangesKept];
        if (kept.version != v || kept.change.everywhere) return true;
        for (const NavRect& rect : kept.change.areas) {
            if (SegmentCrosses(destination, destination, rect)) return true;
            glm::vec3 at = from;
            if (SegmentCrosses(at, at, rect)) return true;
            for (size_t i = next; i < corners.size(); ++i) {
                if (SegmentCrosses(at, corners[i], rect)) return true;
                at = corners[i];
            }
        }
    }
    return false;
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
