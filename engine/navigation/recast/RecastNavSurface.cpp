// The Recast/Detour navigation backend: voxelises the floor tops, cuts the obstacles' footprints
// out, builds one Detour tile and answers path and nearest-point queries on it.
#include "engine/navigation/recast/RecastNavSurface.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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

class RecastNavSurface final : public NavSurface {
public:
    bool Build(const NavBuildInput& input, std::string& error) override;
    bool IsBuilt() const override { return mesh_ != nullptr; }
    NavPathStatus FindPath(glm::vec3 from, glm::vec3 to,
                           std::vector<glm::vec3>& corners) const override;
    std::optional<glm::vec3> NearestPoint(glm::vec3 p) const override;

private:
    dtPolyRef Nearest(glm::vec3 p, glm::vec3& nearest) const;
    dtPolyRef NearestInComponent(glm::vec3 p, int component, glm::vec3& nearest) const;
    int ComponentOf(dtPolyRef ref) const {
        return component_[mesh_->decodePolyIdPoly(ref)];
    }
    void LabelComponents();
    float SnapHeight(glm::vec3 p) const;

    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh_;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
    dtQueryFilter filter_;
    std::vector<FloorTop> floors_;
    // Which connected piece of the surface each polygon belongs to: a walk never leaves its piece.
    std::vector<int> component_;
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

bool RecastNavSurface::Build(const NavBuildInput& input, std::string& error) {
    const NavBuildSettings& s = input.settings;
    if (!ValidSettings(s, error)) return false;
    for (size_t i = 0; i < input.walkable.size(); ++i) {
        if (!Finite(input.walkable[i])) {
            error = fmt::format("floor area {} has a non-finite center, size or rotation", i);
            return false;
        }
    }
    for (size_t i = 0; i < input.obstacles.size(); ++i) {
        if (!Finite(input.obstacles[i])) {
            error = fmt::format("obstacle {} has a non-finite center, size or rotation", i);
            return false;
        }
    }

    // Floor tops as triangles; tops steeper than the slope limit are not walked on.
    const float minUp = std::cos(glm::radians(s.maxSlopeDegrees));
    std::vector<float> verts;
    std::vector<FloorTop> floors;
    glm::vec3 bmin(std::numeric_limits<float>::max());
    glm::vec3 bmax(std::numeric_limits<float>::lowest());
    for (const NavBox& box : input.walkable) {
        const glm::quat rot = Rotation(box);
        const glm::vec3 up = rot * glm::vec3(0.0f, 1.0f, 0.0f);
        const glm::vec3 size = glm::abs(box.size);
        if (up.y < minUp || size.x <= 0.0f || size.z <= 0.0f) continue;
        const auto c = Corners(box);
        // Corners 2, 3, 6, 7 have local +y: the top face, in order around it.
        for (size_t idx : {size_t{2}, size_t{3}, size_t{7}, size_t{2}, size_t{7}, size_t{6}}) {
            verts.insert(verts.end(), {c[idx].x, c[idx].y, c[idx].z});
            bmin = glm::min(bmin, c[idx]);
            bmax = glm::max(bmax, c[idx]);
        }
        const glm::vec3 top = box.center + up * (size.y * 0.5f);
        floors.push_back({top, glm::inverse(rot), up, {size.x * 0.5f, size.z * 0.5f}});
    }
    if (floors.empty()) {
        error = "there is no walkable floor area";
        return false;
    }

    rcConfig cfg{};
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
    // One spare cell around the floors, and headroom above the highest one for the clearance test.
    const glm::vec3 pad(s.cellSize, s.cellHeight, s.cellSize);
    const glm::vec3 lo = bmin - pad;
    const glm::vec3 hi = bmax + pad + glm::vec3(0.0f, s.agentHeight, 0.0f);
    const double w = std::ceil((double(hi.x) - lo.x) / s.cellSize);
    const double h = std::ceil((double(hi.z) - lo.z) / s.cellSize);
    if (w > kMaxGridSide || h > kMaxGridSide || w * h > double(kMaxGridCells)) {
        error = fmt::format(
            "the floor areas span {:.1f} x {:.1f} units, too large for cell size {} (at most {} "
            "cells a side)",
            bmax.x - bmin.x, bmax.z - bmin.z, s.cellSize, kMaxGridSide);
        return false;
    }
    cfg.width = static_cast<int>(w);
    cfg.height = static_cast<int>(h);
    rcVcopy(cfg.bmin, &lo.x);
    rcVcopy(cfg.bmax, &hi.x);

    BuildContext ctx;
    const auto fail = [&](const char* step) {
        error = ctx.lastError.empty() ? fmt::format("navigation build failed at {}", step)
                                      : fmt::format("navigation build failed at {}: {}", step,
                                                    ctx.lastError);
        return false;
    };

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch))
        return fail("creating the height field");
    const int triCount = static_cast<int>(verts.size() / 9);
    std::vector<unsigned char> areas(static_cast<size_t>(triCount), RC_WALKABLE_AREA);
    if (!rcRasterizeTriangles(&ctx, verts.data(), areas.data(), triCount, *solid,
                              cfg.walkableClimb))
        return fail("rasterising the floors");

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid,
                                           *chf))
        return fail("compacting the height field");
    solid.reset();

    // Obstacles are cut out before erosion, so that agents keep their radius from them too.
    std::array<float, 3 * 16> hull{};
    for (const NavBox& box : input.obstacles) {
        const auto c = Corners(box);
        float top = c[0].y, bottom = c[0].y;
        for (const glm::vec3& p : c) {
            top = std::max(top, p.y);
            bottom = std::min(bottom, p.y);
        }
        const int n = FootprintHull(c, hull);
        if (n < 3) continue;  // a box flat as seen from above covers no ground
        rcMarkConvexPolyArea(&ctx, hull.data(), n, bottom - s.agentHeight, top, RC_NULL_AREA,
                             *chf);
    }
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return fail("keeping the agent radius");
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("the distance field");
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("the regions");

    std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen,
                                      *contours))
        return fail("the contours");
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh))
        return fail("the polygons");
    if (pmesh->npolys == 0) {
        error = "nothing is left to walk on once the obstacles and the agent radius are taken away";
        return false;
    }
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh))
        return fail("the detail heights");
    chf.reset();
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
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        error = "navigation build failed at the Detour tile (too many vertices or polygons)";
        return false;
    }
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh(dtAllocNavMesh());
    if (!mesh) {
        dtFree(data);
        error = "navigation build failed: out of memory";
        return false;
    }
    // With DT_TILE_FREE_DATA the mesh owns `data` from here on, also when init fails.
    if (dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        error = "navigation build failed at loading the Detour tile";
        return false;
    }
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes))) {
        error = "navigation build failed at preparing queries";
        return false;
    }

    mesh_ = std::move(mesh);
    query_ = std::move(query);
    filter_.setIncludeFlags(kWalkableFlag);
    filter_.setExcludeFlags(0);
    floors_ = std::move(floors);
    boundsMin_ = glm::vec3(pmesh->bmin[0], pmesh->bmin[1], pmesh->bmin[2]);
    boundsMax_ = glm::vec3(pmesh->bmax[0], pmesh->bmax[1], pmesh->bmax[2]);
    heightTolerance_ = s.maxClimb + 2.0f * s.cellHeight;
    LabelComponents();
    return true;
}

