// The marker behaviours that say what the navigation surface is made of: floor areas to walk on
// and obstacles to walk around, each a box in its object's own space.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/navigation/NavSurface.h"

namespace fizz {

class NavMeshMarker : public Behaviour {
public:
    // The box in the object's local space: it moves, turns and scales with the object.
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    NavBox WorldBox() const;
    // Counted when its object is active and the marker enabled (its hooks need not have run yet:
    // a surface may be built from a created hook).
    bool Counts() const;

protected:
    explicit NavMeshMarker(bool walkable) : walkable_(walkable) {}

    // Coming or going changes the surface: the scene's navigation rebuilds before its next query.
    // While enabled the marker is on the navigation's list, which a rebuild reads instead of
    // walking the whole scene.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class SceneNavigation;
    const bool walkable_;
    int collectedIn_ = -1;  // the surface version this marker was built into
    int listedAt_ = -1;     // its place on the navigation's list of enabled markers, -1 off it
};

// Its box's top face is walkable.
class NavMeshWalkable final : public NavMeshMarker {
public:
    NavMeshWalkable() : NavMeshMarker(true) {}
};

// Its box blocks: agents walk around it, keeping their radius from it.
class NavMeshObstacle final : public NavMeshMarker {
public:
    NavMeshObstacle() : NavMeshMarker(false) {}
};

}  // namespace fizz
