// Cost of navigation in a restaurant-sized scene: one frame of 100 walking agents, the first build
// of the surface, a rebuild with nothing changed, and an unlock (a table or a room coming and
// going) in one to sixteen copies of a restaurant laid out like the first one.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshMarkers.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationTypes.h"
#include "engine/navigation/SceneNavigation.h"
#include "engine/navigation/recast/RecastNavSurface.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {
namespace {

using nlohmann::json;

constexpr int kAgents = 100;
constexpr float kEnd = 17.0f;  // agents walk between z = -kEnd and z = +kEnd

json NavObject(const std::string& id, float x, float z, json behaviours) {
    return {{"id", id},
            {"name", id},
            {"transform", {{"position", json::array({x, 0.0f, z})}}},
            {"behaviours", std::move(behaviours)}};
}

json Marker(const char* type, json center, json size) {
    return json::array(
        {{{"type", type}, {"fields", {{"center", std::move(center)}, {"size", std::move(size)}}}}});
}

// A 40 x 40 floor with a grid of 4 x 3 tables between the two ends of the walk.
json RestaurantScene() {
    json objects = json::array();
    objects.push_back(NavObject("surface", 0, 0, json::array({{{"type", "NavMeshSurface"}}})));
    objects.push_back(NavObject("floor", 0, 0, Marker("NavMeshWalkable", {0, -0.05f, 0}, {40, 0.1f, 40})));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            objects.push_back(NavObject(fmt::format("table{}-{}", row, col),
                                        -12.0f + 8.0f * static_cast<float>(col),
                                        -8.0f + 8.0f * static_cast<float>(row),
                                        Marker("NavMeshObstacle", {0, 0.4f, 0}, {3, 0.8f, 2})));
    for (int i = 0; i < kAgents; ++i)
        objects.push_back(
            NavObject(fmt::format("agent{}", i), -19.0f + 0.38f * static_cast<float>(i), -kEnd,
                      json::array({{{"type", "NavMeshAgent"}, {"fields", {{"speed", 9.0f}}}}})));
    return {{"objects", std::move(objects)}};
}

RuntimeOptions OnRecast() {
    RuntimeOptions options;
    options.navigation = &CreateRecastNavSurface;
    return options;
}

struct NavBenchScene {
    NavBenchScene() {
        RegisterNavigationTypes(rt.types());
        ok = rt.LoadSceneFromJson(RestaurantScene(), "nav-bench");
    }

