// A scene's navigation: the surface built from the markers of its active objects, rebuilt when a
// marker comes or goes and whenever asked, and the path queries its agents make.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/navigation/NavSurface.h"

namespace fizz {

class NavMeshMarker;

class SceneNavigation final : public SceneService {
public:
    explicit SceneNavigation(Scene& scene);

    // The surface comes from the runtime's navigation backend (RuntimeOptions::navigation);
    // without one, agents walk straight to their destinations.
    NavBuildSettings settings;

    // Builds now from the markers of the scene's active objects, found by walking the scene (so
    // that markers whose hooks have not run yet count too). On failure the console says why, the
    // previous surface (if any) stays and false is returned.
    bool Rebuild() { return Build(true); }
    // A marker came or went: the next query rebuilds first.
    void MarkDirty() { dirty_ = true; }
    bool dirty() const { return dirty_; }
    // Rebuilds if a marker came or went since the last build. A marker coming or going is an
    // enabled hook having run, so the markers to build from are the enabled ones on the list: no
    // walk over the scene's thousands of objects inside the frame of an unlock.
    // Such a rebuild builds kTilesPerFrame tiles' worth a frame (four under a table, or one tile
    // whose floors changed, which costs three times as much): a change that touches more (a room
    // coming, a restaurant opening) is built over the next frames, queries using the surface as
    // it was until all of its tiles are in. Always the same frames, however fast the machine.
    void Sync() {
        if (dirty_ || building_) SyncNow();
    }
    static constexpr int kTilesPerFrame = 4;
    // Tiles of a change are still being built (the surface is the one before it).
    bool building() const { return building_; }

    // An inactive object that is expected to be turned on soon (what an offered unlocker opens):
    // the tiles its markers would change are built ahead, in frames with no build of their own,
    // so that the frame that turns it on takes them as they are instead of building them on top
    // of everything else that frame does. The surface, and the frames in which it changes, stay
    // exactly as they would be without: a tile built ahead is used only when the build comes with
    // the very boxes it was built from.
    // A frame takes kStepsAheadPerFrame steps of that work: a tile is two or three (its floors
    // when they change, the obstacles cut out, its polygons), each about a third of a million
    // instructions, a small slice of a phone's frame (two whole tiles a frame added a quarter of
    // a millisecond to the client's). What is expected while the scene loads is built ahead at
    // once, in the load frame: a restaurant's opening may be pressed within a few frames.
    // Soon: an unlocker on offer, which a player may take at any moment; later: what comes after
    // some other step. Those expected soon are built ahead first.
    enum class Expected { Soon, Later };
    void Anticipate(GameObject& root, Expected when = Expected::Later);
    static constexpr int kStepsAheadPerFrame = 1;
    // The frame's share of building ahead (the surface's frame hook calls it).
    void BuildAhead();

    int tilesTakenAhead() const { return surface_ ? surface_->TilesTakenAhead() : 0; }

    bool HasSurface() const { return surface_ && surface_->IsBuilt(); }
    // Goes up with every successful build: paths found before may be stale.
    int version() const { return version_; }
    // Whether a build after `version` changed the surface where a walk goes: along the straight
    // lines from `from` through corners[next] to the last corner, or at `destination` (a spot
    // off the surface may now have surface nearer it). A build that rebuilt only some tiles
    // changes nothing elsewhere; a full build, or one too long ago to tell, changes everything.
    bool ChangedSince(int version, glm::vec3 from, const std::vector<glm::vec3>& corners, size_t next,
                      glm::vec3 destination) const;
    // What the latest successful build changed (everywhere before the first one).
    const NavChange& lastChange() const { return changes_[static_cast<size_t>(version_) % kChangesKept].change; }
    int buildAttempts() const { return buildAttempts_; }
    const std::string& lastError() const { return lastError_; }

    // None when there is no surface (or nothing near `from`); the corners as NavSurface gives them.
    NavPathStatus FindPath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners);
    std::optional<glm::vec3> NearestPoint(glm::vec3 p);

private:
    friend class NavMeshMarker;  // puts itself on the list while enabled
    void List(NavMeshMarker& marker);
    void Unlist(NavMeshMarker& marker);
    bool Build(bool walkScene);
    void SyncNow();
    // The frame's share of tiles still free (and the frame counted from now on).
    int TilesLeftThisFrame();
    // A build finished (`progress`): the new version, or the console line saying why not.
    bool Finish(NavBuildProgress progress, const std::string& error);

    Scene* scene_;
    std::unique_ptr<NavSurface> surface_;
    NavBuildInput input_;  // kept to reuse its storage from build to build
    std::vector<NavMeshMarker*> listed_;   // the enabled markers, in no particular order
    std::vector<NavMeshMarker*> counted_;  // those a build takes, kept for their storage
    // What the last few builds changed, one per version (at most one build a frame, and agents
    // look every frame, so a few are plenty).
    struct Change {
        int version = -1;
        NavChange change;
    };
    static constexpr size_t kChangesKept = 8;
    std::array<Change, kChangesKept> changes_{};
    int version_ = 0;
    int buildAttempts_ = 0;
    bool dirty_ = false;
    bool building_ = false;
    // Objects expected to be turned on, in the order they were told; each anticipated in turn,
    // and all of them again after every build (the boxes they are anticipated against changed).
    struct Expectation {
        Ref<GameObject> root;
        bool soon = false;
    };
    std::vector<Expectation> expected_;
    size_t expectedNext_ = 0;
    bool anticipating_ = false;  // the surface still has tiles of one to build ahead
    int aheadVersion_ = -1;      // the surface version they were anticipated against
    int64_t aheadFrame_ = -1;
    NavBuildInput aheadInput_;
    std::vector<NavMeshMarker*> aheadMarkers_;
    // The input with `root`'s markers as they would count once it is turned on; false when it
    // would bring none.
    bool PredictWith(GameObject& root);
    // Up to `steps` steps of building ahead (INT_MAX: all that is expected).
    void AheadSteps(int steps);
    int64_t firstBuildFrame_ = -1;  // the frame the surface was first built in: the scene's load
    int64_t tilesFrame_ = -1;  // the frame tilesBuilt_ counts in
    int tilesBuilt_ = 0;
    bool warnedNoBackend_ = false;
    std::string lastError_;
};

}  // namespace fizz
