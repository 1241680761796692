// The Recast/Detour navigation backend: a tiled surface. Each tile voxelises the floor tops over
// it (and a border around it), cuts the obstacles' footprints out and becomes one Detour tile; a
// later build rebuilds only the tiles whose boxes changed, or takes those built ahead from the same
// boxes. Answers path and nearest-point queries.
#include "engine/navigation/recast/RecastNavSurface.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

#include <fmt/core.h>

namespace fizz {

namespace {

constexpr unsigned short kWalkableFlag = 1;
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
constexpr int kQueryNodes = 4096;
// A restaurant with its street fits easily; anything far larger is a scene mistake that would
// otherwise allocate gigabytes.
constexpr int kMaxGridSide = 4096;
constexpr long long kMaxGridCells = 8LL * 1024 * 1024;
// A tile's side in cells. Smaller tiles make a local change cheaper (a table touches one to four of
// them) but each tile also voxelises a border of the agent radius plus three cells around it; at
// cell size 0.1 a table costs least with tiles of about 2.4 units.
constexpr int kTileCells = 24;
// Points on each rounded corner of an obstacle grown by the agent radius.
constexpr int kArcSteps = 3;
constexpr int kMaxObstaclePoints = 8 * (kArcSteps + 1);
// Detour packs salt, tile and polygon numbers into 32 bits and wants at least 10 for the salt.
constexpr int kTileAndPolyBits = 22;
constexpr int kMinPolyBits = 8;
// Floor tops closer in height than this share of a cell height lie at one level.
constexpr float kLevelTolerance = 0.01f;

struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
struct NavMeshDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

// Keeps Recast's last error line so that a failed build can say why.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string lastError;

    // Says which step of a build failed, with Recast's own message when it logged one; false, for
    // a build to return.
    bool Failed(const char* step, std::string& error) const {
        error = lastError.empty() ? fmt::format("navigation build failed at {}", step)
                                  : fmt::format("navigation build failed at {}: {}", step, lastError);
        return false;
    }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<size_t>(len));
    }
};

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Finite(const NavBox& box) {
    return Finite(box.center) && Finite(box.size) && std::isfinite(box.rotation.x) &&
           std::isfinite(box.rotation.y) && std::isfinite(box.rotation.z) &&
           std::isfinite(box.rotation.w);
}

