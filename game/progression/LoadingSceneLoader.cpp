// The loading scene's resume: which restaurant, the slider, and a load that fails.
#include "game/progression/LoadingSceneLoader.h"

#include <fmt/format.h>

#include <cmath>
#include <variant>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/progression/SceneMapHandler.h"

namespace fizz {

int LoadingSceneLoader::SceneToResume(const PrefsStore& prefs, int sceneCount, std::string& why) {
    why.clear();
    const auto& values = prefs.Values();
    auto it = values.find(SceneMapHandler::sceneKey);
    if (it == values.end()) return kFirstRestaurant;
    const std::string key = SceneMapHandler::sceneKey;
    if (!std::holds_alternative<int32_t>(it->second)) {
        why = fmt::format("the saved \"{}\" is not a whole number", key);
        return kFirstRestaurant;
    }
    const int32_t saved = std::get<int32_t>(it->second);
    // Scene 0 is this loading scene; a restaurant is 1 up to the last of the list.
    if (saved < kFirstRestaurant || saved >= sceneCount) {
        why = fmt::format("the saved \"{}\" is {}, which names no restaurant (1 to {})", key, saved, sceneCount - 1);
        return kFirstRestaurant;
    }
    return saved;
}

float LoadingSceneLoader::SliderValue(float progress) {
    const float v = progress / kBuiltProgress;
    if (!(v > 0.0f)) return 0.0f;  // also a progress that is not a number
    return v < 1.0f ? v : 1.0f;
}

void LoadingSceneLoader::Start() { StartRoutine(LoadRoutine()); }

Routine LoadingSceneLoader::LoadRoutine() {
    Runtime& rt = runtime();
    if (rt.sceneCount() <= kFirstRestaurant) {
        rt.console().Log("The scene list holds no restaurant: the loading scene has nothing to open");
        co_return;
    }
    std::string why;
    int scene = SceneToResume(rt.prefs(), rt.sceneCount(), why);
    if (!why.empty()) rt.console().Log(fmt::format("{}; opening scene {}", why, scene));
    co_await WaitSeconds(kStartDelay);
    for (;;) {
        const SceneLoadOperation* load = rt.LoadSceneAsync(scene);
        while (load && !load->isDone) {
            if (Slider* slider = LoadSlider.get()) slider->SetValue(SliderValue(load->progress));
            co_await NextFrame();
        }
        if (load && !load->failed) co_return;  // the restaurant swaps in, and this scene goes
        // The restaurant played last does not load (the line above says why): the first one is
        // opened rather than leaving the player on this screen. Its own save is kept as it is.
        if (scene == kFirstRestaurant) co_return;
        rt.console().Log(fmt::format("Scene {} does not load; opening scene {}", scene, kFirstRestaurant));
        scene = kFirstRestaurant;
    }
}

void LoadingSceneLoader::Register(TypeRegistry& registry) {
    registry.Behaviour<LoadingSceneLoader>("SceneLoader").Field("LoadSlider", &LoadingSceneLoader::LoadSlider);
}

}  // namespace fizz
