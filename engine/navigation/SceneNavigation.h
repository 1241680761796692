// A scene's navigation: the surface built from the markers of its active objects, rebuilt when a
// marker comes or goes and whenever asked, and the path queries its agents make.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/navigation/NavSurface.h"

namespace fizz {

class SceneNavigation final : public SceneService {
public:
    explicit SceneNavigation(Scene& scene);

    // The surface comes from the runtime's navigation backend (RuntimeOptions::navigation);
    // without one, agents walk straight to their destinations.
    NavBuildSettings settings;

    // Builds now from the markers of the scene's active objects. On failure the console says why,
    // the previous surface (if any) stays and false is returned.
    bool Rebuild();
    // A marker came or went: the next query rebuilds first.
    void MarkDirty() { dirty_ = true; }
    bool dirty() const { return dirty_; }
    // Rebuilds if a marker came or went since the last build.
    void Sync() {
        if (dirty_) Rebuild();
    }

    bool HasSurface() const { return surface_ && surface_->IsBuilt(); }
    // Goes up with every successful build: paths found before are stale.
    int version() const { return version_; }
    int buildAttempts() const { return buildAttempts_; }
    const std::string& lastError() const { return lastError_; }

    // None when there is no surface (or nothing near `from`); the corners as NavSurface gives them.
    NavPathStatus FindPath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners);
    std::optional<glm::vec3> NearestPoint(glm::vec3 p);

private:
    Scene* scene_;
    std::unique_ptr<NavSurface> surface_;
    NavBuildInput input_;  // kept to reuse its storage from build to build
    int version_ = 0;
    int buildAttempts_ = 0;
    bool dirty_ = false;
    bool warnedNoBackend_ = false;
    std::string lastError_;
};

}  // namespace fizz