glm::quat Rotation(const NavBox& box) {
    // A zero quaternion would collapse the box; treat it as "not turned".
    const float len = glm::length(box.rotation);
    return len > 1e-6f ? box.rotation / len : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

std::array<glm::vec3, 8> Corners(const NavBox& box) {
    const glm::quat rot = Rotation(box);
    const glm::vec3 half = glm::abs(box.size) * 0.5f;
    std::array<glm::vec3, 8> out{};
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 local((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                              (i & 4) ? half.z : -half.z);
        out[static_cast<size_t>(i)] = box.center + rot * local;
    }
    return out;
}

float Cross2(glm::vec2 o, glm::vec2 a, glm::vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Convex hull of the box's corners seen from above (monotone chain), as x,y,z triples.
int FootprintHull(const std::array<glm::vec3, 8>& corners, std::array<float, 3 * 16>& out) {
    std::array<glm::vec2, 8> pts{};
    for (size_t i = 0; i < 8; ++i) pts[i] = {corners[i].x, corners[i].z};
    std::sort(pts.begin(), pts.end(), [](glm::vec2 a, glm::vec2 b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    std::array<glm::vec2, 16> hull{};
    int k = 0;
    for (int i = 0; i < 8; ++i) {
        while (k >= 2 && Cross2(hull[k - 2], hull[k - 1], pts[i]) <= 0.0f) --k;
        hull[k++] = pts[i];
    }
    for (int i = 6, lower = k + 1; i >= 0; --i) {
        while (k >= lower && Cross2(hull[k - 2], hull[k - 1], pts[i]) <= 0.0f) --k;
        hull[k++] = pts[i];
    }
    const int count = k - 1;  // the last point repeats the first
    for (int i = 0; i < count; ++i) {
        out[i * 3 + 0] = hull[i].x;
        out[i * 3 + 1] = 0.0f;
        out[i * 3 + 2] = hull[i].y;
    }
    return count;
}

// A floor area's top face as a plane patch, kept to put path corners exactly on the floor
// (Recast's heights are only as fine as its cell height).
struct FloorTop {
    glm::vec3 center;
    glm::quat inverseRotation;
    glm::vec3 normal;
    glm::vec2 half;  // x and z half extents

    bool HeightAt(float x, float z, float& y) const {
        y = center.y - (normal.x * (x - center.x) + normal.z * (z - center.z)) / normal.y;
        const glm::vec3 local = inverseRotation * (glm::vec3(x, y, z) - center);
        constexpr float kSlack = 1e-3f;
        return std::abs(local.x) <= half.x + kSlack && std::abs(local.z) <= half.y + kSlack;
    }
};

// Whether `p` lies on the segment a-b (within a hair).
bool OnSegment(glm::vec3 a, glm::vec3 b, glm::vec3 p) {
    const glm::vec3 ab = b - a;
    const float length2 = glm::dot(ab, ab);
    if (length2 <= 0.0f) return glm::distance(a, p) <= 1e-4f;
    const float t = glm::dot(p - a, ab) / length2;
    return t >= 0.0f && t <= 1.0f && glm::distance(a + ab * t, p) <= 1e-4f;
}

// A box prepared for voxelising, with its footprint's bounds (x, z) to find the tiles it touches.
struct PreparedFloor {
    NavBox box;
    FloorTop top;
    std::array<float, 18> triangles{};  // the top face as two triangles
    float lowest = 0.0f, highest = 0.0f;
    glm::vec2 lo{0.0f}, hi{0.0f};
};

// An obstacle's footprint grown by the agent radius, with rounded corners: the ground no agent's
// centre may cover. Cut out of floors that were already kept the radius from their own edges,
// this leaves what eroding the floors less the footprint would, without eroding again.
struct PreparedObstacle {
    NavBox box;
    std::array<float, 3 * kMaxObstaclePoints> shape{};
    int points = 0;
    float bottom = 0.0f, top = 0.0f;
    glm::vec2 lo{0.0f}, hi{0.0f};  // of the grown footprint
};

struct Prepared {
    std::vector<PreparedFloor> floors;
    std::vector<PreparedObstacle> obstacles;
};

struct TileKey {
    int x = 0, z = 0;
    bool operator<(const TileKey& o) const { return x < o.x || (x == o.x && z < o.z); }
    bool operator==(const TileKey& o) const { return x == o.x && z == o.z; }
};

// One tile as Recast built it, not yet in the mesh; null data for a tile with nothing to walk on.
// A tile's floors voxelised and kept the agent radius from their edges, before any obstacle is
// cut out: kept so that an obstacle coming, going or moving rebuilds the tile without voxelising
// its floors again.
struct TileFloors {
    rcConfig cfg{};
    // Every floor reaching the tile is level at one height: its polygons are flat, so a detail
    // mesh would add nothing to them (Detour then uses the polygons themselves).
    bool level = false;
    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf;
    std::vector<unsigned char> areas;  // restored before the obstacles are cut out
    uint64_t stamp = 0;                // new for every floors kept, so that a tile built ahead knows them
};

// A tile built ahead (Anticipate): what it was built from, and the Detour data it came to.
struct TileAhead {
    TileKey key;
    // Its floors: those kept (their stamp), or voxelised anew from the floor tops over it (0, the
    // tops as FloorsOver lists them, and what they came to).
    uint64_t floorsStamp = 0;
    std::vector<float> floorTops;
    std::unique_ptr<TileFloors> floors;
    std::vector<float> obstacles;     // those cut out of it, as ObstaclesOver lists them
    std::vector<unsigned char> data;  // empty: nothing to walk on
    int polys = 0;
};

// One tile as Recast built it, not yet in the mesh; null data for a tile with nothing to walk on.
// When its floors were voxelised anew, `floors` holds them (null: no floor reaches the tile).
struct BuiltTile {
    TileKey key;
    unsigned char* data = nullptr;
    int size = 0;
    int polys = 0;
    bool newFloors = false;
    std::unique_ptr<TileFloors> floors;
};

class RecastNavSurface final : public NavSurface {
public:
    ~RecastNavSurface() override { FreeTiles(pending_); }
    bool Build(const NavBuildInput& input, std::string& error) override;
    NavBuildProgress BuildInSteps(const NavBuildInput& input, int tiles, std::string& error) override;
    NavBuildProgress Continue(int tiles, std::string& error) override;
    void Anticipate(const NavBuildInput& input) override;
    bool AnticipateSome(int& steps) override;
    int TilesTakenAhead() const override { return tilesTakenAhead_; }
    bool IsBuilt() const override { return mesh_ != nullptr; }
    const NavChange& LastChange() const override { return change_; }
    NavPathStatus FindPath(glm::vec3 from, glm::vec3 to,
                           std::vector<glm::vec3>& corners) const override;
    std::optional<glm::vec3> NearestPoint(glm::vec3 p) const override;

private:
    // Checks the input and builds everything (new settings) or stages the tiles that changed and
    // builds the first `tiles` of them.
    NavBuildProgress Begin(const NavBuildInput& input, size_t tiles, std::string& error);
    bool BuildEverything(Prepared next, const NavBuildSettings& s, std::string& error);
    void Stage(Prepared next);
    // Builds up to `budget` more staged tiles; after the last, swaps them all into the mesh.
    NavBuildProgress Advance(size_t budget, std::string& error);
    void CancelStaged();
    bool BuildTile(TileKey key, const Prepared& boxes, bool floorsChanged, BuiltTile& out, std::string& error);
    // Cuts the obstacles out of floors kept or just voxelised and makes the Detour tile: the two
    // halves below, one after the other.
    bool BuildOnFloors(TileKey key, const Prepared& boxes, TileFloors& floors, BuiltTile& out,
                       std::string& error);
    // The floors' walkable cells as they were voxelised, the obstacles cut out, and the regions
    // found, all kept in `floors` for the half that follows.
    bool CutObstacles(TileKey key, const Prepared& boxes, TileFloors& floors, std::string& error);
    // The regions' outlines, their polygons (and heights) and the Detour tile.
    bool MakeTileData(TileKey key, TileFloors& floors, BuiltTile& out, std::string& error);
    // The obstacles a tile cuts out, in the order it cuts them: their shapes and heights.
    void ObstaclesOver(TileKey key, const Prepared& boxes, std::vector<float>& out) const;
    // The floor tops a tile voxelises, in the order it takes them.
    void FloorsOver(TileKey key, const Prepared& boxes, std::vector<float>& out) const;
    // The tile built ahead from exactly these floors and obstacles, or null.
    TileAhead* FindAhead(TileKey key, uint64_t floorsStamp, const std::vector<float>& floorTops,
                         const std::vector<float>& obstacles);
    void KeepFloors(BuiltTile& tile);
    // Hands a tile built ahead to the build (and forgets it).
    bool TakeAhead(TileAhead& ahead, BuiltTile& out, std::string& error);
    bool VoxeliseFloors(TileKey key, const Prepared& boxes, std::unique_ptr<TileFloors>& out,
                        std::string& error) const;
    // The tiles whose square grown by `reach` a box's footprint (lo, hi) overlaps.
    void TilesTouched(glm::vec2 lo, glm::vec2 hi, float reach, std::vector<TileKey>& out) const;
    // How far outside a tile a floor still counts for it (its border: erosion looks that far),
    // and an obstacle (already grown by the agent radius: a cell, for the voxels' rounding).
    float FloorReach() const;
    float ObstacleReach() const { return settings_.cellSize; }
    NavRect TileRect(TileKey key) const;
    static void FreeTiles(std::vector<BuiltTile>& tiles);

    dtPolyRef Nearest(glm::vec3 p, glm::vec3& nearest) const;
    dtPolyRef NearestInComponent(glm::vec3 p, int component, glm::vec3& nearest) const;
    int ComponentOf(dtPolyRef ref) const;
    void LabelComponents() const;
    void GrowBounds(const dtMeshTile& tile);
    float SnapHeight(glm::vec3 p) const;

    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh_;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
    dtQueryFilter filter_;
    NavBuildSettings settings_;
    Prepared built_;  // the boxes the mesh holds, to tell what a later build changes
    std::map<TileKey, TileFloors> floors_;  // of every tile a floor reaches
    int totalPolys_ = 0;
    int tilesInUse_ = 0;
    int maxTiles_ = 0;
    int maxPolysPerTile_ = 0;
    NavChange change_;
    std::vector<BuiltTile> pending_;  // built but not yet in the mesh (freed if a build fails)
    // A build of changed tiles under way: the boxes it builds from and the tiles still to build.
    struct StagedBuild {
        bool active = false;
        Prepared next;
        std::vector<TileKey> keys;       // every tile to rebuild, in order
        std::vector<TileKey> floorKeys;  // those whose floors are voxelised anew
        size_t cursor = 0;               // keys before it are built (in pending_)
        int polys = 0, tiles = 0;        // the mesh's totals once the built ones are swapped in
    };
    StagedBuild staged_;
    // Tiles built ahead, oldest first, and the build they were anticipated from.
    static constexpr size_t kTilesAheadKept = 32;
    std::vector<TileAhead> ahead_;
    struct Anticipation {
        Prepared next;
        std::vector<TileKey> keys;
        std::vector<TileKey> floorKeys;
        size_t cursor = 0;  // keys before it are built ahead or need not be
        // The tile at the cursor, built a step at a time: its floors voxelised (when they change),
        // then the obstacles cut out, then the Detour tile. A real build drops it (it may change
        // or replace the kept floors it works on), and it starts again from its first step.
        struct Tile {
            bool active = false;
            int step = 0;
            TileFloors* floors = nullptr;  // kept ones, or `voxelised`
            std::unique_ptr<TileFloors> voxelised;
            std::vector<float> floorTops;  // as FindAhead will compare them
            std::vector<float> obstacles;
        } tile;
    };
    Anticipation anticipation_;
    uint64_t floorsStamps_ = 0;
    int tilesTakenAhead_ = 0;
    std::vector<float> obstaclesScratch_, floorsScratch_;
    // Which connected piece of the surface each polygon belongs to: a walk never leaves its piece.
    // Indexed by a tile's first entry (per tile index) plus the polygon's index in its tile.
    mutable std::vector<int> component_;
    mutable std::vector<int> tileFirst_;
    mutable bool componentsStale_ = true;
    glm::vec3 boundsMin_{0.0f};
    glm::vec3 boundsMax_{0.0f};
    float heightTolerance_ = 0.0f;
    mutable std::array<dtPolyRef, kMaxPathPolys> pathPolys_{};
    mutable std::array<float, kMaxCorners * 3> straight_{};
};

bool ValidSettings(const NavBuildSettings& s, std::string& error) {
    const auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
    const auto nonNegative = [](float v) { return std::isfinite(v) && v >= 0.0f; };
    if (!positive(s.cellSize) || !positive(s.cellHeight)) {
        error = fmt::format("cell size and cell height must be positive (got {} and {})",
                            s.cellSize, s.cellHeight);
        return false;
    }
    if (!nonNegative(s.agentRadius) || !positive(s.agentHeight) || !nonNegative(s.maxClimb)) {
        error = fmt::format(
            "agent radius and climb must be zero or more and agent height positive (got radius "
            "{}, height {}, climb {})",
            s.agentRadius, s.agentHeight, s.maxClimb);
        return false;
    }
    if (!std::isfinite(s.maxSlopeDegrees) || s.maxSlopeDegrees < 0.0f ||
        s.maxSlopeDegrees >= 90.0f) {
        error = fmt::format("max slope must be in [0, 90) degrees (got {})", s.maxSlopeDegrees);
        return false;
    }
    if (std::ceil(s.agentRadius / s.cellSize) >= 255.0f) {
        error = fmt::format("agent radius {} is too large for cell size {}", s.agentRadius,
                            s.cellSize);
        return false;
    }
    return true;
}

bool SameSettings(const NavBuildSettings& a, const NavBuildSettings& b) {
    return a.agentRadius == b.agentRadius && a.agentHeight == b.agentHeight && a.maxClimb == b.maxClimb &&
           a.maxSlopeDegrees == b.maxSlopeDegrees && a.cellSize == b.cellSize && a.cellHeight == b.cellHeight;
}

// Orders boxes by their numbers only, so that two builds' lists can be compared in one walk.
bool BoxBefore(const NavBox& a, const NavBox& b) {
    const std::array<float, 10> ka{a.center.x, a.center.y, a.center.z, a.size.x, a.size.y,
                                   a.size.z, a.rotation.w, a.rotation.x, a.rotation.y, a.rotation.z};
    const std::array<float, 10> kb{b.center.x, b.center.y, b.center.z, b.size.x, b.size.y,
                                   b.size.z, b.rotation.w, b.rotation.x, b.rotation.y, b.rotation.z};
    return ka < kb;
}

// The convex `hull` (x, 0, z triples) grown by `radius`: each corner becomes an arc of points far
// enough out that the straight pieces between them stay outside the true round corner.
int GrowFootprint(const std::array<float, 3 * 16>& hull, int count, float radius,
                  std::array<float, 3 * kMaxObstaclePoints>& out) {
    const auto at = [&](int i) {
        const int k = (i + count) % count;
        return glm::vec2(hull[k * 3], hull[k * 3 + 2]);
    };
    float area = 0.0f;
    for (int i = 0; i < count; ++i) area += Cross2(glm::vec2(0.0f), at(i), at(i + 1));
    const float turn = area >= 0.0f ? 1.0f : -1.0f;  // outward is to the right of a clockwise walk
    const auto outward = [&](glm::vec2 a, glm::vec2 b) {
        const glm::vec2 d = glm::normalize(b - a);
        return glm::vec2(d.y, -d.x) * turn;
    };
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const glm::vec2 p = at(i);
        const glm::vec2 from = outward(at(i - 1), p), to = outward(p, at(i + 1));
        float sweep = std::atan2(Cross2(glm::vec2(0.0f), from, to), glm::dot(from, to));
        const float start = std::atan2(from.y, from.x);
        const float step = sweep / static_cast<float>(kArcSteps);
        const float reach = radius / std::cos(std::abs(step) * 0.5f);
        for (int k = 0; k <= kArcSteps; ++k) {
            const float a = start + step * static_cast<float>(k);
            // The arc's two ends sit at the radius itself (on the grown edges); points between at
            // the circumscribed distance.
            const float r = (k == 0 || k == kArcSteps) ? radius : reach;
            out[static_cast<size_t>(n * 3 + 0)] = p.x + std::cos(a) * r;
            out[static_cast<size_t>(n * 3 + 1)] = 0.0f;
            out[static_cast<size_t>(n * 3 + 2)] = p.y + std::sin(a) * r;
            ++n;
        }
    }
    return n;
}

// Sorts `boxes` into `out`, prepared by `make` (which may refuse one), taking over unchanged the
// entries of `previous` (sorted the same way) whose box has not changed: a build that changes a
// few boxes prepares only those.
template <typename T, typename Make>
void PrepareSorted(const std::vector<NavBox>& boxes, const std::vector<T>& previous, std::vector<T>& out,
                   Make make) {
    std::vector<const NavBox*> sorted;
    sorted.reserve(boxes.size());
    for (const NavBox& box : boxes) sorted.push_back(&box);
    std::sort(sorted.begin(), sorted.end(), [](const NavBox* a, const NavBox* b) { return BoxBefore(*a, *b); });
    out.reserve(sorted.size());
    size_t j = 0;
    for (const NavBox* box : sorted) {
        while (j < previous.size() && BoxBefore(previous[j].box, *box)) ++j;
        if (j < previous.size() && !BoxBefore(*box, previous[j].box)) {
            out.push_back(previous[j++]);
            continue;
        }
        T item;
        if (make(*box, item)) out.push_back(item);
    }
}

// `previous` was prepared with the same settings.
Prepared Prepare(const NavBuildInput& input, const Prepared& previous) {
    const NavBuildSettings& s = input.settings;
    // The radius as the floors' erosion counts it, in whole cells.
    const float radius = std::ceil(s.agentRadius / s.cellSize) * s.cellSize;
    Prepared out;
    // Floor tops as triangles; tops steeper than the slope limit are not walked on.
    const float minUp = std::cos(glm::radians(s.maxSlopeDegrees));
    PrepareSorted(input.walkable, previous.floors, out.floors, [&](const NavBox& box, PreparedFloor& f) {
        const glm::quat rot = Rotation(box);
        const glm::vec3 up = rot * glm::vec3(0.0f, 1.0f, 0.0f);
        const glm::vec3 size = glm::abs(box.size);
        if (up.y < minUp || size.x <= 0.0f || size.z <= 0.0f) return false;
        const auto c = Corners(box);
        f.box = box;
        f.lowest = std::numeric_limits<float>::max();
        f.highest = std::numeric_limits<float>::lowest();
        f.lo = glm::vec2(std::numeric_limits<float>::max());
        f.hi = glm::vec2(std::numeric_limits<float>::lowest());
        // Corners 2, 3, 6, 7 have local +y: the top face, in order around it.
        size_t v = 0;
        for (size_t idx : {size_t{2}, size_t{3}, size_t{7}, size_t{2}, size_t{7}, size_t{6}}) {
            f.triangles[v++] = c[idx].x;
            f.triangles[v++] = c[idx].y;
            f.triangles[v++] = c[idx].z;
            f.lowest = std::min(f.lowest, c[idx].y);
            f.highest = std::max(f.highest, c[idx].y);
            f.lo = glm::min(f.lo, glm::vec2(c[idx].x, c[idx].z));
            f.hi = glm::max(f.hi, glm::vec2(c[idx].x, c[idx].z));
        }
        const glm::vec3 top = box.center + up * (size.y * 0.5f);
        f.top = {top, glm::inverse(rot), up, {size.x * 0.5f, size.z * 0.5f}};
        return true;
    });
    PrepareSorted(input.obstacles, previous.obstacles, out.obstacles, [&](const NavBox& box, PreparedObstacle& o) {
        const auto c = Corners(box);
        o.box = box;
        o.top = o.bottom = c[0].y;
        for (const glm::vec3& p : c) {
            o.top = std::max(o.top, p.y);
            o.bottom = std::min(o.bottom, p.y);
        }
        std::array<float, 3 * 16> hull{};
        const int hullCount = FootprintHull(c, hull);
        if (hullCount < 3) return false;  // a box flat as seen from above covers no ground
        if (radius > 0.0f) {
            o.points = GrowFootprint(hull, hullCount, radius, o.shape);
        } else {
            std::copy(hull.begin(), hull.begin() + hullCount * 3, o.shape.begin());
            o.points = hullCount;
        }
        o.lo = glm::vec2(std::numeric_limits<float>::max());
        o.hi = glm::vec2(std::numeric_limits<float>::lowest());
        for (int i = 0; i < o.points; ++i) {
            o.lo = glm::min(o.lo, glm::vec2(o.shape[i * 3], o.shape[i * 3 + 2]));
            o.hi = glm::max(o.hi, glm::vec2(o.shape[i * 3], o.shape[i * 3 + 2]));
        }
        return true;
    });
    return out;
}

// Calls `changed` for every box in one sorted list and not the other.
template <typename T, typename F>
void ForEachDifference(const std::vector<T>& before, const std::vector<T>& after, F changed) {
    size_t i = 0, j = 0;
    while (i < before.size() || j < after.size()) {
        if (j == after.size() || (i < before.size() && BoxBefore(before[i].box, after[j].box))) {
            changed(before[i++]);
        } else if (i == before.size() || BoxBefore(after[j].box, before[i].box)) {
            changed(after[j++]);
        } else {
            ++i;
            ++j;
        }
    }
}

int BorderCells(const NavBuildSettings& s) {
    // The agent radius eroded from the edges, and three cells more so that a tile's polygons meet
    // its neighbours' where they join.
    return static_cast<int>(std::ceil(s.agentRadius / s.cellSize)) + 3;
}

bool RecastNavSurface::Build(const NavBuildInput& input, std::string& error) {
    return Begin(input, std::numeric_limits<size_t>::max(), error) == NavBuildProgress::Done;
}

NavBuildProgress RecastNavSurface::BuildInSteps(const NavBuildInput& input, int tiles, std::string& error) {
    return Begin(input, static_cast<size_t>(std::max(tiles, 0)), error);
}

NavBuildProgress RecastNavSurface::Continue(int tiles, std::string& error) {
    if (!staged_.active) return NavBuildProgress::Done;
    return Advance(static_cast<size_t>(std::max(tiles, 0)), error);
}

NavBuildProgress RecastNavSurface::Begin(const NavBuildInput& input, size_t tiles, std::string& error) {
    // A newer build replaces one still under way.
    CancelStaged();
    anticipation_.tile = Anticipation::Tile{};
    const NavBuildSettings& s = input.settings;
    if (!ValidSettings(s, error)) return NavBuildProgress::Failed;
    for (size_t i = 0; i < input.walkable.size(); ++i) {
        if (!Finite(input.walkable[i])) {
            error = fmt::format("floor area {} has a non-finite center, size or rotation", i);
            return NavBuildProgress::Failed;
        }
    }
    for (size_t i = 0; i < input.obstacles.size(); ++i) {
        if (!Finite(input.obstacles[i])) {
            error = fmt::format("obstacle {} has a non-finite center, size or rotation", i);
            return NavBuildProgress::Failed;
        }
    }
    const bool sameSettings = mesh_ && SameSettings(s, settings_);
    const Prepared nothing;
    Prepared next = Prepare(input, sameSettings ? static_cast<const Prepared&>(built_) : nothing);
    if (next.floors.empty()) {
        error = "there is no walkable floor area";
        return NavBuildProgress::Failed;
    }
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const PreparedFloor& f : next.floors) {
        lo = glm::min(lo, f.lo);
        hi = glm::max(hi, f.hi);
    }
    const double w = std::ceil((double(hi.x) - lo.x) / s.cellSize) + 2;
    const double h = std::ceil((double(hi.y) - lo.y) / s.cellSize) + 2;
    if (w > kMaxGridSide || h > kMaxGridSide || w * h > double(kMaxGridCells)) {
        error = fmt::format(
            "the floor areas span {:.1f} x {:.1f} units, too large for cell size {} (at most {} "
            "cells a side)",
            hi.x - lo.x, hi.y - lo.y, s.cellSize, kMaxGridSide);
        return NavBuildProgress::Failed;
    }
    // Everything at once: the tiles' geometry follows the settings.
    if (!sameSettings)
        return BuildEverything(std::move(next), s, error) ? NavBuildProgress::Done : NavBuildProgress::Failed;
    Stage(std::move(next));
    return Advance(tiles, error);
}

void RecastNavSurface::CancelStaged() {
    FreeTiles(pending_);
    staged_ = StagedBuild{};
}

NavRect RecastNavSurface::TileRect(TileKey key) const {
    const float side = static_cast<float>(kTileCells) * settings_.cellSize;
    const glm::vec2 lo(static_cast<float>(key.x) * side, static_cast<float>(key.z) * side);
    return {lo, lo + glm::vec2(side)};
}

float RecastNavSurface::FloorReach() const {
    return static_cast<float>(BorderCells(settings_)) * settings_.cellSize;
}

void RecastNavSurface::TilesTouched(glm::vec2 lo, glm::vec2 hi, float reach, std::vector<TileKey>& out) const {
    // A hair more, so that a box exactly on a tile's edge counts for both sides.
    const float side = static_cast<float>(kTileCells) * settings_.cellSize;
    reach += settings_.cellSize * 0.01f;
    const int x0 = static_cast<int>(std::floor((lo.x - reach) / side));
    const int x1 = static_cast<int>(std::floor((hi.x + reach) / side));
    const int z0 = static_cast<int>(std::floor((lo.y - reach) / side));
    const int z1 = static_cast<int>(std::floor((hi.y + reach) / side));
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) out.push_back({x, z});
}

void RecastNavSurface::FreeTiles(std::vector<BuiltTile>& tiles) {
    for (BuiltTile& t : tiles) dtFree(t.data);
    tiles.clear();
}

void RecastNavSurface::KeepFloors(BuiltTile& tile) {
    if (!tile.newFloors) return;
    if (tile.floors) {
        TileFloors& kept = floors_[tile.key] = std::move(*tile.floors);
        kept.stamp = ++floorsStamps_;
    } else {
        floors_.erase(tile.key);
    }
}

bool RecastNavSurface::BuildEverything(Prepared next, const NavBuildSettings& s, std::string& error) {
    const NavBuildSettings previous = settings_;
    settings_ = s;  // the tile geometry below follows the new settings
    // Tiles built ahead may have other settings.
    ahead_.clear();
    anticipation_ = Anticipation{};
    std::vector<TileKey> keys;
    for (const PreparedFloor& f : next.floors) TilesTouched(f.lo, f.hi, FloorReach(), keys);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    const auto fail = [&] {
        FreeTiles(pending_);
        settings_ = previous;
        return false;
    };
    int polys = 0, tiles = 0;
    for (const TileKey& key : keys) {
        BuiltTile tile;
        if (!BuildTile(key, next, true, tile, error)) return fail();
        polys += tile.polys;
        if (tile.data) ++tiles;
        pending_.push_back(std::move(tile));
    }
    if (polys == 0) {
        error = "nothing is left to walk on once the obstacles and the agent radius are taken away";
        return fail();
    }

    // Room for four times the tiles built now, so that rooms added later rarely need a new mesh.
    const int tileBits = std::min(kTileAndPolyBits - kMinPolyBits,
                                  static_cast<int>(std::ceil(std::log2(std::max<size_t>(64, keys.size() * 4)))));
    const int polyBits = kTileAndPolyBits - tileBits;
    dtNavMeshParams params{};
    params.orig[0] = params.orig[1] = params.orig[2] = 0.0f;
    params.tileWidth = params.tileHeight = static_cast<float>(kTileCells) * s.cellSize;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    if (tiles > params.maxTiles) {
        error = fmt::format("navigation build failed: {} tiles are more than the {} a surface holds",
                            tiles, params.maxTiles);
        return fail();
    }
    for (const BuiltTile& t : pending_) {
        if (t.polys > params.maxPolys) {
            error = fmt::format("navigation build failed: tile ({}, {}) has {} polygons, more than {}",
                                t.key.x, t.key.z, t.polys, params.maxPolys);
            return fail();
        }
    }
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        error = "navigation build failed: out of memory";
        return fail();
    }
    for (BuiltTile& t : pending_) {
        // With DT_TILE_FREE_DATA the mesh owns the data from here on, also when adding fails.
        unsigned char* data = std::exchange(t.data, nullptr);
        if (data && dtStatusFailed(mesh->addTile(data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            error = "navigation build failed at loading a Detour tile";
            return fail();
        }
    }
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
    boundsMin_ = glm::vec3(std::numeric_limits<float>::max());
    boundsMax_ = glm::vec3(std::numeric_limits<float>::lowest());
    for (int i = 0; i < mesh->getMaxTiles(); ++i)
        if (const dtMeshTile* tile = static_cast<const dtNavMesh&>(*mesh).getTile(i); tile->header) GrowBounds(*tile);
    if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes))) {
        error = "navigation build failed at preparing queries";
        return fail();
    }
    floors_.clear();
    for (BuiltTile& t : pending_) KeepFloors(t);
    pending_.clear();

    mesh_ = std::move(mesh);
    query_ = std::move(query);
    filter_.setIncludeFlags(kWalkableFlag);
    filter_.setExcludeFlags(0);
    maxTiles_ = params.maxTiles;
    maxPolysPerTile_ = params.maxPolys;
    totalPolys_ = polys;
    tilesInUse_ = tiles;
    built_ = std::move(next);
    change_.everywhere = true;
    change_.areas.clear();
    heightTolerance_ = s.maxClimb + 2.0f * s.cellHeight;
    componentsStale_ = true;
    return true;
}