void RecastNavSurface::LabelComponents() {
    const dtNavMesh& mesh = *mesh_;
    const dtMeshTile* tile = mesh.getTile(0);
    const int polyCount = tile->header->polyCount;
    component_.assign(static_cast<size_t>(polyCount), -1);
    std::vector<int> stack;
    int next = 0;
    for (int seed = 0; seed < polyCount; ++seed) {
        if (component_[static_cast<size_t>(seed)] >= 0) continue;
        component_[static_cast<size_t>(seed)] = next;
        stack.push_back(seed);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            for (unsigned int k = tile->polys[i].firstLink; k != DT_NULL_LINK;
                 k = tile->links[k].next) {
                const dtPolyRef ref = tile->links[k].ref;
                if (!ref) continue;
                const auto j = static_cast<size_t>(mesh.decodePolyIdPoly(ref));
                if (component_[j] < 0) {
                    component_[j] = next;
                    stack.push_back(static_cast<int>(j));
                }
            }
        }
        ++next;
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
    const dtMeshTile* tile = mesh.getTile(0);
    const dtPolyRef base = mesh.getPolyRefBase(tile);
    dtPolyRef best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (int i = 0; i < tile->header->polyCount; ++i) {
        if (component_[static_cast<size_t>(i)] != component) continue;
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
    return best;
}

float RecastNavSurface::SnapHeight(glm::vec3 p) const {
    float best = p.y;
    float bestGap = heightTolerance_;
    for (const FloorTop& floor : floors_) {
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
    if (ComponentOf(endRef) != ComponentOf(startRef)) {
        // The point nearest the destination lies on a piece the start does not connect to:
        // head for the nearest point of the start's own piece instead.
        endRef = NearestInComponent(to, ComponentOf(startRef), end);
        if (!endRef) return NavPathStatus::None;
        partial = true;
    }

    int polyCount = 0;
    const dtStatus status = query_->findPath(startRef, endRef, &start.x, &end.x, &filter_,
                                             pathPolys_.data(), &polyCount, kMaxPathPolys);
    if (dtStatusFailed(status) || polyCount == 0) return NavPathStatus::None;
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
