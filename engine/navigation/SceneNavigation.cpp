// A scene's navigation: the surface built from the markers of its active objects, rebuilt when a
// marker comes or goes and whenever asked, and the path queries its agents make.
#include "engine/navigation/SceneNavigation.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "engine/core/Runtime.h"
#include "engine/navigation/NavMeshMarkers.h"

namespace fizz {

SceneNavigation::SceneNavigation(Scene& scene) : scene_(&scene) {
    if (const NavSurfaceFactory backend = scene.runtime().navigationBackend()) surface_ = backend();
}

void SceneNavigation::List(NavMeshMarker& marker) {
    if (marker.listedAt_ >= 0) return;
    marker.listedAt_ = static_cast<int>(listed_.size());
    listed_.push_back(&marker);
}

void SceneNavigation::Unlist(NavMeshMarker& marker) {
    if (marker.listedAt_ < 0) return;
    // The order means nothing (the backend sorts the boxes), so the last one takes the gap.
    NavMeshMarker* last = listed_.back();
    listed_[static_cast<size_t>(marker.listedAt_)] = last;
    last->listedAt_ = marker.listedAt_;
    listed_.pop_back();
    marker.listedAt_ = -1;
}

bool SceneNavigation::Build(bool walkScene) {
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

    counted_.clear();
    if (walkScene) {
        for (NavMeshWalkable* w : scene_->FindObjectsOfType<NavMeshWalkable>())
            if (w->Counts()) counted_.push_back(w);
        for (NavMeshObstacle* o : scene_->FindObjectsOfType<NavMeshObstacle>())
            if (o->Counts()) counted_.push_back(o);
    } else {
        for (NavMeshMarker* m : listed_)
            if (m->Counts()) counted_.push_back(m);
    }
    input_.walkable.clear();
    input_.obstacles.clear();
    input_.settings = settings;
    for (const NavMeshMarker* m : counted_) (m->walkable_ ? input_.walkable : input_.obstacles).push_back(m->WorldBox());

    std::string error;
    if (walkScene) {
        building_ = false;
        const bool first = !HasSurface();
        const bool built =
            Finish(surface_->Build(input_, error) ? NavBuildProgress::Done : NavBuildProgress::Failed, error);
        if (built && first) {
            firstBuildFrame_ = scene_->runtime().time().frameCount;
            AheadSteps(INT_MAX);  // what was expected before the surface was there
        }
        return built;
    }
    return Finish(surface_->BuildInSteps(input_, TilesLeftThisFrame(), error), error);
}

void SceneNavigation::SyncNow() {
    if (dirty_) {
        Build(false);
        return;
    }
    const int tiles = TilesLeftThisFrame();
    if (tiles == 0) return;
    std::string error;
    Finish(surface_->Continue(tiles, error), error);
}

int SceneNavigation::TilesLeftThisFrame() {
    const int64_t frame = scene_->runtime().time().frameCount;
    if (frame != tilesFrame_) {
        tilesFrame_ = frame;
        tilesBuilt_ = 0;
    }
    const int left = kTilesPerFrame - tilesBuilt_;
    // Counted as spent whether or not the build needs them all: simple, and the same every run.
    tilesBuilt_ = kTilesPerFrame;
    return left;
}

bool SceneNavigation::Finish(NavBuildProgress progress, const std::string& error) {
    building_ = progress == NavBuildProgress::Pending;
    if (progress == NavBuildProgress::Pending) return true;
    if (progress == NavBuildProgress::Failed) {
        lastError_ = error;
        scene_->runtime().console().Log(fmt::format(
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
    // A marker that went while the build was under way made it start again, so every one
    // counted is still there.
    for (NavMeshMarker* m : counted_) m->collectedIn_ = version_;
    return true;
}

void SceneNavigation::Anticipate(GameObject& root, Expected when) {
    if (!surface_ || root.activeInHierarchy()) return;
    const bool soon = when == Expected::Soon;
    for (size_t i = 0; i < expected_.size(); ++i) {
        if (expected_[i].root.get() != &root) continue;
        if (!soon || expected_[i].soon) return;
        expected_.erase(expected_.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < expectedNext_) --expectedNext_;
        break;
    }
    // Those that may come soon first, each kind in the order told; one told while the others are
    // being built ahead is taken next.
    size_t at = expected_.size();
    if (soon) {
        at = 0;
        while (at < expected_.size() && expected_[at].soon) ++at;
    }
    expected_.insert(expected_.begin() + static_cast<std::ptrdiff_t>(at), Expectation{Ref<GameObject>(&root), soon});
    expectedNext_ = std::min(expectedNext_, at);
    // The scene's load frame, long as it is, builds ahead at once what its start expects (a
    // restaurant's opening may be pressed before a step a frame would have got through it).
    if (firstBuildFrame_ == scene_->runtime().time().frameCount) AheadSteps(INT_MAX);
}

namespace {

// The markers under `o` that count once `o` is turned on: enabled ones on objects switched on
// themselves, down from it.
void CollectMarkersToCome(GameObject& o, std::vector<NavMeshMarker*>& out) {
    for (const auto& b : o.behaviours()) {
        if (auto* m = dynamic_cast<NavMeshMarker*>(b.get()); m && m->IsAlive() && m->enabled()) out.push_back(m);
    }
    for (Transform* c : o.transform().children())
        if (c->gameObject().activeSelf()) CollectMarkersToCome(c->gameObject(), out);
}

}  // namespace

bool SceneNavigation::PredictWith(GameObject& root) {
    const Transform* parent = root.transform().parent();
    if (root.IsDestroying() || (parent && !parent->gameObject().activeInHierarchy())) return false;
    aheadMarkers_.clear();
    CollectMarkersToCome(root, aheadMarkers_);
    if (aheadMarkers_.empty()) return false;
    // What Build would read once they are enabled: the counted markers on the list, and these.
    aheadInput_.walkable.clear();
    aheadInput_.obstacles.clear();
    aheadInput_.settings = settings;
    for (NavMeshMarker* m : listed_)
        if (m->Counts()) (m->walkable_ ? aheadInput_.walkable : aheadInput_.obstacles).push_back(m->WorldBox());
    for (NavMeshMarker* m : aheadMarkers_)
        (m->walkable_ ? aheadInput_.walkable : aheadInput_.obstacles).push_back(m->WorldBox());
    return true;
}

void SceneNavigation::BuildAhead() {
    const int64_t frame = scene_->runtime().time().frameCount;
    // Once a frame, and never in a frame that builds tiles of its own.
    if (aheadFrame_ == frame || tilesFrame_ == frame) return;
    aheadFrame_ = frame;
    AheadSteps(kStepsAheadPerFrame);
}

void SceneNavigation::AheadSteps(int steps) {
    if (expected_.empty() || !surface_ || dirty_ || building_ || !HasSurface()) return;
    if (aheadVersion_ != version_) {
        aheadVersion_ = version_;
        expectedNext_ = 0;
        anticipating_ = false;
        // Those turned on since, or gone, are expected no more.
        expected_.erase(std::remove_if(expected_.begin(), expected_.end(),
                                       [](const Expectation& e) {
                                           const GameObject* g = e.root.get();
                                           return !g || g->activeInHierarchy();
                                       }),
                        expected_.end());
    }
    while (steps > 0) {
        if (anticipating_ && surface_->AnticipateSome(steps)) continue;
        anticipating_ = false;
        if (expectedNext_ >= expected_.size()) return;
        GameObject* root = expected_[expectedNext_++].root.get();
        if (!root || root->activeInHierarchy() || !PredictWith(*root)) continue;
        surface_->Anticipate(aheadInput_);
        anticipating_ = true;
    }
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