void RecastNavSurface::Stage(Prepared next) {
    StagedBuild& st = staged_;
    st.active = true;
    ForEachDifference(built_.floors, next.floors, [&](const PreparedFloor& f) { TilesTouched(f.lo, f.hi, FloorReach(), st.floorKeys); });
    ForEachDifference(built_.obstacles, next.obstacles,
                      [&](const PreparedObstacle& o) { TilesTouched(o.lo, o.hi, ObstacleReach(), st.keys); });
    std::sort(st.floorKeys.begin(), st.floorKeys.end());
    st.floorKeys.erase(std::unique(st.floorKeys.begin(), st.floorKeys.end()), st.floorKeys.end());
    st.keys.insert(st.keys.end(), st.floorKeys.begin(), st.floorKeys.end());
    std::sort(st.keys.begin(), st.keys.end());
    st.keys.erase(std::unique(st.keys.begin(), st.keys.end()), st.keys.end());
    st.polys = totalPolys_;
    st.tiles = tilesInUse_;  // once the changed ones are swapped
    st.next = std::move(next);
}

NavBuildProgress RecastNavSurface::Advance(size_t budget, std::string& error) {
    // Every tile is built aside first: until the last one the mesh stays as it was, and a
    // failure leaves it so.
    StagedBuild& st = staged_;
    const dtNavMesh& mesh = *mesh_;
    anticipation_.tile = Anticipation::Tile{};
    // A tile whose floors are voxelised anew costs about three that keep theirs (measured on the
    // game's rooms). At least one tile a call, so that any budget gets there.
    size_t work = budget;
    for (bool first = true; st.cursor < st.keys.size(); first = false) {
        const TileKey key = st.keys[st.cursor];
        const bool floorsChanged = std::binary_search(st.floorKeys.begin(), st.floorKeys.end(), key);
        const size_t cost = floorsChanged ? 3 : 1;
        if (work == 0 || (cost > work && !first)) break;
        work -= std::min(cost, work);
        ++st.cursor;
        BuiltTile tile;
        if (!BuildTile(key, st.next, floorsChanged, tile, error)) {
            CancelStaged();
            return NavBuildProgress::Failed;
        }
        if (tile.polys > maxPolysPerTile_) {
            dtFree(tile.data);
            CancelStaged();
            error = fmt::format("navigation build failed: tile ({}, {}) has {} polygons, more than {}",
                                key.x, key.z, tile.polys, maxPolysPerTile_);
            return NavBuildProgress::Failed;
        }
        st.polys += tile.polys;
        if (const dtMeshTile* old = mesh.getTileAt(key.x, key.z, 0)) {
            st.polys -= old->header->polyCount;
            --st.tiles;
        }
        if (tile.data) ++st.tiles;
        pending_.push_back(std::move(tile));
    }
    if (st.cursor < st.keys.size()) return NavBuildProgress::Pending;

    Prepared next = std::move(st.next);
    const int polys = st.polys, tiles = st.tiles;
    st = StagedBuild{};
    if (polys == 0) {
        FreeTiles(pending_);
        error = "nothing is left to walk on once the obstacles and the agent radius are taken away";
        return NavBuildProgress::Failed;
    }
    if (tiles > maxTiles_) {
        // The surface grew past the tiles its mesh has room for: a new mesh, sized for it.
        FreeTiles(pending_);
        return BuildEverything(std::move(next), settings_, error) ? NavBuildProgress::Done : NavBuildProgress::Failed;
    }

    change_.everywhere = false;
    change_.areas.clear();
    for (BuiltTile& t : pending_) {
        if (const dtTileRef old = mesh_->getTileRefAt(t.key.x, t.key.z, 0))
            mesh_->removeTile(old, nullptr, nullptr);
        dtTileRef added = 0;
        if (unsigned char* data = std::exchange(t.data, nullptr))
            if (dtStatusFailed(mesh_->addTile(data, t.size, DT_TILE_FREE_DATA, 0, &added))) dtFree(data);
        // Bounds only grow: a search box larger than the surface costs nothing.
        if (const dtMeshTile* tile = added ? mesh_->getTileByRef(added) : nullptr) GrowBounds(*tile);
        change_.areas.push_back(TileRect(t.key));
        KeepFloors(t);
    }
    pending_.clear();
    totalPolys_ = polys;
    tilesInUse_ = tiles;
    built_ = std::move(next);
    componentsStale_ = true;
    return NavBuildProgress::Done;
}

