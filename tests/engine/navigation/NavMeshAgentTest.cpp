// Navigation agents on a real surface: arrival, speed and stopping, warps, unreachable destinations,
// enabling and disabling, and a scene without a navigation backend.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshMarkers.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationTypes.h"
#include "engine/navigation/SceneNavigation.h"
#include "engine/navigation/recast/RecastNavSurface.h"
#include "engine/scenefile/TypeRegistry.h"
#include "tests/engine/navigation/NavTestGeometry.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using navtest::SegmentEntersBox;
using nlohmann::json;

json Vec(glm::vec3 v) { return json::array({v.x, v.y, v.z}); }

json Object(const std::string& id, glm::vec3 position, json behaviours, bool active = true,
            float yaw = 0.0f) {
    return {{"id", id},
            {"name", id},
            {"active", active},
            {"transform", {{"position", Vec(position)}, {"rotation", Vec({0, yaw, 0})}}},
            {"behaviours", std::move(behaviours)}};
}

// A floor slab whose walkable top lies at the object's height.
json Floor(const std::string& id, glm::vec3 top, glm::vec2 size, bool active = true) {
    return Object(
        id, top,
        json::array({{{"type", "NavMeshWalkable"},
                      {"fields", {{"center", Vec({0, -0.05f, 0})}, {"size", Vec({size.x, 0.1f, size.y})}}}}}),
        active);
}

// A box standing on the floor at `base`.
json Obstacle(const std::string& id, glm::vec3 base, glm::vec3 size, bool active = true, float yaw = 0.0f) {
    return Object(id, base,
                  json::array({{{"type", "NavMeshObstacle"},
                                {"fields", {{"center", Vec({0, size.y * 0.5f, 0})}, {"size", Vec(size)}}}}}),
                  active, yaw);
}

json Agent(const std::string& id, glm::vec3 position, float speed = 6.0f) {
    return Object(id, position, json::array({{{"type", "NavMeshAgent"}, {"fields", {{"speed", speed}}}}}));
}

json Surface(json fields = json::object()) {
    return Object("surface", {0, 0, 0},
                  json::array({{{"type", "NavMeshSurface"}, {"fields", std::move(fields)}}}));
}

// Stands for the game manager: it rebuilds the surface from its created hook.
class BuildsInAwake final : public Behaviour {
public:
    Ref<NavMeshSurface> surface;

protected:
    void Awake() override { surface->BuildNavMesh(); }
};

class NavMeshAgentTest : public ::testing::Test {
protected:
    NavMeshAgentTest() { Open(true); }

    // A new runtime, walking on Recast surfaces or (without a backend) straight.
    void Open(bool recast) {
        RuntimeOptions options;
        options.navigation = recast ? &CreateRecastNavSurface : nullptr;
        rt.reset();
        rt = std::make_unique<Runtime>(options);
        RegisterNavigationTypes(rt->types());
        rt->types().Behaviour<BuildsInAwake>("BuildsInAwake").Field("surface", &BuildsInAwake::surface);
        rt->console().AddSink(log);
    }

