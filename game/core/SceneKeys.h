// Saved values of one restaurant carry the scene number: the active scene's index in decimal,
// appended without separator ("MoneyReal" in scene 2 is "MoneyReal2").
#pragma once

#include <string>

#include "engine/core/Runtime.h"

namespace fizz {

inline int CurrentSceneNumber() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->activeSceneIndex() : -1;
}

inline std::string SceneKey(const std::string& prefix) {
    return prefix + std::to_string(CurrentSceneNumber());
}

}  // namespace fizz