bool RecastNavSurface::VoxeliseFloors(TileKey key, const Prepared& boxes, std::unique_ptr<TileFloors>& out,
                                      std::string& error) const {
    const NavBuildSettings& s = settings_;
    out.reset();
    const int border = BorderCells(s);
    const NavRect rect = TileRect(key);
    const float reach = static_cast<float>(border) * s.cellSize;
    const glm::vec2 lo = rect.lo - glm::vec2(reach), hi = rect.hi + glm::vec2(reach);

    std::vector<float> verts;
    float lowest = std::numeric_limits<float>::max(), highest = std::numeric_limits<float>::lowest();
    for (const PreparedFloor& f : boxes.floors) {
        if (f.lo.x > hi.x || f.hi.x < lo.x || f.lo.y > hi.y || f.hi.y < lo.y) continue;
        verts.insert(verts.end(), f.triangles.begin(), f.triangles.end());
        lowest = std::min(lowest, f.lowest);
        highest = std::max(highest, f.highest);
    }
    if (verts.empty()) return true;

    auto floors = std::make_unique<TileFloors>();
    floors->level = highest - lowest <= kLevelTolerance * s.cellHeight;
    rcConfig& cfg = floors->cfg;
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlopeDegrees;
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / s.cellHeight)));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 16;
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight;
    cfg.tileSize = kTileCells;
    cfg.borderSize = border;
    cfg.width = cfg.height = kTileCells + 2 * border;
    // Heights are counted from a whole number of cells, the same in every tile, so that tiles
    // meet at the same heights; headroom above the highest floor for the clearance test.
    const float base = (std::floor(lowest / s.cellHeight) - 1.0f) * s.cellHeight;
    const glm::vec3 bmin(lo.x, base, lo.y);
    const glm::vec3 bmax(hi.x, highest + s.cellHeight + s.agentHeight, hi.y);
    rcVcopy(cfg.bmin, &bmin.x);
    rcVcopy(cfg.bmax, &bmax.x);

    BuildContext ctx;
    const auto fail = [&](const char* step) { return ctx.Failed(step, error); };
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch))
        return fail("creating the height field");
    const int triCount = static_cast<int>(verts.size() / 9);
    std::vector<unsigned char> areas(static_cast<size_t>(triCount), RC_WALKABLE_AREA);
    if (!rcRasterizeTriangles(&ctx, verts.data(), areas.data(), triCount, *solid,
                              cfg.walkableClimb))
        return fail("rasterising the floors");
    floors->chf.reset(rcAllocCompactHeightfield());
    if (!floors->chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid,
                                                   *floors->chf))
        return fail("compacting the height field");
    solid.reset();
    if (floors->chf->spanCount == 0) return true;  // the floors only brush the border
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *floors->chf))
        return fail("keeping the agent radius");
    floors->areas.assign(floors->chf->areas, floors->chf->areas + floors->chf->spanCount);
    out = std::move(floors);
    return true;
}

