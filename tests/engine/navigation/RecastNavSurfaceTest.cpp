// The Recast surface itself: builds from floor and obstacle boxes, paths, nearest points, local
// rebuilds of the tiles a change touches, and failed builds keeping the last surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/navigation/recast/RecastNavSurface.h"
#include "tests/engine/navigation/NavTestGeometry.h"

namespace fizz {
namespace {

using navtest::Floor;
using navtest::PathLength;
using navtest::SegmentEntersBox;

// Builds a navigation surface from floor and obstacle boxes, asks it for paths and compares the
// corners with ones known from the geometry, or with those of a second surface built afresh from
// the same boxes. GoogleTest makes a new fixture for each test, so `surface` starts unbuilt and
// has to be built before it can answer a walk. `FindPath` writes into the shared `corners`, which
// `PathEnters` then reads, so that check speaks of the latest path alone. Later tests change the
// input between builds and read `LastChange` to see which tiles were rebuilt.
class RecastNavSurfaceTest : public ::testing::Test {
protected:
    std::unique_ptr<NavSurface> surface = CreateRecastNavSurface();
    std::vector<glm::vec3> corners;

    // ASSERT_TRUE returns from the function it stands in, so this has to return void. A failed
    // build is reported with its message and ends this helper, not the test that called it.
    void BuildOrFail(const NavBuildInput& input) {
        std::string error;
        ASSERT_TRUE(surface->Build(input, error)) << error;
    }
    // Looks from above and ignores height, so it suits boxes that stand in the way, not ones hung
    // overhead. A segment that merely grazes an edge does not count as entering.
    bool PathEnters(const NavBox& box) const {
        // Starting at 1 pairs each corner with the one before it, and an empty or one-corner path
        // gives false without size() - 1 wrapping round.
        for (size_t i = 1; i < corners.size(); ++i)
            if (SegmentEntersBox(corners[i - 1], corners[i], box)) return true;
        return false;
    }
};

// Start and target lie 10 apart on a straight line through the obstacle, so a way round must have
// at least one corner between its ends and be longer than 10.
TEST_F(RecastNavSurfaceTest, WalksAroundAnObstacleToATargetBehindIt) {
    struct Case {
        const char* name;
        NavBox obstacle;
    };
    // The last box spans heights 0.7 to 0.8 and leaves the floor beneath it open, yet it must
    // block as well, since an agent 2 units tall does not fit under it.
    const Case cases[] = {
        {"wall", NavBox::Yawed({0, 0.5f, 0}, {10, 1, 1}, 0)},
        {"turned table", NavBox::Yawed({0.5f, 0.4f, 0}, {4, 0.8f, 2}, 30)},
        {"table top above the floor", NavBox::Yawed({0, 0.75f, 0}, {6, 0.1f, 2}, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavBuildInput input{{Floor({0, 0, 0}, {20, 30})}, {c.obstacle}, {}};
        BuildOrFail(input);
        const glm::vec3 from(0, 0, -5), to(0, 0, 5);
        ASSERT_EQ(surface->FindPath(from, to, corners), NavPathStatus::Complete);
        ASSERT_GE(corners.size(), 3u);
        // Both ends are on open floor, so the path must begin and finish at the very points asked
        // for, not at the middle of a nearby cell.
        EXPECT_NEAR(glm::distance(corners.front(), from), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::distance(corners.back(), to), 0.0f, 1e-3f);
        EXPECT_FALSE(PathEnters(c.obstacle));
        EXPECT_GT(PathLength(corners), 10.0f);
        // The floor's top is at exactly 0, and corners must take that height rather than one
        // rounded to the build's voxels.
        for (const glm::vec3& p : corners) EXPECT_FLOAT_EQ(p.y, 0.0f);
    }
}

// The sign is 1 high around y 3, so its underside is at 2.5. It is 18 wide on a floor of 20 and
// would force a detour if it blocked.
TEST_F(RecastNavSurfaceTest, ObstacleOverheadDoesNotBlock) {
    // A sign hung 2.5 units up: agents 2 units tall walk under it.
    NavBuildInput input{{Floor({0, 0, 0}, {20, 30})}, {NavBox::Yawed({0, 3.0f, 0}, {18, 1, 1}, 0)}, {}};
    BuildOrFail(input);
    ASSERT_EQ(surface->FindPath({0, 0, -5}, {0, 0, 5}, corners), NavPathStatus::Complete);
    // Two corners mean a straight walk. `PathEnters` would be no use here, because the walk does
    // cross the sign's footprint.
    EXPECT_EQ(corners.size(), 2u);
}

// A target off the surface is first moved to the nearest walkable point. The status then tells
// whether that point was reached: Complete beside the floor or in the table, Partial on the
// island, which has walkable ground of its own but no connection.
TEST_F(RecastNavSurfaceTest, DestinationOffTheSurfaceEndsAtTheNearestReachablePoint) {
    const NavBox table = NavBox::Yawed({3, 0.4f, 0}, {2, 0.8f, 2}, 0);
    // An island floor that no walk reaches (a room not unlocked yet, behind a gap).
    const NavBox island = Floor({0, 0, 25}, {6, 6});
    NavBuildInput input{{Floor({0, 0, 0}, {20, 30}), island}, {table}, {}};
    BuildOrFail(input);
    // The walkable area ends one agent radius short of floor edges and obstacles, so the expected
    // ends are derived from the radius in the settings instead of being written out.
    const float radius = input.settings.agentRadius;

    struct Case {
        const char* name;
        glm::vec3 to;
        NavPathStatus status;
        glm::vec3 expectedEnd;
        float tolerance;
    };
    // The floor reaches x 10 and z 15, and the table spans x 2 to 4. The target at x 2.5 is 0.5
    // inside the table's left side, so the nearest way out is at 2 - radius. The tolerance of 0.15
    // leaves room for the edge being traced on a grid.
    const Case cases[] = {
        {"beside the floor", {40, 0, 2}, NavPathStatus::Complete, {10 - radius, 0, 2}, 0.15f},
        {"inside a table", {2.5f, 0.4f, 0}, NavPathStatus::Complete, {2 - radius, 0, 0}, 0.15f},
        {"on an island", {0, 0, 25}, NavPathStatus::Partial, {0, 0, 15 - radius}, 0.15f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(surface->FindPath({-5, 0, 0}, c.to, corners), c.status);
        ASSERT_FALSE(corners.empty());
        EXPECT_LE(glm::distance(corners.back(), c.expectedEnd), c.tolerance);
        EXPECT_FALSE(PathEnters(table));
    }
    // The query is 5 above the floor and 30 beyond its edge. The answer must come back to the edge
    // at x 10 - radius and down to the floor's own height.
    const auto nearest = surface->NearestPoint({40, 5, 2});
    ASSERT_TRUE(nearest.has_value());
    EXPECT_NEAR(nearest->x, 10 - radius, 0.15f);
    EXPECT_FLOAT_EQ(nearest->y, 0.0f);
}

// The same surface object is built twice. The straight walk of two corners has to gain a bend once
// the table, 4 wide around x 0, stands across it.
TEST_F(RecastNavSurfaceTest, RebuildWithAnAddedObstacleChangesThePath) {
    NavBuildInput input{{Floor({0, 0, 0}, {20, 30})}, {}, {}};
    BuildOrFail(input);
    ASSERT_EQ(surface->FindPath({0, 0, -5}, {0, 0, 5}, corners), NavPathStatus::Complete);
    EXPECT_EQ(corners.size(), 2u);

    const NavBox table = NavBox::Yawed({0, 0.4f, 0}, {4, 0.8f, 2}, 0);
    input.obstacles.push_back(table);
    BuildOrFail(input);
    ASSERT_EQ(surface->FindPath({0, 0, -5}, {0, 0, 5}, corners), NavPathStatus::Complete);
    EXPECT_GE(corners.size(), 3u);
    EXPECT_FALSE(PathEnters(table));
}

TEST_F(RecastNavSurfaceTest, RebuildWithAnAddedFloorOpensARoom) {
    // The second room starts beyond a gap; its unlocking brings the floor that bridges it.
    NavBuildInput input{{Floor({0, 0, 0}, {10, 10}), Floor({0, 0, 12}, {10, 10})}, {}, {}};
    BuildOrFail(input);
    EXPECT_EQ(surface->FindPath({0, 0, 0}, {0, 0, 12}, corners), NavPathStatus::Partial);

    // The bridge covers z 4 to 8 and so overlaps both floors by 1. The overlap matters, as the
    // walkable area shrinks at outer edges and the pieces must still join.
    input.walkable.push_back(Floor({0, 0, 6}, {3, 4}));
    BuildOrFail(input);
    EXPECT_EQ(surface->FindPath({0, 0, 0}, {0, 0, 12}, corners), NavPathStatus::Complete);
    EXPECT_NEAR(glm::distance(corners.back(), glm::vec3(0, 0, 12)), 0.0f, 1e-3f);
}

// The floors meet at z 5 with a step of 0.3, and an obstacle at z 2 to 3 forces bends on the lower
// one. Each corner must have the height of one floor or the other, never something in between.
TEST_F(RecastNavSurfaceTest, CornersLieOnTheFloorsTheyCross) {
    // A raised platform within the climb, and a turned floor leading off it.
    NavBuildInput input{
        {Floor({0, 0, 0}, {10, 10}), Floor({0, 0.3f, 8}, {10, 6}), Floor({6, 0.3f, 8}, {4, 4}, 45)},
        {NavBox::Yawed({0, 0.5f, 2.5f}, {8, 1, 1}, 0)},
        {}};
    BuildOrFail(input);
    // The obstacle spans x -4 to 4 on a floor that spans -5 to 5, so the walk has to squeeze
    // through a strip 1 wide at one side.
    ASSERT_EQ(surface->FindPath({0, 0, -3}, {0, 0.3f, 9}, corners), NavPathStatus::Complete);
    for (const glm::vec3& p : corners) {
        const bool onLow = std::abs(p.y) < 1e-4f;
        const bool onHigh = std::abs(p.y - 0.3f) < 1e-4f;
        EXPECT_TRUE(onLow || onHigh) << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_NEAR(corners.back().y, 0.3f, 1e-4f);
}

// The tilted slab is the sole floor, so leaving it out for its slope leaves nothing to walk on,
// and the build fails with the same message as an input without floors.
TEST_F(RecastNavSurfaceTest, FloorSteeperThanTheSlopeLimitIsNotWalkable) {
    NavBox ramp = Floor({0, 0, 0}, {10, 10});
    ramp.rotation = glm::angleAxis(glm::radians(60.0f), glm::vec3(1, 0, 0));
    std::string error;
    EXPECT_FALSE(surface->Build({{ramp}, {}, {}}, error));
    EXPECT_NE(error.find("no walkable floor"), std::string::npos) << error;
}

// One surface serves all the cases, so after each refusal the first good build must still answer,
// whatever was refused before it.
TEST_F(RecastNavSurfaceTest, BadInputIsRefusedAndKeepsThePreviousSurface) {
    BuildOrFail({{Floor({0, 0, 0}, {20, 30})}, {}, {}});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    NavBuildSettings tinyCells;
    // At 0.001 a cell, the 20 by 30 floor would need 20000 by 30000 cells, which the build must
    // refuse by size.
    tinyCells.cellSize = 0.001f;
    NavBuildSettings zeroCell;
    zeroCell.cellSize = 0.0f;
    NavBuildSettings steep;
    steep.maxSlopeDegrees = 90.0f;

    struct Case {
        const char* name;
        NavBuildInput input;
        const char* message;
    };
    // The messages for bad boxes carry the index of the box in its list. The last case is
    // different in kind: its boxes are valid, but a 5 by 5 obstacle covers the whole 4 by 4 floor,
    // so the failure shows once the obstacle is cut out.
    const Case cases[] = {
        {"no floor", {{}, {}, {}}, "no walkable floor"},
        {"NaN floor", {{Floor({nan, 0, 0}, {20, 30})}, {}, {}}, "floor area 0"},
        {"NaN obstacle",
         {{Floor({0, 0, 0}, {20, 30})}, {NavBox::Yawed({0, 0, 0}, {1, nan, 1}, 0)}, {}},
         "obstacle 0"},
        {"huge floor", {{Floor({0, 0, 0}, {20, 30})}, {}, tinyCells}, "too large"},
        {"zero cell size", {{Floor({0, 0, 0}, {20, 30})}, {}, zeroCell}, "cell size"},
        {"slope of 90", {{Floor({0, 0, 0}, {20, 30})}, {}, steep}, "slope"},
        {"all blocked",
         {{Floor({0, 0, 0}, {4, 4})}, {NavBox::Yawed({0, 0.5f, 0}, {5, 1, 5}, 0)}, {}},
         "nothing is left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(surface->Build(c.input, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(surface->IsBuilt());
        EXPECT_EQ(surface->FindPath({0, 0, -5}, {0, 0, 5}, corners), NavPathStatus::Complete);
    }
}

// Each case patches a built surface and compares it with one built from nothing. The walks cross
// the changed places, so a stale tile or a bad seam can show up as a different corner.
TEST_F(RecastNavSurfaceTest, ALocalChangeRebuildsOnlyNearbyTilesAndMatchesAFreshBuild) {
    const NavBuildInput before{{Floor({0, 0, 0}, {30, 30}), Floor({0, 0, 22}, {10, 10})},
                               {NavBox::Yawed({-8, 0.4f, 0}, {3, 0.8f, 2}, 0), NavBox::Yawed({8, 0.4f, -8}, {2, 0.8f, 2}, 30)},
                               {}};
    struct Case {
        const char* name;
        std::function<void(NavBuildInput&)> change;
        // The second component is world z, as in `NavRect`, whose lo.y and hi.y are z bounds as
        // well.
        glm::vec2 near;  // a point of ground the change is at
    };
    // A moved table changes the ground it leaves as well as the ground it takes. Its point, x 6,
    // lies between the old centre at 8 and the new one at 4. The added floor spans z 14.5 to 17.5
    // and bridges the gap from 15 to 17.
    const Case cases[] = {
        {"table added", [](NavBuildInput& in) { in.obstacles.push_back(NavBox::Yawed({0, 0.4f, 2}, {4, 0.8f, 1}, 0)); }, {0, 2}},
        {"table removed", [](NavBuildInput& in) { in.obstacles.erase(in.obstacles.begin()); }, {-8, 0}},
        {"table moved", [](NavBuildInput& in) { in.obstacles[1].center.x = 4; }, {6, -8}},
        {"floor added", [](NavBuildInput& in) { in.walkable.push_back(Floor({0, 0, 16}, {3, 3})); }, {0, 16}},
        {"floor removed", [](NavBuildInput& in) { in.walkable.pop_back(); }, {0, 22}},
    };
    const std::vector<std::pair<glm::vec3, glm::vec3>> walks = {
        {{-12, 0, -12}, {12, 0, 12}}, {{0, 0, -10}, {0, 0, 24}}, {{-10, 0, 0}, {10, 0, 0}}, {{8, 0, -12}, {-3, 0, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new surface for each case makes the build of `before` a first build, which reports
        // everywhere, and keeps one case's tiles out of the next.
        surface = CreateRecastNavSurface();
        BuildOrFail(before);
        EXPECT_TRUE(surface->LastChange().everywhere);
        NavBuildInput after = before;
        c.change(after);
        BuildOrFail(after);
        const NavChange& change = surface->LastChange();
        ASSERT_FALSE(change.everywhere);
        ASSERT_FALSE(change.areas.empty());
        // The bounds of single areas are checked, not their number: each must be tile-sized, one
        // of them must contain the changed point, and none may contain the corner at (-12, -12),
        // far from all the changes.
        bool coversTheChange = false;
        for (const NavRect& r : change.areas) {
            EXPECT_LT(std::max(r.hi.x - r.lo.x, r.hi.y - r.lo.y), 3.0f) << "tiles are small";
            coversTheChange = coversTheChange || (c.near.x >= r.lo.x && c.near.x <= r.hi.x &&
                                                  c.near.y >= r.lo.y && c.near.y <= r.hi.y);
            EXPECT_FALSE(r.lo.x <= -12 && r.hi.x >= -12 && r.lo.y <= -12 && r.hi.y >= -12) << "far corner untouched";
        }
        EXPECT_TRUE(coversTheChange);

        std::unique_ptr<NavSurface> fresh = CreateRecastNavSurface();
        std::string error;
        ASSERT_TRUE(fresh->Build(after, error)) << error;
        for (const auto& [from, to] : walks) {
            std::vector<glm::vec3> freshCorners;
            EXPECT_EQ(surface->FindPath(from, to, corners), fresh->FindPath(from, to, freshCorners));
            ASSERT_EQ(corners.size(), freshCorners.size());
            // Compared without a tolerance: a patched surface must give the same corners to the
            // last bit, not merely similar ones.
            for (size_t i = 0; i < corners.size(); ++i) EXPECT_EQ(corners[i], freshCorners[i]);
        }
    }
}

// A change built a few tiles a call: the surface stays as it was until the last tile, then is what
// a fresh build gives; a new build before the end drops the one under way.
TEST_F(RecastNavSurfaceTest, AChangeBuiltInStepsKeepsTheOldSurfaceUntilItsLastTile) {
    const NavBuildInput before{{Floor({0, 0, 0}, {20, 20})}, {NavBox::Yawed({-5, 0.4f, 0}, {3, 0.8f, 2}, 0)}, {}};
    NavBuildInput after = before;
    after.walkable.push_back(Floor({0, 0, 14}, {6, 8}));  // a room behind the floor
    after.obstacles.push_back(NavBox::Yawed({4, 0.4f, 0}, {3, 0.8f, 2}, 0));
    // The first walk heads for the new room and passes the place of the table in `other`; the
    // second runs through both tables of `after`. The three inputs can therefore be told apart by
    // these two walks.
    const std::vector<std::pair<glm::vec3, glm::vec3>> walks = {{{0, 0, -8}, {0, 0, 16}}, {{-8, 0, 0}, {8, 0, 0}}};
    NavBuildInput other = before;
    other.obstacles.push_back(NavBox::Yawed({0, 0.4f, -6}, {2, 0.8f, 2}, 0));
    // Each input built fresh once, to compare with.
    std::vector<std::pair<const NavBuildInput*, std::unique_ptr<NavSurface>>> fresh;
    for (const NavBuildInput* input : std::array<const NavBuildInput*, 3>{&before, &after, &other}) {
        fresh.emplace_back(input, CreateRecastNavSurface());
        std::string error;
        ASSERT_TRUE(fresh.back().second->Build(*input, error)) << error;
    }
    // Finds the fresh surface by the input's address, so it takes `before`, `after` or `other`
    // themselves and not a copy. It also overwrites `corners`.
    const auto matches = [&](const NavBuildInput& input) {
        const NavSurface& same = *std::find_if(fresh.begin(), fresh.end(), [&](const auto& f) { return f.first == &input; })->second;
        for (const auto& [from, to] : walks) {
            std::vector<glm::vec3> freshCorners;
            if (surface->FindPath(from, to, corners) != same.FindPath(from, to, freshCorners) || corners != freshCorners)
                return false;
        }
        return true;
    };
    std::string error;
    BuildOrFail(before);
    // The first tile is built by this call already, which is why `calls` starts at 1.
    ASSERT_EQ(surface->BuildInSteps(after, 1, error), NavBuildProgress::Pending) << error;
    int calls = 1;
    // The old surface is checked before each further call, so a half-built change that leaked into
    // the answers would be caught at the call that let it out. The limit of 200 stops a build that
    // never finishes.
    for (; calls < 200; ++calls) {
        ASSERT_TRUE(matches(before)) << "after " << calls << " calls";
        const NavBuildProgress progress = surface->Continue(1, error);
        ASSERT_NE(progress, NavBuildProgress::Failed) << error;
        if (progress == NavBuildProgress::Done) break;
    }
    // The loop leaves by break before its own increment, so the call that returned Done is counted
    // here. If the first Continue finished the build, this makes 2.
    ++calls;
    EXPECT_TRUE(matches(after));
    ASSERT_FALSE(surface->LastChange().everywhere);
    EXPECT_EQ(static_cast<int>(surface->LastChange().areas.size()), calls) << "one tile a call at a budget of one";
    // With no build under way, Continue reports Done and leaves the surface alone, so a caller may
    // go on calling it.
    EXPECT_EQ(surface->Continue(1, error), NavBuildProgress::Done) << "nothing under way";

    // A budget of four: the floors' tiles count three each, so more calls than a quarter of the tiles.
    BuildOrFail(before);
    ASSERT_EQ(surface->BuildInSteps(after, 4, error), NavBuildProgress::Pending);
    int fourCalls = 1;
    while (surface->Continue(4, error) == NavBuildProgress::Pending) ++fourCalls;
    ++fourCalls;
    EXPECT_TRUE(matches(after));
    // Were all tiles counted alike, four would fit in each call. The floors' tiles use up more of
    // the budget, so the number of calls lies between that and one call a tile.
    EXPECT_GT(fourCalls * 4, calls) << "a tile whose floors changed counts as more than one";
    EXPECT_LT(fourCalls, calls);

    // Dropped: a whole build before the end, or a new build in steps.
    ASSERT_EQ(surface->BuildInSteps(before, 1, error), NavBuildProgress::Pending);
    // The whole build discards the steps towards `before`. Continue must then have nothing to
    // finish, or it would bring the dropped input back over `other`.
    BuildOrFail(other);
    EXPECT_TRUE(matches(other));
    EXPECT_EQ(surface->Continue(1, error), NavBuildProgress::Done);
    EXPECT_TRUE(matches(other));
    ASSERT_EQ(surface->BuildInSteps(after, 1, error), NavBuildProgress::Pending);
    // A budget of 100 is enough to finish in one call, as the surface still holds `other`, which
    // differs from `before` by one table.
    ASSERT_EQ(surface->BuildInSteps(before, 100, error), NavBuildProgress::Done);
    EXPECT_TRUE(matches(before));
}

// `LastChange` compares a build with the last one that succeeded. The steps build on each other,
// so their order matters.
TEST_F(RecastNavSurfaceTest, WhatABuildChangedIsEverywhereOnlyForFirstOrNewSettings) {
    NavBuildInput input{{Floor({0, 0, 0}, {20, 20})},
                        {NavBox::Yawed({0, 0.4f, 0}, {2, 0.8f, 2}, 0), NavBox::Yawed({5, 0.4f, 5}, {1, 0.8f, 1}, 0)},
                        {}};
    BuildOrFail(input);
    EXPECT_TRUE(surface->LastChange().everywhere);
    BuildOrFail(input);
    EXPECT_FALSE(surface->LastChange().everywhere);
    EXPECT_TRUE(surface->LastChange().areas.empty()) << "nothing changed";
    std::reverse(input.obstacles.begin(), input.obstacles.end());
    BuildOrFail(input);
    EXPECT_TRUE(surface->LastChange().areas.empty()) << "the same boxes in another order";
    // Boxes are compared without regard to order but with regard to number, so a duplicate counts
    // although it covers no new ground.
    input.obstacles.push_back(input.obstacles.front());
    BuildOrFail(input);
    EXPECT_FALSE(surface->LastChange().areas.empty()) << "a second box in the same place is a change";
    // The radius affects the outline of the walkable area everywhere, so no tile can be kept.
    input.settings.agentRadius = 0.5f;
    BuildOrFail(input);
    EXPECT_TRUE(surface->LastChange().everywhere);

    // A failed build keeps the surface and what the last good one changed.
    input.obstacles.push_back(NavBox::Yawed({0, 0.5f, 0}, {30, 1, 30}, 0));
    std::string error;
    EXPECT_FALSE(surface->Build(input, error));
    EXPECT_NE(error.find("nothing is left"), std::string::npos) << error;
    // This is still the answer of the build with the new radius; the failed one must not replace
    // it.
    EXPECT_TRUE(surface->LastChange().everywhere);
    EXPECT_EQ(surface->FindPath({-5, 0, -5}, {5, 0, 5}, corners), NavPathStatus::Complete);
    // Taking the box out again gives the input of the last good build. Had the failed input been
    // remembered instead, this build would report a change.
    input.obstacles.pop_back();
    BuildOrFail(input);
    EXPECT_TRUE(surface->LastChange().areas.empty()) << "back to what it holds";
}

// Tiles built ahead for a change that is expected are taken only by a build with the very boxes
// they were built from; any other build builds its tiles itself, and every build gives what a
// fresh one gives.
TEST_F(RecastNavSurfaceTest, TilesBuiltAheadAreTakenOnlyByABuildOfTheSameBoxes) {
    const NavBuildInput before{{Floor({0, 0, 0}, {30, 30})}, {NavBox::Yawed({-8, 0.4f, 0}, {3, 0.8f, 2}, 0)}, {}};
    // Each input is a copy of `before` with one change, so the differences between the cases stay
    // limited to what their names say.
    const auto with = [&](std::function<void(NavBuildInput&)> change) {
        NavBuildInput in = before;
        change(in);
        return in;
    };
    const NavBuildInput table = with([](NavBuildInput& in) { in.obstacles.push_back(NavBox::Yawed({0, 0.4f, 2}, {4, 0.8f, 1}, 0)); });
    const NavBuildInput room = with([](NavBuildInput& in) { in.walkable.push_back(Floor({0, 0, 19}, {6, 8})); });
    // Only half a unit along x from the expected table, so many of the same tiles are touched, yet
    // none built ahead may be used.
    const NavBuildInput tableMoved = with([](NavBuildInput& in) { in.obstacles.push_back(NavBox::Yawed({0.5f, 0.4f, 2}, {4, 0.8f, 1}, 0)); });
    const NavBuildInput slab = with([](NavBuildInput& in) { in.walkable.push_back(Floor({0, 0.2f, 2}, {9, 3})); });  // under all of the table's tiles
    // The table box is copied from `table`, so the obstacle is identical and just the floors
    // beneath it differ from those the tiles were first built on.
    NavBuildInput slabAndTable = slab;
    slabAndTable.obstacles.push_back(table.obstacles.back());
    NavBuildInput tableOtherCells = table;
    tableOtherCells.settings.cellSize = 0.12f;
    struct Case {
        const char* name;
        const NavBuildInput* expected;
        const NavBuildInput* between;  // built after building ahead, before the expected change comes
        const NavBuildInput* comes;
        int taken;              // tiles the build takes ahead (kAll: every one it rebuilds)
        int stepsBefore = 100;  // of building ahead, before `between` (then the rest)
    };
    constexpr int kAll = -1;
    const Case cases[] = {
        {"a table as expected", &table, nullptr, &table, kAll},
        {"a room as expected", &room, nullptr, &room, kAll},
        {"the table elsewhere", &table, nullptr, &tableMoved, 0},
        {"floors voxelised anew in between", &table, &slab, &slabAndTable, 0},
        // The tile under way (the first the table lies on) had cut the table out of floors that the
        // build in between replaced: it starts again on the new ones, and it and those after it are
        // taken; the two built before, on the old floors, are not.
        {"floors voxelised anew between a tile's steps", &table, &slab, &slabAndTable, 6, 5},
        {"other settings", &table, nullptr, &tableOtherCells, 0},
    };
    const std::vector<std::pair<glm::vec3, glm::vec3>> walks = {
        {{-12, 0, -12}, {12, 0, 12}}, {{0, 0, -10}, {0, 0, 20}}, {{-10, 0, 2}, {10, 0, 2}},
        {{-2.2f, 0, 0}, {-2.2f, 0, 4}}};  // past the table's end, over the first of its tiles
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        surface = CreateRecastNavSurface();
        BuildOrFail(before);
        surface->Anticipate(*c.expected);
        int rounds = 0;
        // With 100 steps this repeats until nothing is left to build ahead. With any other count
        // the second condition ends the loop after one call, which leaves a tile half done for
        // `between` to interrupt.
        for (int steps = c.stepsBefore; surface->AnticipateSome(steps) && c.stepsBefore == 100; steps = 100)
            ASSERT_LT(++rounds, 10);
        // Building ahead does not count as taking: the number rises when a build uses the tiles.
        EXPECT_EQ(surface->TilesTakenAhead(), 0);
        if (c.between) BuildOrFail(*c.between);
        for (int steps = 100; surface->AnticipateSome(steps); steps = 100) ASSERT_LT(++rounds, 10);
        std::string error;
        ASSERT_NE(surface->BuildInSteps(*c.comes, 1000, error), NavBuildProgress::Failed) << error;
        // New settings rebuild the whole surface, so a local change is demanded just where tiles
        // are expected to be taken.
        if (c.taken != 0) {
            ASSERT_FALSE(surface->LastChange().everywhere);
        }
        // For kAll the expected number is the count of changed areas, one for each rebuilt tile,
        // so the test need not know the tile layout.
        EXPECT_EQ(surface->TilesTakenAhead(),
                  c.taken == kAll ? static_cast<int>(surface->LastChange().areas.size()) : c.taken);
        std::unique_ptr<NavSurface> fresh = CreateRecastNavSurface();
        ASSERT_TRUE(fresh->Build(*c.comes, error)) << error;
        for (const auto& [from, to] : walks) {
            std::vector<glm::vec3> freshCorners;
            EXPECT_EQ(surface->FindPath(from, to, corners), fresh->FindPath(from, to, freshCorners));
            EXPECT_EQ(corners, freshCorners);
        }
    }
}

// Queries before the first build must give an answer of their own kind, None or an empty optional,
// rather than fail.
TEST_F(RecastNavSurfaceTest, NothingBuiltAnswersNothing) {
    EXPECT_FALSE(surface->IsBuilt());
    EXPECT_EQ(surface->FindPath({0, 0, 0}, {1, 0, 1}, corners), NavPathStatus::None);
    EXPECT_TRUE(corners.empty());
    EXPECT_FALSE(surface->NearestPoint({0, 0, 0}).has_value());
}

}  // namespace
}  // namespace fizz
