// The navigation surface as the engine sees it: boxes in, paths and nearest points out.
// The backend that builds and queries it (Recast/Detour) stays behind this interface.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fizz {

// An oriented box in world space. For a floor area only the top face (local +y) is walkable;
// an obstacle blocks everything under its footprint between its bottom (less the agent
// height, so that nobody stands under it) and its top.
struct NavBox {
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

    // The common case of a world seen from above: a box turned about the vertical axis only.
    static NavBox Yawed(glm::vec3 center, glm::vec3 size, float yawDegrees) {
        return {center, size, glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0.0f, 1.0f, 0.0f))};
    }
};

struct NavBuildSettings {
    float agentRadius = 0.3f;  // agents keep this far from obstacles and floor edges
    float agentHeight = 2.0f;  // headroom an agent needs under an obstacle
    float maxClimb = 0.4f;     // step between two floor areas an agent still walks over
    float maxSlopeDegrees = 45.0f;
    float cellSize = 0.1f;     // horizontal resolution of the surface
    float cellHeight = 0.05f;  // vertical resolution
};

struct NavBuildInput {
    std::vector<NavBox> walkable;
    std::vector<NavBox> obstacles;
    NavBuildSettings settings;
};

// A rectangle of ground seen from above: x from lo.x to hi.x, z from lo.y to hi.y.
struct NavRect {
    glm::vec2 lo{0.0f};
    glm::vec2 hi{0.0f};
};

// Where a build changed the surface. A first build, or one with other settings, changes it
// everywhere; a build that only adds, removes or moves some boxes changes it over the tiles
// those boxes touch, so a walk that crosses none of `areas` is still as good as before.
struct NavChange {
    bool everywhere = true;
    std::vector<NavRect> areas;
};

enum class NavPathStatus {
    None,      // no surface near the start: nothing to walk on
    Complete,  // ends at the surface point nearest the destination
    Partial,   // that point cannot be reached: ends at the nearest point that can
};

enum class NavBuildProgress {
    Done,     // the surface is the new one
    Failed,   // the previous surface (if any) stays; the error says why
    Pending,  // tiles are left to build: the surface stays as it was until Continue finishes them
};

class NavSurface {
public:
    virtual ~NavSurface() = default;

    // Replaces the surface with one built from `input`. On failure the previous surface (if
    // any) is kept, `error` says why, and false is returned.
    // A backend may rebuild only what differs from the last successful build.
    virtual bool Build(const NavBuildInput& input, std::string& error) = 0;
    // The same build in steps: one that rebuilds only some tiles builds `tiles` tiles' worth of
    // them now (a tile whose floors changed may count as more than one; at least one tile when
    // `tiles` is above zero) and the rest in later calls to Continue (as much a call), the
    // surface staying as it was until the last one is in; a full build is done at once. A Build
    // or BuildInSteps call before the end drops the build under way. A backend that cannot step
    // builds at once.
    virtual NavBuildProgress BuildInSteps(const NavBuildInput& input, int tiles, std::string& error) {
        (void)tiles;
        return Build(input, error) ? NavBuildProgress::Done : NavBuildProgress::Failed;
    }
    // Done when no build is under way.
    virtual NavBuildProgress Continue(int tiles, std::string& error) {
        (void)tiles;
        (void)error;
        return NavBuildProgress::Done;
    }
    // Builds ahead the tiles that a build from `input` would rebuild, each to be taken as it is
    // by a later build that comes with exactly the same boxes over that tile; a build with other
    // boxes there builds the tile as ever. Nothing of the surface changes. The
    // tiles are built in later calls to AnticipateSome, a step of a tile for each of `steps`
    // taken (a backend's tile is a few steps of about equal cost; a tile already built ahead from
    // the same boxes takes none); false when none is left. A build (Build, BuildInSteps,
    // Continue) in between may make the tile under way start again. A backend that cannot build
    // ahead does nothing.
    virtual void Anticipate(const NavBuildInput& input) { (void)input; }
    virtual bool AnticipateSome(int& steps) {
        (void)steps;
        return false;
    }
    // How many tiles the builds so far took built ahead (benchmarks and tests read it).
    virtual int TilesTakenAhead() const { return 0; }
    virtual bool IsBuilt() const = 0;
    // What the last successful Build changed (everywhere before the first one).
    virtual const NavChange& LastChange() const = 0;

    // Corners of the walk from the surface point nearest `from` towards `to`: the first corner
    // is that start point, the last one the end of the walk. `corners` is overwritten; its
    // capacity is reused, so steady-state queries do not allocate.
    virtual NavPathStatus FindPath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners) const = 0;

    // The point of the surface nearest `p`, or none when nothing is built.
    virtual std::optional<glm::vec3> NearestPoint(glm::vec3 p) const = 0;
};

// Makes an empty surface of the backend the program links. The engine never names a backend:
// the program (or a test) hands one of these to its runtime (RuntimeOptions::navigation).
using NavSurfaceFactory = std::unique_ptr<NavSurface> (*)();

}  // namespace fizz