bool RecastNavSurface::BuildTile(TileKey key, const Prepared& boxes, bool floorsChanged, BuiltTile& out,
                                 std::string& error) {
    out.key = key;
    TileFloors* floors = nullptr;
    if (floorsChanged) {
        if (!ahead_.empty()) {
            FloorsOver(key, boxes, floorsScratch_);
            ObstaclesOver(key, boxes, obstaclesScratch_);
            TileAhead* ahead = floorsScratch_.empty() ? nullptr : FindAhead(key, 0, floorsScratch_, obstaclesScratch_);
            if (ahead) {
                out.newFloors = true;
                out.floors = std::move(ahead->floors);
                return TakeAhead(*ahead, out, error);
            }
        }
        out.newFloors = true;
        if (!VoxeliseFloors(key, boxes, out.floors, error)) return false;
        floors = out.floors.get();
    } else if (auto kept = floors_.find(key); kept != floors_.end()) {
        floors = &kept->second;
    }
    if (!floors) return true;  // no floor reaches this tile
    if (!floorsChanged && !ahead_.empty()) {
        ObstaclesOver(key, boxes, obstaclesScratch_);
        floorsScratch_.clear();
        if (TileAhead* ahead = FindAhead(key, floors->stamp, floorsScratch_, obstaclesScratch_))
            return TakeAhead(*ahead, out, error);
    }
    return BuildOnFloors(key, boxes, *floors, out, error);
}

