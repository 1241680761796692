// The scene object that carries the navigation build settings and the rebuild operation that the
// game calls (once when its manager is created, and on every bake request), and the frame hook that
// carries on a rebuild built over several frames and builds ahead for what is expected to come.
#include "engine/navigation/NavMeshSurface.h"

#include "engine/core/Scene.h"
#include "engine/navigation/SceneNavigation.h"

namespace fizz {

NavBuildSettings NavMeshSurface::Settings() const {
    NavBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.maxClimb = maxClimb;
    s.maxSlopeDegrees = maxSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    return s;
}

SceneNavigation& NavMeshSurface::Navigation() const { return scene().Service<SceneNavigation>(); }

bool NavMeshSurface::BuildNavMesh() {
    SceneNavigation& nav = Navigation();
    nav.settings = Settings();
    return nav.Rebuild();
}

void NavMeshSurface::Awake() { Navigation().settings = Settings(); }

void NavMeshSurface::Start() {
    SceneNavigation& nav = Navigation();
    if (nav.buildAttempts() == 0 || nav.dirty()) BuildNavMesh();
}

void NavMeshSurface::Update() {
    SceneNavigation& nav = Navigation();
    if (nav.building()) nav.Sync();
    nav.BuildAhead();
}

}  // namespace fizz
