// validate's checks across the restaurants of a game, on the scene files: per-restaurant purchase
// keys that cannot collide once the scene number is appended, the pack lists long enough for the
// level data, seven days on every daily bonus, a monetization anchor in every restaurant.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scenefile/LoadError.h"
#include "game/progression/UnlockGraphCheck.h"

namespace fizz {

// The problems of each scene, in the order of `scenes`. A restaurant is a scene after the first
// (the loading scene) that holds a wallet.
std::vector<std::vector<LoadError>> CheckAcrossScenes(const std::vector<SceneDocument>& scenes);

}  // namespace fizz
