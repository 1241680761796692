// A runtime over the shipped content as the simulator plays it (Recast navigation, the game's
// types, a store in memory unless one is given, a clock that moves only with the frames, seed 1),
// for the tests and benchmarks that play the shipped restaurants.
#pragma once

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/recast/RecastNavSurface.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameTypes.h"

namespace fizz::test {

// With game.json read; null when it does not read.
inline std::unique_ptr<Runtime> ShippedRuntime(std::shared_ptr<PrefsStore> prefs = nullptr) {
    RuntimeOptions options;
    options.navigation = &CreateRecastNavSurface;
    options.contentRoot = FIZZ_SOURCE_DIR "/content";
    options.registerTypes = RegisterGameTypes;
    options.prefs = prefs ? std::move(prefs) : std::make_shared<MemoryPrefsStore>();
    options.clock = std::make_shared<ManualClock>();
    options.seed = 1;
    auto rt = std::make_unique<Runtime>(options);
    return rt->LoadGameConfig() ? std::move(rt) : nullptr;
}

// The first restaurant's scene file; a discarded value when it does not read.
inline nlohmann::json FirstRestaurantScene() {
    std::ifstream file(FIZZ_SOURCE_DIR "/content/scenes/restaurant1.json");
    return nlohmann::json::parse(file, nullptr, false);
}

}  // namespace fizz::test