    void Load(json objects) {
        ASSERT_TRUE(rt->LoadSceneFromJson({{"objects", std::move(objects)}}, "nav-fixture"));
    }
    GameObject& Find(const std::string& id) {
        GameObject* o = rt->activeScene()->FindByFileId(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    // Runs frames while a change's tiles are still being built (a few a frame).
    void FramesUntilBuilt() {
        for (int frame = 0; frame < 60 && Nav().building(); ++frame) rt->Frame(test::kFrameStep);
        EXPECT_FALSE(Nav().building());
    }
    NavMeshAgent& AgentOf(const std::string& id) { return *Find(id).GetComponent<NavMeshAgent>(); }
    SceneNavigation& Nav() { return rt->activeScene()->Service<SceneNavigation>(); }
    glm::vec3 PositionOf(const std::string& id) { return Find(id).transform().position(); }

    // Runs frames until none of `agents` has a walk left; the frame count, or -1 at the limit.
    int RunUntilArrived(const std::vector<NavMeshAgent*>& agents, int maxFrames = 1200,
                        const std::function<void()>& eachFrame = {}) {
        for (int frame = 1; frame <= maxFrames; ++frame) {
            rt->Frame(test::kFrameStep);
            if (eachFrame) eachFrame();
            bool walking = false;
            for (NavMeshAgent* a : agents) walking = walking || a->hasPath();
            if (!walking) return frame;
        }
        return -1;
    }

    std::unique_ptr<Runtime> rt;
    std::shared_ptr<CaptureSink> log = std::make_shared<CaptureSink>();
};

const glm::vec3 kStart(0, 0, -6);
const glm::vec3 kTarget(0, 0, 6);

TEST_F(NavMeshAgentTest, WalksAroundAnObstacleToATargetBehindItFacingItsWay) {
    const NavBox wall = NavBox::Yawed({0, 0.5f, 0}, {10, 1, 1}, 0);
    Load({Surface(), Floor("floor", {0, 0, 0}, {20, 30}), Obstacle("wall", {0, 0, 0}, wall.size),
          Agent("a", kStart)});
    NavMeshAgent& agent = AgentOf("a");
    ASSERT_TRUE(agent.SetDestination(kTarget));
    EXPECT_TRUE(agent.hasPath());
    EXPECT_EQ(agent.pathStatus(), NavPathStatus::Complete);
    EXPECT_GT(agent.remainingDistance(), 12.0f + 2.0f);  // longer than straight through the wall

    glm::vec3 previous = kStart, lastHeading(0.0f);
    float topSpeed = 0.0f;
    const int frames = RunUntilArrived({&agent}, 1200, [&] {
        const glm::vec3 now = PositionOf("a");
        EXPECT_FALSE(SegmentEntersBox(previous, now, wall));
        previous = now;
        if (glm::length(agent.velocity()) > 0.0f) lastHeading = glm::normalize(agent.velocity());
        topSpeed = std::max(topSpeed, glm::length(agent.velocity()));
    });
    ASSERT_GT(frames, 0);
    EXPECT_EQ(PositionOf("a"), kTarget);
    EXPECT_EQ(agent.velocity(), glm::vec3(0.0f));
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
    EXPECT_LE(topSpeed, agent.speed + 1e-4f);
    EXPECT_GT(topSpeed, agent.speed * 0.9f);
    // Facing the way it walked in at the end.
    EXPECT_GT(glm::dot(Find("a").transform().forward(), lastHeading), 0.99f);
}

TEST_F(NavMeshAgentTest, AgentsDoNotAvoidEachOtherAndReachTheSameSpot) {
    Load({Surface(), Floor("floor", {0, 0, 0}, {20, 30}), Obstacle("table", {0, 0, 0}, {4, 0.8f, 2}),
          Agent("a", {-4, 0, -6}), Agent("b", {4, 0, -6}, 4.0f), Agent("c", {0, 0, 8})});
    std::vector<NavMeshAgent*> agents{&AgentOf("a"), &AgentOf("b"), &AgentOf("c")};
    for (NavMeshAgent* a : agents) a->SetDestination({0, 0, 3});
    ASSERT_GT(RunUntilArrived(agents), 0);
    for (const char* id : {"a", "b", "c"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(PositionOf(id), glm::vec3(0, 0, 3));
        EXPECT_EQ(AgentOf(id).velocity(), glm::vec3(0.0f));
    }
}

TEST_F(NavMeshAgentTest, VelocityIsExactlyZeroWheneverItStands) {
    Load({Surface(), Floor("floor", {0, 0, 0}, {20, 30}), Agent("a", kStart)});
    NavMeshAgent& agent = AgentOf("a");
    rt->Frame(test::kFrameStep);
    EXPECT_EQ(agent.velocity(), glm::vec3(0.0f)) << "no destination";

    agent.SetDestination(kTarget);
    rt->Frame(test::kFrameStep);
    // From rest it speeds up at its acceleration.
    EXPECT_NEAR(glm::length(agent.velocity()), agent.acceleration * test::kFrameStep, 1e-4f);
    EXPECT_GT(agent.velocity().z, 0.0f);

    ASSERT_GT(RunUntilArrived({&agent}), 0);
    EXPECT_EQ(agent.velocity(), glm::vec3(0.0f)) << "arrived";
    rt->Frame(test::kFrameStep);
    agent.SetDestination(kTarget);  // asked again every frame, as the game does
    rt->Frame(test::kFrameStep);
    EXPECT_EQ(agent.velocity(), glm::vec3(0.0f)) << "asked again for where it stands";

    agent.SetDestination(kStart);
    for (int i = 0; i < 10; ++i) rt->Frame(test::kFrameStep);
    ASSERT_GT(glm::length(agent.velocity()), 0.0f);
    agent.ResetPath();
    EXPECT_EQ(agent.velocity(), glm::vec3(0.0f)) << "path reset";
    const glm::vec3 stoppedAt = PositionOf("a");
    rt->Frame(test::kFrameStep);
    EXPECT_EQ(PositionOf("a"), stoppedAt);
}

TEST_F(NavMeshAgentTest, SwitchedOffItFreezesAndOnAgainItGoesOnFromWhereItsObjectIs) {
    Load({Surface(), Floor("floor", {0, 0, 0}, {20, 30}), Agent("a", kStart)});
    NavMeshAgent& agent = AgentOf("a");
    agent.SetDestination(kTarget);
    for (int i = 0; i < 30; ++i) rt->Frame(test::kFrameStep);
    ASSERT_GT(glm::length(agent.velocity()), 0.0f);

    agent.SetEnabled(false);
    EXPECT_EQ(agent.velocity(), glm::vec3(0.0f));
    EXPECT_FALSE(agent.hasPath());
    const glm::vec3 frozenAt = PositionOf("a");
    for (int i = 0; i < 30; ++i) rt->Frame(test::kFrameStep);
    EXPECT_EQ(PositionOf("a"), frozenAt);

    // Set down elsewhere while off (a customer put on its seat), then switched on again.
    Find("a").transform().SetPosition({5, 0, 0});
    agent.SetEnabled(true);
    rt->Frame(test::kFrameStep);
    const glm::vec3 firstStep = PositionOf("a");
    EXPECT_LT(glm::distance(firstStep, glm::vec3(5, 0, 0)), 0.1f);
    ASSERT_GT(RunUntilArrived({&agent}), 0);
    EXPECT_EQ(PositionOf("a"), kTarget);
}

TEST_F(NavMeshAgentTest, ActivatingATableReroutesAgentsAlreadyOnTheirWay) {
    const NavBox table = NavBox::Yawed({0, 0.4f, 0}, {6, 0.8f, 2}, 0);
    // Unlocking alone is enough; the game's bake request right after it costs no second build.
    for (const bool bakeRequested : {false, true}) {
        SCOPED_TRACE(bakeRequested ? "bake requested" : "no bake");
        Load({Surface(), Floor("floor", {0, 0, 0}, {20, 30}), Obstacle("table", {0, 0, 0}, table.size, false),
              Agent("a", kStart)});
        NavMeshAgent& agent = AgentOf("a");
        agent.SetDestination(kTarget);
        EXPECT_NEAR(agent.remainingDistance(), 12.0f, 1e-3f);
        for (int i = 0; i < 20; ++i) rt->Frame(test::kFrameStep);
        const int versionBefore = Nav().version();

        Find("table").SetActive(true);  // unlocked
        if (bakeRequested) {
            ASSERT_TRUE(Find("surface").GetComponent<NavMeshSurface>()->BuildNavMesh());
        }
        rt->Frame(test::kFrameStep);
        FramesUntilBuilt();  // the table's tiles are more than one frame's share
        EXPECT_EQ(Nav().version(), versionBefore + 1);
        EXPECT_GT(agent.remainingDistance() + glm::distance(PositionOf("a"), kStart), 12.0f + 1.0f);

        glm::vec3 previous = PositionOf("a");
        ASSERT_GT(RunUntilArrived({&agent}, 1200,
                                  [&] {
                                      const glm::vec3 now = PositionOf("a");
                                      EXPECT_FALSE(SegmentEntersBox(previous, now, table));
                                      previous = now;
                                  }),
                  0);
        EXPECT_EQ(PositionOf("a"), kTarget);
    }
}

TEST_F(NavMeshAgentTest, MovedObstacleCountsFromTheNextRequestedRebuild) {
    Load({Surface(), Floor("floor", {0, 0, 0}, {20, 30}), Obstacle("table", {8, 0, 0}, {6, 0.8f, 2}),
          Agent("a", kStart)});
    NavMeshAgent& agent = AgentOf("a");
    agent.SetDestination(kTarget);
    EXPECT_NEAR(agent.remainingDistance(), 12.0f, 1e-3f);

    Find("table").transform().SetPosition({0, 0, 0});
    rt->Frame(test::kFrameStep);
    EXPECT_LT(agent.remainingDistance(), 12.0f) << "moving alone does not rebuild";

    ASSERT_TRUE(Find("surface").GetComponent<NavMeshSurface>()->BuildNavMesh());
    rt->Frame(test::kFrameStep);
    EXPECT_GT(agent.remainingDistance() + glm::distance(PositionOf("a"), kStart), 12.0f + 1.0f);
}

TEST_F(NavMeshAgentTest, UnlockedRoomBecomesWalkable) {
    // The room lies behind the main floor; its floor (with the doorway) comes with the unlock.
    Load({Surface(), Floor("floor", {0, 0, 0}, {10, 10}), Floor("room", {0, 0, 9}, {10, 8}, false),
          Agent("a", {0, 0, 0})});
    NavMeshAgent& agent = AgentOf("a");
    // The locked room is no surface at all: the walk ends at the floor point nearest the spot.
    agent.SetDestination({0, 0, 10});
    EXPECT_EQ(agent.pathStatus(), NavPathStatus::Complete);
    EXPECT_NEAR(agent.remainingDistance(), 5.0f - 0.3f, 0.15f);
    ASSERT_GT(RunUntilArrived({&agent}), 0);
    EXPECT_NEAR(PositionOf("a").z, 5.0f - 0.3f, 0.15f) << "waits at the edge of what it can reach";

    // A room is more tiles than a frame builds: they come in over the next frames, the agent
    // keeping the old surface (and its spot at the edge) until the last one is in.
    const int version = Nav().version();
    Find("room").SetActive(true);
    rt->Frame(test::kFrameStep);  // the agent's look at the surface starts the build
    int frames = 1;
    for (; Nav().building(); ++frames) {
        ASSERT_LT(frames, 60) << "the room's tiles never all came in";
        EXPECT_EQ(Nav().version(), version);
        EXPECT_NEAR(PositionOf("a").z, 5.0f - 0.3f, 0.15f);
        rt->Frame(test::kFrameStep);
    }
    EXPECT_GT(frames, 1);
    EXPECT_EQ(Nav().version(), version + 1);
    EXPECT_EQ(agent.pathStatus(), NavPathStatus::Complete);
    ASSERT_GT(RunUntilArrived({&agent}), 0);
    EXPECT_EQ(PositionOf("a"), glm::vec3(0, 0, 10));
}

TEST_F(NavMeshAgentTest, AfterALocalRebuildOnlyWalksOverTheRebuiltGroundAreStale) {
    Load({Surface(), Floor("floor", {0, 0, 0}, {40, 30}), Obstacle("table", {12, 0, 0}, {2, 0.8f, 2}, false)});
    rt->Frame(test::kFrameStep);
    const int before = Nav().version();
    Find("table").SetActive(true);
    Nav().Sync();
    ASSERT_EQ(Nav().version(), before + 1);

    struct Case {
        const char* name;
        glm::vec3 from;
        std::vector<glm::vec3> corners;
        size_t next;
        glm::vec3 destination;
        bool stale;
    };
    const Case cases[] = {
        {"far from the table", {-15, 0, -10}, {{-15, 0, -10}, {-10, 0, 10}}, 1, {-10, 0, 10}, false},
        {"crossing it", {0, 0, 0}, {{0, 0, 0}, {18, 0, 0}}, 1, {18, 0, 0}, true},
        {"turning beside it", {0, 0, -10}, {{0, 0, -10}, {12, 0, -1}, {18, 0, -10}}, 1, {18, 0, -10}, true},
        {"a corner passed already", {6, 0, -10}, {{12, 0, -1}, {6, 0, -10}, {0, 0, -10}}, 2, {0, 0, -10}, false},
        {"ending inside it", {12, 0, -10}, {{12, 0, -10}, {12, 0, -1.5f}}, 1, {12, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Nav().ChangedSince(before, c.from, c.corners, c.next, c.destination), c.stale);
        EXPECT_FALSE(Nav().ChangedSince(before + 1, c.from, c.corners, c.next, c.destination)) << "found since";
    }

    // Too many builds ago to tell, or a full build (new settings): every walk is stale.
    const Case& far = cases[0];
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Find("surface").GetComponent<NavMeshSurface>()->BuildNavMesh());
    EXPECT_TRUE(Nav().ChangedSince(before, far.from, far.corners, far.next, far.destination));
    EXPECT_FALSE(Nav().ChangedSince(Nav().version() - 1, far.from, far.corners, far.next, far.destination));
    Find("surface").GetComponent<NavMeshSurface>()->agentRadius = 0.4f;
    ASSERT_TRUE(Find("surface").GetComponent<NavMeshSurface>()->BuildNavMesh());
    EXPECT_TRUE(Nav().ChangedSince(Nav().version() - 1, far.from, far.corners, far.next, far.destination));
}

// A rebuild after a marker came or went reads the navigation's list of enabled markers; a walk
// over the scene (the bake request) must then find exactly the same boxes and change nothing.
TEST_F(NavMeshAgentTest, RebuildFromTheEnabledMarkersTakesWhatAWalkOverTheSceneFinds) {
    json room = Object("room", {0, 0, -8}, json::array(), false);
    room["children"] = json::array({Obstacle("room-table", {0, 0, -8}, {2, 0.8f, 2})});
    Load({Surface(), Floor("floor", {0, 0, 0}, {40, 30}), Obstacle("table", {-12, 0, 0}, {2, 0.8f, 2}, false),
          Obstacle("stand", {12, 0, 0}, {2, 0.8f, 2}), std::move(room)});
    rt->Frame(test::kFrameStep);
    NavMeshObstacle& stand = *Find("stand").GetComponent<NavMeshObstacle>();
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"an object activated", [&] { Find("table").SetActive(true); }},
        {"a parent activated, its child's marker with it", [&] { Find("room").SetActive(true); }},
        {"a marker disabled", [&] { stand.SetEnabled(false); }},
        {"the marker enabled again", [&] { stand.SetEnabled(true); }},
        {"an object deactivated", [&] { Find("table").SetActive(false); }},
        {"a marker added at run time",
         [&] {
             GameObject& shelf = rt->activeScene()->CreateObject("shelf");
             shelf.transform().SetPosition({6, 0, 6});
             shelf.AddComponent<NavMeshObstacle>()->size = {2, 1, 2};
         }},
        {"an object destroyed",
         [&] {
             Find("stand").Destroy();
             rt->Frame(test::kFrameStep);
         }},
        {"a parent deactivated, its child's marker with it", [&] { Find("room").SetActive(false); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        rt->Frame(test::kFrameStep);  // each change its own frame's share of tiles
        const int before = Nav().version();
        step.change();
        Nav().Sync();
        FramesUntilBuilt();
        ASSERT_EQ(Nav().version(), before + 1);
        EXPECT_FALSE(Nav().lastChange().everywhere);
        EXPECT_FALSE(Nav().lastChange().areas.empty());
        ASSERT_TRUE(Find("surface").GetComponent<NavMeshSurface>()->BuildNavMesh());
        EXPECT_FALSE(Nav().lastChange().everywhere);
        EXPECT_TRUE(Nav().lastChange().areas.empty()) << "the walk over the scene found other boxes";
    }
}

// An object expected to be turned on has the tiles it would change built ahead: what is expected
// while the scene loads at once, what comes later a step a frame in frames with no build of their
// own; when it comes, its build takes them. The surface changes in the same frames, and the agent
// takes the same steps, as when nothing was expected.
TEST_F(NavMeshAgentTest, AnExpectedRoomIsBuiltAheadAndChangesNothingButTheCost) {
    struct Step {
        int version;
        glm::vec3 position;
        bool operator==(const Step& o) const { return version == o.version && position == o.position; }
    };
    enum class Expected { Never, AtLoad, Later };
    const std::pair<Expected, const char*> whens[] = {
        {Expected::Never, "not expected"}, {Expected::AtLoad, "expected at load"}, {Expected::Later, "expected later"}};
    std::vector<Step> walked[3];
    for (const auto& [when, name] : whens) {
        SCOPED_TRACE(name);
        json room = Object("room", {0, 0, 0}, json::array(), false);
        // Its switched-off child does not come with it: were it counted, no tile would be taken.
        room["children"] = json::array({Obstacle("room-table", {0, 0, 0}, {6, 0.8f, 2}),
                                        Obstacle("room-crate", {5, 0, 3}, {2, 0.8f, 2}, false)});
        Load({Surface(), Floor("floor", {0, 0, 0}, {20, 30}), std::move(room), Agent("a", kStart)});
        NavMeshAgent& agent = AgentOf("a");
        agent.SetDestination(kTarget);
        if (when == Expected::AtLoad) Nav().Anticipate(Find("room"), SceneNavigation::Expected::Soon);
        rt->Frame(test::kFrameStep);  // the surface is built
        const int version = Nav().version();
        if (when == Expected::Later) Nav().Anticipate(Find("room"));
        for (int i = 0; i < 20; ++i) {  // the room's eight tiles, two steps each
            rt->Frame(test::kFrameStep);
            EXPECT_EQ(Nav().version(), version);
            EXPECT_FALSE(Nav().building());
        }
        Find("room").SetActive(true);
        for (int frame = 0; frame < 600 && agent.hasPath(); ++frame) {
            rt->Frame(test::kFrameStep);
            walked[static_cast<int>(when)].push_back({Nav().version(), PositionOf("a")});
        }
        ASSERT_EQ(Nav().version(), version + 1);
        EXPECT_EQ(PositionOf("a"), kTarget);
        ASSERT_FALSE(Nav().lastChange().everywhere);
        EXPECT_EQ(Nav().tilesTakenAhead(),
                  when == Expected::Never ? 0 : static_cast<int>(Nav().lastChange().areas.size()));
    }
    EXPECT_TRUE(walked[0] == walked[1]);
    EXPECT_TRUE(walked[0] == walked[2]);
}

// What the load frame expects is built ahead in that frame, so an unlock in the very next frame
// (a bot's, or a quick finger's) takes every tile; one expected later would have had no frame.
TEST_F(NavMeshAgentTest, WhatTheLoadExpectsIsBuiltAheadBeforeTheFirstFrame) {
    json room = Object("room", {0, 0, 0}, json::array(), false);
    room["children"] = json::array({Obstacle("room-table", {0, 0, 0}, {6, 0.8f, 2})});
    Load({Surface(), Floor("floor", {0, 0, 0}, {20, 30}), std::move(room), Agent("a", kStart)});
    ASSERT_TRUE(Nav().HasSurface());  // built by the load's hooks
    AgentOf("a").SetDestination(kTarget);
    Nav().Anticipate(Find("room"), SceneNavigation::Expected::Soon);
    const int version = Nav().version();
    rt->Frame(test::kFrameStep);
    Find("room").SetActive(true);
    rt->Frame(test::kFrameStep);
    FramesUntilBuilt();
    ASSERT_EQ(Nav().version(), version + 1);
    ASSERT_FALSE(Nav().lastChange().everywhere);
    EXPECT_EQ(Nav().tilesTakenAhead(), static_cast<int>(Nav().lastChange().areas.size()));
}

TEST_F(NavMeshAgentTest, DestinationOffTheSurfaceWalksToTheNearestReachablePoint) {
    Load({Surface(), Floor("floor", {0, 0, 0}, {20, 30}), Obstacle("table", {0, 0, 0}, {4, 0.8f, 2}),
          Agent("a", {-6, 0, 0}), Agent("seated", {0, 0, 0.7f})});
    const NavBox table = NavBox::Yawed({0, 0.4f, 0}, {4, 0.8f, 2}, 0);
    NavMeshAgent& agent = AgentOf("a");
    agent.SetDestination({-0.5f, 0.5f, 0});  // a seat inside the table
    glm::vec3 previous = PositionOf("a");
    ASSERT_GT(RunUntilArrived({&agent}, 1200,
                              [&] {
                                  const glm::vec3 now = PositionOf("a");
                                  EXPECT_FALSE(SegmentEntersBox(previous, now, table));
                                  previous = now;
                              }),
              0);
    // The surface point nearest the seat lies beside the table's long side, the agent radius off it.
    EXPECT_NEAR(PositionOf("a").x, -0.5f, 0.15f);
    EXPECT_NEAR(std::abs(PositionOf("a").z), 1.0f + 0.3f, 0.15f);
    EXPECT_EQ(PositionOf("a").y, 0.0f);
    EXPECT_EQ(agent.velocity(), glm::vec3(0.0f));

    // Set down on its seat inside the table with the agent on: it stays, not stepping off.
    NavMeshAgent& seated = AgentOf("seated");
    seated.SetDestination({0, 0, 0.7f});
    for (int i = 0; i < 30; ++i) rt->Frame(test::kFrameStep);
    EXPECT_EQ(PositionOf("seated"), glm::vec3(0, 0, 0.7f));
    EXPECT_EQ(seated.velocity(), glm::vec3(0.0f));
}

TEST_F(NavMeshAgentTest, WarpPutsTheObjectOnTheSurface) {
    Load({Surface(), Floor("floor", {0, 0, 0}, {20, 30}), Agent("a", kStart)});
    NavMeshAgent& agent = AgentOf("a");
    ASSERT_TRUE(agent.Warp({3, 2, 40}));
    EXPECT_NEAR(PositionOf("a").z, 15.0f - 0.3f, 0.15f);
    EXPECT_FLOAT_EQ(PositionOf("a").y, 0.0f);
    EXPECT_EQ(agent.velocity(), glm::vec3(0.0f));
}

TEST_F(NavMeshAgentTest, TurnedAwayWhileWalkingStraightItTurnsBackAtItsAngularSpeed) {
    Load({Surface(), Floor("floor", {0, 0, 0}, {20, 30}), Agent("a", kStart, 2.0f)});
    NavMeshAgent& agent = AgentOf("a");
    agent.SetDestination(kTarget);
    const auto yaw = [&] {
        const glm::vec3 f = Find("a").transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    };
    for (int i = 0; i < 60; ++i) rt->Frame(test::kFrameStep);
    EXPECT_NEAR(yaw(), 0.0f, 1e-3f) << "facing the way it walks, +z";

    Find("a").transform().SetEulerAngles({0, 90, 0});
    const float step = agent.angularSpeed * test::kFrameStep;
    for (int frame = 1; frame <= 10; ++frame) {
        rt->Frame(test::kFrameStep);
        EXPECT_NEAR(yaw(), 90.0f - step * static_cast<float>(frame), 1e-2f) << "frame " << frame;
    }
    for (int i = 0; i < 20; ++i) rt->Frame(test::kFrameStep);
    EXPECT_NEAR(yaw(), 0.0f, 1e-3f);
}

TEST_F(NavMeshAgentTest, StandsStillWhileTimeStandsStill) {
    Load({Surface(), Floor("floor", {0, 0, 0}, {20, 30}), Agent("a", kStart)});
    NavMeshAgent& agent = AgentOf("a");
    agent.SetDestination(kTarget);
    for (int i = 0; i < 20; ++i) rt->Frame(test::kFrameStep);
    const glm::vec3 at = PositionOf("a");
    const glm::vec3 velocity = agent.velocity();
    rt->time().SetTimeScale(0.0f);
    for (int i = 0; i < 20; ++i) rt->Frame(test::kFrameStep);
    EXPECT_EQ(PositionOf("a"), at);
    EXPECT_EQ(agent.velocity(), velocity);
    rt->time().SetTimeScale(1.0f);
    ASSERT_GT(RunUntilArrived({&agent}), 0);
    EXPECT_EQ(PositionOf("a"), kTarget);
}

TEST_F(NavMeshAgentTest, SurfaceBuiltFromACreatedHookHoldsTheSceneAndIsNotBuiltTwice) {
    const NavBox wall = NavBox::Yawed({0, 0.5f, 0}, {10, 1, 1}, 0);
    Load({Object("manager", {0, 0, 0},
                 json::array({{{"type", "BuildsInAwake"}, {"fields", {{"surface", "@surface"}}}}})),
          Surface(), Floor("floor", {0, 0, 0}, {20, 30}), Obstacle("wall", {0, 0, 0}, wall.size),
          Agent("a", kStart)});
    rt->Frame(test::kFrameStep);
    EXPECT_EQ(Nav().buildAttempts(), 1);
    NavMeshAgent& agent = AgentOf("a");
    agent.SetDestination(kTarget);
    EXPECT_GT(agent.remainingDistance(), 14.0f);
    EXPECT_EQ(Nav().buildAttempts(), 1);
}

TEST_F(NavMeshAgentTest, WithoutASurfaceAgentsWalkStraight) {
    struct Case {
        const char* name;
        bool backend;
        json surfaceFields;
        const char* logged;  // nullptr: nothing
    };
    const Case cases[] = {
        {"no surface in the scene", true, nullptr, nullptr},
        {"no backend", false, json::object(), "no navigation backend"},
        {"bad settings", true, {{"cellSize", 0}}, "cell size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->lines.clear();
        Open(c.backend);
        json objects = json::array({Agent("a", kStart)});
        if (!c.surfaceFields.is_null()) {
            objects.push_back(Surface(c.surfaceFields));
            objects.push_back(Floor("floor", {0, 0, 0}, {20, 30}));
        }
        Load(objects);
        NavMeshAgent& agent = AgentOf("a");
        agent.SetDestination(kTarget);
        EXPECT_NEAR(agent.remainingDistance(), 12.0f, 1e-4f);
        ASSERT_GT(RunUntilArrived({&agent}), 0);
        EXPECT_EQ(PositionOf("a"), kTarget);
        EXPECT_EQ(PositionOf("a").x, 0.0f) << "straight";
        if (c.logged) {
            EXPECT_EQ(log->lines.size(), 1u);
            EXPECT_TRUE(log->Contains(c.logged));
        } else {
            EXPECT_TRUE(log->lines.empty());
        }
    }
}

TEST_F(NavMeshAgentTest, RefusesADestinationThatIsNotAPoint) {
    Load({Surface(), Floor("floor", {0, 0, 0}, {20, 30}), Agent("a", kStart)});
    NavMeshAgent& agent = AgentOf("a");
    agent.SetDestination(kTarget);
    EXPECT_FALSE(agent.SetDestination({std::nanf(""), 0, 0}));
    EXPECT_TRUE(log->Contains("not a point"));
    EXPECT_EQ(agent.destination(), kTarget);
    ASSERT_GT(RunUntilArrived({&agent}), 0);
    EXPECT_EQ(PositionOf("a"), kTarget);
}

}  // namespace
}  // namespace fizz