bool RecastNavSurface::TakeAhead(TileAhead& ahead, BuiltTile& out, std::string& error) {
    bool ok = true;
    if (!ahead.data.empty()) {
        out.data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(ahead.data.size()), DT_ALLOC_PERM));
        if (out.data) {
            std::copy(ahead.data.begin(), ahead.data.end(), out.data);
            out.size = static_cast<int>(ahead.data.size());
            out.polys = ahead.polys;
        } else {
            error = "navigation build failed: out of memory";
            ok = false;
        }
    }
    ahead_.erase(ahead_.begin() + (&ahead - ahead_.data()));
    if (ok) ++tilesTakenAhead_;
    return ok;
}

void RecastNavSurface::FloorsOver(TileKey key, const Prepared& boxes, std::vector<float>& out) const {
    out.clear();
    const float reach = static_cast<float>(BorderCells(settings_)) * settings_.cellSize;
    const NavRect rect = TileRect(key);
    const glm::vec2 lo = rect.lo - glm::vec2(reach), hi = rect.hi + glm::vec2(reach);
    for (const PreparedFloor& f : boxes.floors) {
        if (f.lo.x > hi.x || f.hi.x < lo.x || f.lo.y > hi.y || f.hi.y < lo.y) continue;
        out.insert(out.end(), f.triangles.begin(), f.triangles.end());
        out.push_back(f.lowest);
        out.push_back(f.highest);
    }
}

void RecastNavSurface::ObstaclesOver(TileKey key, const Prepared& boxes, std::vector<float>& out) const {
    out.clear();
    const NavRect rect = TileRect(key);
    const glm::vec2 lo = rect.lo - glm::vec2(ObstacleReach()), hi = rect.hi + glm::vec2(ObstacleReach());
    for (const PreparedObstacle& o : boxes.obstacles) {
        if (o.lo.x > hi.x || o.hi.x < lo.x || o.lo.y > hi.y || o.hi.y < lo.y) continue;
        out.push_back(static_cast<float>(o.points));
        out.insert(out.end(), o.shape.begin(), o.shape.begin() + 3 * o.points);
        out.push_back(o.bottom);
        out.push_back(o.top);
    }
}

namespace {
// Bit for bit: the same numbers make the same tile.
bool BitForBitEqual(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}
}  // namespace

TileAhead* RecastNavSurface::FindAhead(TileKey key, uint64_t floorsStamp, const std::vector<float>& floorTops,
                                       const std::vector<float>& obstacles) {
    for (TileAhead& t : ahead_) {
        if (t.key == key && t.floorsStamp == floorsStamp && BitForBitEqual(t.floorTops, floorTops) &&
            BitForBitEqual(t.obstacles, obstacles))
            return &t;
    }
    return nullptr;
}

