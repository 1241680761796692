// Cost of navigation in a restaurant-sized scene: one frame of 100 walking agents, and one
// rebuild of the surface.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationTypes.h"
#include "engine/navigation/recast/RecastNavSurface.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {
namespace {

using nlohmann::json;

constexpr int kAgents = 100;
constexpr float kEnd = 17.0f;  // agents walk between z = -kEnd and z = +kEnd

json Object(const std::string& id, float x, float z, json behaviours) {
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
    objects.push_back(Object("surface", 0, 0, json::array({{{"type", "NavMeshSurface"}}})));
    objects.push_back(Object("floor", 0, 0, Marker("NavMeshWalkable", {0, -0.05f, 0}, {40, 0.1f, 40})));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            objects.push_back(Object(fmt::format("table{}-{}", row, col),
                                     -12.0f + 8.0f * static_cast<float>(col),
                                     -8.0f + 8.0f * static_cast<float>(row),
                                     Marker("NavMeshObstacle", {0, 0.4f, 0}, {3, 0.8f, 2})));
    for (int i = 0; i < kAgents; ++i)
        objects.push_back(Object(fmt::format("agent{}", i), -19.0f + 0.38f * static_cast<float>(i), -kEnd,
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

// The game manager's rebuild, as at scene creation and on every bake; the argument is the cell size
// in hundredths of a unit (its cost grows with the number of cells).
void BM_NavRebuild(benchmark::State& state) {
    NavBenchScene scene;
    NavMeshSurface* surface = scene.ok ? scene.rt.activeScene()->FindObjectOfType<NavMeshSurface>() : nullptr;
    if (surface) surface->cellSize = static_cast<float>(state.range(0)) / 100.0f;
    if (!surface || !surface->BuildNavMesh()) {
        state.SkipWithError("the fixture scene does not load or build");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(surface->BuildNavMesh());
}
BENCHMARK(BM_NavRebuild)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fizz
