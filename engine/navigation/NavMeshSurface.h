// The scene object that carries the navigation build settings and the rebuild operation that the
// game calls (once when its manager is created, and on every bake request), and the frame hook that
// carries on a rebuild built over several frames.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/navigation/NavSurface.h"

namespace fizz {

class SceneNavigation;

class NavMeshSurface final : public Behaviour {
public:
    float agentRadius = 0.3f;
    float agentHeight = 2.0f;
    float maxClimb = 0.4f;
    float maxSlope = 45.0f;  // degrees
    float cellSize = 0.1f;
    float cellHeight = 0.05f;

    // The game's one rebuild call (its manager holds this behaviour as its `surface`): rebuilds
    // the scene's surface now from every active floor area and obstacle, so that rooms and tables
    // activated or moved since count. Only the tiles of the surface those changes touch are built
    // again (all of it the first time, or when these settings changed). False (with a console line) when it does not build, the previous
    // surface staying in use. Activating or deactivating a marker also rebuilds on its own before
    // the next path query, at most once a frame, so a bake request right after costs nothing more.
    bool BuildNavMesh();

    NavBuildSettings Settings() const;

protected:
    void Awake() override;
    // Built when the scene starts unless something built it already and nothing changed since.
    void Start() override;
    // A change's tiles are built a few a frame: this goes on with them in frames where no agent
    // asks for a walk (a rebuild itself still starts at the first query after the change).
    void Update() override;

private:
    SceneNavigation& Navigation() const;
};

}  // namespace fizz