    Runtime rt{OnRecast()};
    bool ok = false;
};

// One frame of 100 agents walking around the tables; an agent that arrives turns back, so every
// measured frame has agents walking and some finding a new walk.
void BM_NavFrame100Agents(benchmark::State& state) {
    NavBenchScene scene;
    if (!scene.ok) {
        state.SkipWithError("the fixture scene does not load");
        return;
    }
    std::vector<NavMeshAgent*> agents = scene.rt.activeScene()->FindObjectsOfType<NavMeshAgent>();
    std::vector<float> goal(agents.size(), kEnd);
    for (size_t i = 0; i < agents.size(); ++i)
        agents[i]->SetDestination({agents[i]->transform().position().x, 0.0f, goal[i]});
    scene.rt.Frame(1.0f / 60.0f);
    for (auto _ : state) {
        scene.rt.Frame(1.0f / 60.0f);
        for (size_t i = 0; i < agents.size(); ++i) {
            if (agents[i]->hasPath()) continue;
            goal[i] = -goal[i];
            agents[i]->SetDestination({agents[i]->transform().position().x, 0.0f, goal[i]});
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(agents.size()));
}
BENCHMARK(BM_NavFrame100Agents)->Unit(benchmark::kMicrosecond);

// The first build of a scene's surface, as at scene creation (the game manager's rebuild); the
// argument is the cell size in hundredths of a unit (its cost grows with the number of cells).
// Later rebuilds redo only the tiles whose boxes changed: a bake with nothing changed is the
// second benchmark.
void BM_NavRebuild(benchmark::State& state) {
    NavBenchScene scene;
    NavMeshSurface* surface = scene.ok ? scene.rt.activeScene()->FindObjectOfType<NavMeshSurface>() : nullptr;
    if (!surface) {
        state.SkipWithError("the fixture scene does not load");
        return;
    }
    surface->cellSize = static_cast<float>(state.range(0)) / 100.0f;
    NavBuildInput input;
    input.settings = surface->Settings();
    for (const NavMeshWalkable* w : scene.rt.activeScene()->FindObjectsOfType<NavMeshWalkable>())
        input.walkable.push_back(w->WorldBox());
    for (const NavMeshObstacle* o : scene.rt.activeScene()->FindObjectsOfType<NavMeshObstacle>())
        input.obstacles.push_back(o->WorldBox());
    std::string error;
    for (auto _ : state) {
        std::unique_ptr<NavSurface> fresh = CreateRecastNavSurface();
        if (!fresh->Build(input, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
}
BENCHMARK(BM_NavRebuild)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_NavBakeUnchanged(benchmark::State& state) {
    NavBenchScene scene;
    NavMeshSurface* surface = scene.ok ? scene.rt.activeScene()->FindObjectOfType<NavMeshSurface>() : nullptr;
    if (!surface || !surface->BuildNavMesh()) {
        state.SkipWithError("the fixture scene does not load or build");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(surface->BuildNavMesh());
}
BENCHMARK(BM_NavBakeUnchanged)->Unit(benchmark::kMicrosecond);


json Box(const char* type, glm::vec3 center, glm::vec3 size) {
    return {{"type", type},
            {"fields",
             {{"center", json::array({center.x, center.y, center.z})},
              {"size", json::array({size.x, size.y, size.z})}}}};
}

json Placed(const std::string& id, glm::vec3 at, float yaw, json behaviour, bool active = true) {
    return {{"id", id},
            {"name", id},
            {"active", active},
            {"transform", {{"position", json::array({at.x, at.y, at.z})}, {"rotation", json::array({0, yaw, 0})}}},
            {"behaviours", json::array({std::move(behaviour)})}};
}

// The floor areas and obstacles of the first restaurant (room, street, walls, plants, stand, six
// tables), `copies` times, four to a row 30 units apart and rows 40 apart, with what an unlock brings in the first
// copy: a seventh table, and a back room with its own floor, doorway and two tables. Each copy has
// 25 agents walking between the street and the back of the room.
json Restaurants(int copies) {
    json objects = json::array();
    objects.push_back(Placed("surface", {0, 0, 0}, 0, {{"type", "NavMeshSurface"}, {"fields", {{"cellSize", 0.1f}}}}));
    const glm::vec3 plants[] = {{-5.3f, 0, -3.3f}, {5.3f, 0, -3.3f}, {-5.3f, 0, 11.3f}, {5.3f, 0, 11.3f},
                                {-2.6f, 0, -4.9f}, {2.6f, 0, -4.9f}, {-9, 0, -4.9f},    {8.5f, 0, -4.9f},
                                {-6, 0, -9.6f},    {1, 0, -9.6f},    {7, 0, -9.6f},     {-8, 0, 3},
                                {8, 0, 6},         {-8.5f, 0, 10},   {-3.5f, 0, -12.5f}, {4.5f, 0, -13.5f}};
    for (int copy = 0; copy < copies; ++copy) {
        const std::string tag = fmt::format("{}-", copy);
        const glm::vec3 o(30.0f * static_cast<float>(copy % 4), 0, 40.0f * static_cast<float>(copy / 4));
        objects.push_back(Placed(tag + "floor", o, 0, Box("NavMeshWalkable", {0, -0.05f, 4}, {12, 0.1f, 16})));
        objects.push_back(Placed(tag + "street", o, 0, Box("NavMeshWalkable", {0, -0.06f, -7}, {26, 0.1f, 6})));
        // The back wall has a doorway to the back room, shut while the room is locked.
        objects.push_back(Placed(tag + "back-left", o + glm::vec3(-3.6f, 0, 12.15f), 0,
                                 Box("NavMeshObstacle", {0, 1.25f, 0}, {5.1f, 2.5f, 0.3f})));
        objects.push_back(Placed(tag + "back-right", o + glm::vec3(3.6f, 0, 12.15f), 0,
                                 Box("NavMeshObstacle", {0, 1.25f, 0}, {5.1f, 2.5f, 0.3f})));
        objects.push_back(Placed(tag + "doorway", o + glm::vec3(0, 0, 12.15f), 0,
                                 Box("NavMeshObstacle", {0, 1.25f, 0}, {2.1f, 2.5f, 0.3f})));
        for (const float side : {-6.15f, 6.15f})
            objects.push_back(Placed(fmt::format("{}side{}", tag, side), o + glm::vec3(side, 0, 4), 90,
                                     Box("NavMeshObstacle", {0, 1.25f, 0}, {16.3f, 2.5f, 0.3f})));
        for (const float side : {-4.0f, 4.0f})
            objects.push_back(Placed(fmt::format("{}front{}", tag, side), o + glm::vec3(side, 0, -4.15f), 0,
                                     Box("NavMeshObstacle", {0, 0.5f, 0}, {4.3f, 1.0f, 0.3f})));
        for (size_t i = 0; i < std::size(plants); ++i)
            objects.push_back(Placed(fmt::format("{}plant{}", tag, i), o + plants[i], 0,
                                     Box("NavMeshObstacle", {0, 0.6f, 0}, {0.8f, 1.2f, 0.8f})));
        objects.push_back(Placed(tag + "stand", o + glm::vec3(0, 0, 10), 0,
                                 Box("NavMeshObstacle", {0, 0.6f, 0}, {3.1f, 1.2f, 1.1f})));
        for (int row = 0; row < 3; ++row)
            for (const float side : {-3.2f, 3.2f})
                objects.push_back(Placed(fmt::format("{}table{}{}", tag, row, side),
                                         o + glm::vec3(side, 0, 0.5f + 3.5f * static_cast<float>(row)), 0,
                                         Box("NavMeshObstacle", {0, 0.5f, 0}, {1.6f, 1.0f, 1.2f})));
        for (int i = 0; i < 25; ++i)
            objects.push_back(Placed(fmt::format("{}agent{}", tag, i),
                                     o + glm::vec3(-4.8f + 0.4f * static_cast<float>(i), 0, -6), 0,
                                     {{"type", "NavMeshAgent"}, {"fields", {{"speed", 8.0f}}}}));
    }
    // What the unlocks bring, all in the first copy.
    objects.push_back(Placed("new-table", {0, 0, 2.25f}, 0, Box("NavMeshObstacle", {0, 0.5f, 0}, {1.6f, 1.0f, 1.2f}), false));
    json room = Placed("room", {0, 0, 16.3f}, 0, Box("NavMeshWalkable", {0, -0.05f, 0}, {8, 0.1f, 8}), false);
    room["children"] = json::array({Placed("room-table-1", {-2, 0, 0}, 0, Box("NavMeshObstacle", {0, 0.5f, 0}, {1.6f, 1.0f, 1.2f})),
                                    Placed("room-table-2", {2, 0, 0}, 0, Box("NavMeshObstacle", {0, 0.5f, 0}, {1.6f, 1.0f, 1.2f}))});
    objects.push_back(std::move(room));
    return {{"objects", std::move(objects)}};
}

// One unlock per iteration, undone by the next one: the object comes (or goes) and frames run until
// the surface holds it (a change's tiles are built a few a frame), the agents walking on and those
// whose walk crosses the change finding it again. The restaurant's `room` unlock also opens the
// doorway (deactivates the obstacle that shuts it). The time is an unlock's whole cost; the
// counters say over how many frames it came and what the costliest of them took (the frame
// budget is about that one).
// `expected`: the unlocks only, each expected (as an offered unlocker's objects are) and given
// the idle frames to build its tiles ahead, and undone, all untimed.
void RunUnlocks(benchmark::State& state, bool room, bool expected = false) {
    Runtime rt{OnRecast()};
    RegisterNavigationTypes(rt.types());
    const bool loaded = rt.LoadSceneFromJson(Restaurants(static_cast<int>(state.range(0))), "nav-unlock-bench");
    NavMeshSurface* surface = loaded ? rt.activeScene()->FindObjectOfType<NavMeshSurface>() : nullptr;
    if (!surface || !surface->BuildNavMesh()) {
        state.SkipWithError("the fixture scene does not load or build");
        return;
    }
    Scene& scene = *rt.activeScene();
    std::vector<NavMeshAgent*> agents = scene.FindObjectsOfType<NavMeshAgent>();
    // Each agent walks between its street spot and the back of its room.
    std::vector<glm::vec3> street, back;
    for (NavMeshAgent* agent : agents) {
        street.push_back(agent->transform().position());
        back.push_back(street.back() + glm::vec3(0, 0, 17));
        agent->SetDestination(back.back());
    }
    rt.Frame(1.0f / 60.0f);
    GameObject* unlocked = scene.FindByFileId(room ? "room" : "new-table");
    GameObject* doorway = scene.FindByFileId("0-doorway");
    SceneNavigation& nav = scene.Service<SceneNavigation>();
    const int versionBefore = nav.version();
    bool on = false;
    int64_t frames = 0;
    std::chrono::steady_clock::duration worstFrames{};  // summed over the unlocks
    const auto walkOn = [&] {
        for (size_t i = 0; i < agents.size(); ++i)
            if (!agents[i]->hasPath()) agents[i]->SetDestination(agents[i]->destination() == back[i] ? street[i] : back[i]);
    };
    const auto toggle = [&] {
        on = !on;
        unlocked->SetActive(on);
        if (room) doorway->SetActive(!on);
    };
    for (auto _ : state) {
        if (expected) {
            state.PauseTiming();
            if (on) {
                toggle();
                do {
                    rt.Frame(1.0f / 60.0f);
                    walkOn();
                } while (nav.building());
            }
            nav.Anticipate(*unlocked);
            // A second: a step of a tile a frame, and a room's tiles are twenty.
            for (int i = 0; i < 60; ++i) {
                rt.Frame(1.0f / 60.0f);
                walkOn();
            }
            state.ResumeTiming();
        }
        toggle();
        std::chrono::steady_clock::duration worst{};
        do {
            const auto before = std::chrono::steady_clock::now();
            rt.Frame(1.0f / 60.0f);
            worst = std::max(worst, std::chrono::steady_clock::now() - before);
            ++frames;
            walkOn();
        } while (nav.building());
        worstFrames += worst;
    }
    // Expected: every unlock but the first undone first.
    const int builds = static_cast<int>(state.iterations()) * (expected ? 2 : 1) - (expected ? 1 : 0);
    if (nav.version() - versionBefore != builds)
        state.SkipWithError("an unlock did not rebuild the surface");
    const double unlocks = static_cast<double>(state.iterations());
    if (expected) state.counters["tiles_taken_ahead"] = static_cast<double>(nav.tilesTakenAhead()) / unlocks;
    state.counters["agents"] = static_cast<double>(agents.size());
    state.counters["frames"] = static_cast<double>(frames) / unlocks;
    state.counters["worst_frame_ms"] = std::chrono::duration<double, std::milli>(worstFrames).count() / unlocks;
}

void BM_NavUnlockTable(benchmark::State& state) { RunUnlocks(state, false); }
void BM_NavUnlockRoom(benchmark::State& state) { RunUnlocks(state, true); }
BENCHMARK(BM_NavUnlockTable)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavUnlockRoom)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
void BM_NavUnlockTableExpected(benchmark::State& state) { RunUnlocks(state, false, true); }
void BM_NavUnlockRoomExpected(benchmark::State& state) { RunUnlocks(state, true, true); }
BENCHMARK(BM_NavUnlockTableExpected)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavUnlockRoomExpected)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fizz
