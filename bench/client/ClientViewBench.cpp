// The client's own CPU cost of a frame of the first restaurant: reading the scene into the draw
// list (merged scenery, instances, shadows, culling, canvases) and building the interface's
// vertices, with the game's frame between iterations left out of the timing. "rooms" puts extra
// copies of the restaurant's models beside it, out of the camera's view. Counters: the draw calls
// the frame makes, the renderers merged and instanced, and heap allocations per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <nlohmann/json.hpp>

#include "apps/client/render/DrawList.h"
#include "apps/client/render/ModelLibrary.h"
#include "apps/client/render/SpriteLibrary.h"
#include "apps/client/render/UiBatch.h"
#include "apps/client/text/GlyphAtlas.h"
#include "apps/client/text/SdlTtfRasterizer.h"
#include "apps/client/view/SceneView.h"
#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/recast/RecastNavSurface.h"
#include "engine/services/Services.h"
#include "game/GameTypes.h"

// Counts heap allocations made through operator new (this binary only).
namespace {
std::atomic<uint64_t> allocations{0};
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace fizz::client {
namespace {

using nlohmann::json;

const std::string kContent = std::string(FIZZ_SOURCE_DIR) + "/content";

// Keeps only the models of an object tree, without file ids (the copies must not clash).
json ModelsOnly(const json& object) {
    json out = json::object();
    for (const char* key : {"name", "active", "transform"}) {
        if (object.contains(key)) out[key] = object[key];
    }
    json behaviours = json::array();
    for (const auto& b : object.value("behaviours", json::array())) {
        if (b.value("type", "") == "ModelRenderer") behaviours.push_back(b);
    }
    out["behaviours"] = behaviours;
    json children = json::array();
    for (const auto& c : object.value("children", json::array())) children.push_back(ModelsOnly(c));
    out["children"] = children;
    return out;
}

// The first restaurant with `rooms - 1` copies of its models, 30 units apart along x.
json RestaurantWithCopies(int rooms) {
    json doc = json::parse(std::ifstream(kContent + "/scenes/restaurant1.json"));
    const json originals = doc["objects"];
    for (int copy = 1; copy < rooms; ++copy) {
        for (const auto& object : originals) {
            json c = ModelsOnly(object);
            auto& position = c["transform"]["position"];
            if (!position.is_array()) position = json::array({0, 0, 0});
            position[0] = position[0].get<float>() + 30.0f * static_cast<float>(copy);
            doc["objects"].push_back(c);
        }
    }
    return doc;
}

struct ClientView {
    explicit ClientView(int rooms) {
        RuntimeOptions options;
        options.navigation = &CreateRecastNavSurface;
        options.contentRoot = kContent;
        options.registerTypes = RegisterGameTypes;
        options.clock = std::make_shared<ManualClock>(1.7e9);
        runtime = std::make_unique<Runtime>(options);
        ok = runtime->LoadGameConfig();
        Services::InstallLocal(*runtime, [](const char*) -> std::optional<std::string> { return std::nullopt; });
        ok = ok && runtime->LoadSceneFromJson(RestaurantWithCopies(rooms), "restaurant", nullptr, 1);
        std::vector<std::string> errors;
        models.LoadFolder(kContent + "/models", errors);
        sprites.LoadFolder(kContent + "/sprites", errors);
        runtime->input().SetScreenSize(screen);
        view = std::make_unique<SceneView>(models, sprites);
        // A few seconds in: customers walk in, the first ones order.
        for (int i = 0; i < 600; ++i) Frame();
    }

    void Frame() {
        runtime->Frame(1.0f / 60.0f);
        list.Clear();
        buttons.clear();
        view->Gather(*runtime, screen, list, buttons);
        if (!ui.Build(list.layers, atlas, vertices)) {
            atlas.Clear();
            ui.Build(list.layers, atlas, vertices);
        }
    }

    int DrawCalls() const {
        int calls = static_cast<int>(list.scenery.size()) + (list.shadows.empty() ? 0 : 1) + (list.bursts.empty() ? 0 : 1) +
                    (vertices.empty() ? 0 : 1);
        for (const auto& p : list.parts) calls += p.empty() ? 0 : 1;
        return calls;
    }

    const glm::ivec2 screen{540, 960};
    Console console;
    std::unique_ptr<Runtime> runtime;
    ModelLibrary models;
    SpriteLibrary sprites;
    SdlTtfRasterizer text{console};
    GlyphAtlas atlas{text};
    UiBatch ui;
    std::unique_ptr<SceneView> view;
    DrawList list;
    std::vector<ButtonRegion> buttons;
    std::vector<UiVertex> vertices;
    bool ok = false;
};

void BM_ClientView(benchmark::State& state) {
    ClientView client(static_cast<int>(state.range(0)));
    if (!client.ok) {
        state.SkipWithError("the first restaurant does not load");
        return;
    }
    uint64_t allocated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        client.runtime->Frame(1.0f / 60.0f);
        const uint64_t before = allocations.load(std::memory_order_relaxed);
        state.ResumeTiming();
        client.list.Clear();
        client.buttons.clear();
        client.view->Gather(*client.runtime, client.screen, client.list, client.buttons);
        if (!client.ui.Build(client.list.layers, client.atlas, client.vertices)) {
            client.atlas.Clear();
            client.ui.Build(client.list.layers, client.atlas, client.vertices);
        }
        benchmark::DoNotOptimize(client.vertices.data());
        allocated += allocations.load(std::memory_order_relaxed) - before;
    }
    const auto& counts = client.view->modelCounts();
    state.counters["draw_calls"] = client.DrawCalls();
    state.counters["merged"] = static_cast<double>(counts.merged);
    state.counters["instanced"] = static_cast<double>(counts.instanced);
    state.counters["rebuilds"] = static_cast<double>(counts.rebuilds);
    state.counters["allocs_per_frame"] = static_cast<double>(allocated) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ClientView)->ArgName("rooms")->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fizz::client