void RecastNavSurface::Anticipate(const NavBuildInput& input) {
    anticipation_ = Anticipation{};
    if (!mesh_ || !SameSettings(input.settings, settings_)) return;
    for (const NavBox& b : input.walkable)
        if (!Finite(b)) return;
    for (const NavBox& b : input.obstacles)
        if (!Finite(b)) return;
    Anticipation& a = anticipation_;
    a.next = Prepare(input, built_);
    // The tiles Stage would pick, in its order.
    ForEachDifference(built_.floors, a.next.floors, [&](const PreparedFloor& f) { TilesTouched(f.lo, f.hi, FloorReach(), a.floorKeys); });
    ForEachDifference(built_.obstacles, a.next.obstacles,
                      [&](const PreparedObstacle& o) { TilesTouched(o.lo, o.hi, ObstacleReach(), a.keys); });
    std::sort(a.floorKeys.begin(), a.floorKeys.end());
    a.floorKeys.erase(std::unique(a.floorKeys.begin(), a.floorKeys.end()), a.floorKeys.end());
    a.keys.insert(a.keys.end(), a.floorKeys.begin(), a.floorKeys.end());
    std::sort(a.keys.begin(), a.keys.end());
    a.keys.erase(std::unique(a.keys.begin(), a.keys.end()), a.keys.end());
}

bool RecastNavSurface::AnticipateSome(int& steps) {
    Anticipation& a = anticipation_;
    Anticipation::Tile& t = a.tile;
    while (steps > 0 && a.cursor < a.keys.size()) {
        const TileKey key = a.keys[a.cursor];
        const bool floorsChanged = std::binary_search(a.floorKeys.begin(), a.floorKeys.end(), key);
        if (!t.active) {
            TileFloors* kept = nullptr;
            if (floorsChanged) {
                FloorsOver(key, a.next, floorsScratch_);
                if (floorsScratch_.empty()) {  // cheap as it is: no floor reaches it
                    ++a.cursor;
                    continue;
                }
            } else if (auto found = floors_.find(key); found != floors_.end()) {
                kept = &found->second;
                floorsScratch_.clear();
            } else {
                ++a.cursor;
                continue;
            }
            ObstaclesOver(key, a.next, obstaclesScratch_);
            if (FindAhead(key, kept ? kept->stamp : 0, floorsScratch_, obstaclesScratch_)) {
                ++a.cursor;
                continue;
            }
            t.active = true;
            t.step = floorsChanged ? 0 : 1;
            t.floors = kept;
            t.floorTops = floorsScratch_;
            t.obstacles = obstaclesScratch_;
        }
        --steps;
        // A failure is left to the build itself to report: the tile is simply not built ahead.
        std::string error;
        bool more = false;
        if (t.step == 0) {
            more = VoxeliseFloors(key, a.next, t.voxelised, error) && t.voxelised;
            t.floors = t.voxelised.get();
        } else if (t.step == 1) {
            more = CutObstacles(key, a.next, *t.floors, error);
        } else if (BuiltTile tile; MakeTileData(key, *t.floors, tile, error)) {
            if (ahead_.size() == kTilesAheadKept) ahead_.erase(ahead_.begin());
            TileAhead& done = ahead_.emplace_back();
            done.key = key;
            if (floorsChanged) {
                done.floorTops = std::move(t.floorTops);
                done.floors = std::move(t.voxelised);
            } else {
                done.floorsStamp = t.floors->stamp;
            }
            done.obstacles = std::move(t.obstacles);
            if (tile.data) done.data.assign(tile.data, tile.data + tile.size);
            done.polys = tile.polys;
            dtFree(tile.data);
        }
        if (more) {
            ++t.step;
        } else {
            t = Anticipation::Tile{};
            ++a.cursor;
        }
    }
    return a.cursor < a.keys.size();
}

bool RecastNavSurface::BuildOnFloors(TileKey key, const Prepared& boxes, TileFloors& floors, BuiltTile& out,
                                     std::string& error) {
    return CutObstacles(key, boxes, floors, error) && MakeTileData(key, floors, out, error);
}

bool RecastNavSurface::CutObstacles(TileKey key, const Prepared& boxes, TileFloors& floorsRef, std::string& error) {
    const NavBuildSettings& s = settings_;
    TileFloors* floors = &floorsRef;
    rcCompactHeightfield& chf = *floors->chf;
    const rcConfig& cfg = floors->cfg;
    std::copy(floors->areas.begin(), floors->areas.end(), chf.areas);
    const NavRect rect = TileRect(key);
    const glm::vec2 lo = rect.lo - glm::vec2(ObstacleReach()), hi = rect.hi + glm::vec2(ObstacleReach());
    BuildContext ctx;
    const auto fail = [&](const char* step) { return ctx.Failed(step, error); };
    for (const PreparedObstacle& o : boxes.obstacles) {
        if (o.lo.x > hi.x || o.hi.x < lo.x || o.lo.y > hi.y || o.hi.y < lo.y) continue;
        rcMarkConvexPolyArea(&ctx, o.shape.data(), o.points, o.bottom - s.agentHeight, o.top, RC_NULL_AREA, chf);
    }
    // Layer partitioning needs no distance field and suits small tiles.
    if (!rcBuildLayerRegions(&ctx, chf, cfg.borderSize, cfg.minRegionArea)) return fail("the regions");
    return true;
}

bool RecastNavSurface::MakeTileData(TileKey key, TileFloors& floorsRef, BuiltTile& out, std::string& error) {
    const NavBuildSettings& s = settings_;
    TileFloors* floors = &floorsRef;
    rcCompactHeightfield& chf = *floors->chf;
    const rcConfig& cfg = floors->cfg;
    BuildContext ctx;
    const auto fail = [&](const char* step) { return ctx.Failed(step, error); };
    std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return fail("the contours");
    if (contours->nconts == 0) return true;
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) return fail("the polygons");
    if (pmesh->npolys == 0) return true;
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh;
    if (!floors->level) {
        dmesh.reset(rcAllocPolyMeshDetail());
        if (!dmesh ||
            !rcBuildPolyMeshDetail(&ctx, *pmesh, chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
            return fail("the detail heights");
    }
    contours.reset();

    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    if (dmesh) {
        params.detailMeshes = dmesh->meshes;
        params.detailVerts = dmesh->verts;
        params.detailVertsCount = dmesh->nverts;
        params.detailTris = dmesh->tris;
        params.detailTriCount = dmesh->ntris;
    }
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    params.tileX = key.x;
    params.tileY = key.z;
    params.tileLayer = 0;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
        error = fmt::format("navigation build failed at Detour tile ({}, {}) (too many vertices or polygons)",
                            key.x, key.z);
        return false;
    }
    out.polys = pmesh->npolys;
    return true;
}

void RecastNavSurface::GrowBounds(const dtMeshTile& tile) {
    boundsMin_ = glm::min(boundsMin_, glm::vec3(tile.header->bmin[0], tile.header->bmin[1], tile.header->bmin[2]));
    boundsMax_ = glm::max(boundsMax_, glm::vec3(tile.header->bmax[0], tile.header->bmax[1], tile.header->bmax[2]));
}

int RecastNavSurface::ComponentOf(dtPolyRef ref) const {
    // Labelled when first asked after a build: only a walk that cannot reach its end asks, and
    // labelling walks the whole surface.
    if (componentsStale_) LabelComponents();
    unsigned int salt = 0, tile = 0, poly = 0;
    mesh_->decodePolyId(ref, salt, tile, poly);
    return component_[static_cast<size_t>(tileFirst_[tile]) + poly];
}

void RecastNavSurface::LabelComponents() const {
    componentsStale_ = false;
    const dtNavMesh& mesh = *mesh_;
    const int tileCount = mesh.getMaxTiles();
    tileFirst_.assign(static_cast<size_t>(tileCount), 0);
    int entries = 0;
    for (int t = 0; t < tileCount; ++t) {
        tileFirst_[static_cast<size_t>(t)] = entries;
        if (const dtMeshTile* tile = mesh.getTile(t); tile->header) entries += tile->header->polyCount;
    }
    component_.assign(static_cast<size_t>(entries), -1);
    std::vector<dtPolyRef> stack;
    int next = 0;
    for (int t = 0; t < tileCount; ++t) {
        const dtMeshTile* seedTile = mesh.getTile(t);
        if (!seedTile->header) continue;
        const dtPolyRef base = mesh.getPolyRefBase(seedTile);
        for (int seed = 0; seed < seedTile->header->polyCount; ++seed) {
            int& label = component_[static_cast<size_t>(tileFirst_[static_cast<size_t>(t)] + seed)];
            if (label >= 0) continue;
            label = next;
            stack.push_back(base | static_cast<dtPolyRef>(seed));
            while (!stack.empty()) {
                const dtPolyRef ref = stack.back();
                stack.pop_back();
                const dtMeshTile* tile = nullptr;
                const dtPoly* poly = nullptr;
                mesh.getTileAndPolyByRefUnsafe(ref, &tile, &poly);
                // Links reach across tile edges too.
                for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
                    const dtPolyRef other = tile->links[k].ref;
                    if (!other) continue;
                    unsigned int salt = 0, it = 0, ip = 0;
                    mesh.decodePolyId(other, salt, it, ip);
                    int& otherLabel = component_[static_cast<size_t>(tileFirst_[it]) + ip];
                    if (otherLabel < 0) {
                        otherLabel = next;
                        stack.push_back(other);
                    }
                }
            }
            ++next;
        }
    }
}

dtPolyRef RecastNavSurface::Nearest(glm::vec3 p, glm::vec3& nearest) const {
    if (!query_ || !Finite(p)) return 0;
    dtPolyRef ref = 0;
    // A point found within the nearby box is the nearest one; a point found beyond it may
    // not be (only polygons whose bounds touch the box were looked at).
    constexpr float kNearby = 1.0f;
    const float nearby[3] = {kNearby, 2.0f * kNearby, kNearby};
    query_->findNearestPoly(&p.x, nearby, &filter_, &ref, &nearest.x);
    if (ref && glm::distance(p, nearest) <= kNearby) return ref;
    ref = 0;
    // Far from the surface: widen the search to all of it.
    const glm::vec3 reach = glm::max(glm::abs(p - boundsMin_), glm::abs(p - boundsMax_)) + 1.0f;
    query_->findNearestPoly(&p.x, &reach.x, &filter_, &ref, &nearest.x);
    return ref;
}

dtPolyRef RecastNavSurface::NearestInComponent(glm::vec3 p, int component,
                                              glm::vec3& nearest) const {
    const dtNavMesh& mesh = *mesh_;
    dtPolyRef best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile->header) continue;
        const dtPolyRef base = mesh.getPolyRefBase(tile);
        const int first = tileFirst_[static_cast<size_t>(t)];
        for (int i = 0; i < tile->header->polyCount; ++i) {
            if (component_[static_cast<size_t>(first + i)] != component) continue;
            const dtPolyRef ref = base | static_cast<dtPolyRef>(i);
            glm::vec3 closest(0.0f);
            if (dtStatusFailed(query_->closestPointOnPoly(ref, &p.x, &closest.x, nullptr))) continue;
            const float d = glm::distance(p, closest);
            if (d < bestDistance) {
                bestDistance = d;
                best = ref;
                nearest = closest;
            }
        }
    }
    return best;
}

float RecastNavSurface::SnapHeight(glm::vec3 p) const {
    float best = p.y;
    float bestGap = heightTolerance_;
    for (const PreparedFloor& f : built_.floors) {
        const FloorTop& floor = f.top;
        float y = 0.0f;
        if (floor.HeightAt(p.x, p.z, y) && std::abs(y - p.y) <= bestGap) {
            bestGap = std::abs(y - p.y);
            best = y;
        }
    }
    return best;
}

NavPathStatus RecastNavSurface::FindPath(glm::vec3 from, glm::vec3 to,
                                         std::vector<glm::vec3>& corners) const {
    corners.clear();
    glm::vec3 start(0.0f), end(0.0f);
    const dtPolyRef startRef = Nearest(from, start);
    if (!startRef) return NavPathStatus::None;
    dtPolyRef endRef = Nearest(to, end);
    if (!endRef) return NavPathStatus::None;
    bool partial = false;
    int polyCount = 0;
    const auto search = [&] {
        polyCount = 0;
        const dtStatus status = query_->findPath(startRef, endRef, &start.x, &end.x, &filter_,
                                                 pathPolys_.data(), &polyCount, kMaxPathPolys);
        return !dtStatusFailed(status) && polyCount > 0;
    };
    if (!search()) return NavPathStatus::None;
    if (pathPolys_[static_cast<size_t>(polyCount - 1)] != endRef &&
        ComponentOf(endRef) != ComponentOf(startRef)) {
        // The point nearest the destination lies on a piece the start does not connect to:
        // head for the nearest point of the start's own piece instead.
        endRef = NearestInComponent(to, ComponentOf(startRef), end);
        if (!endRef) return NavPathStatus::None;
        partial = true;
        if (!search()) return NavPathStatus::None;
    }
    if (pathPolys_[static_cast<size_t>(polyCount - 1)] != endRef) {
        // Longer than the corridor buffer: walk as far as it reaches, the rest on a later ask.
        partial = true;
        glm::vec3 reachable = end;
        query_->closestPointOnPoly(pathPolys_[static_cast<size_t>(polyCount - 1)], &end.x,
                                   &reachable.x, nullptr);
        end = reachable;
    }

    int cornerCount = 0;
    if (dtStatusFailed(query_->findStraightPath(&start.x, &end.x, pathPolys_.data(), polyCount,
                                                straight_.data(), nullptr, nullptr, &cornerCount,
                                                kMaxCorners)) ||
        cornerCount == 0)
        return NavPathStatus::None;
    for (int i = 0; i < cornerCount; ++i) {
        glm::vec3 c(straight_[i * 3], straight_[i * 3 + 1], straight_[i * 3 + 2]);
        c.y = SnapHeight(c);
        // A walk along a tile edge passes through the tiles' shared corners, which Detour
        // reports as corners of the walk: one on the line between its neighbours is no turn.
        if (corners.size() >= 2 && OnSegment(corners[corners.size() - 2], c, corners.back()))
            corners.back() = c;
        else
            corners.push_back(c);
    }
    return partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

std::optional<glm::vec3> RecastNavSurface::NearestPoint(glm::vec3 p) const {
    glm::vec3 nearest(0.0f);
    if (!Nearest(p, nearest)) return std::nullopt;
    nearest.y = SnapHeight(nearest);
    return nearest;
}

}  // namespace

std::unique_ptr<NavSurface> CreateRecastNavSurface() { return std::make_unique<RecastNavSurface>(); }

}  // namespace fizz
