// What the game's tests share around a fixture scene: loading it from JSON with every load error in
// the failure message, running frames, running until a condition holds, finding a behaviour by id.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/scenefile/LoadError.h"

namespace fizz::test {

inline constexpr float kFrameStep = 1.0f / 60.0f;

// Every load error, one per line.
inline std::string Describe(const std::vector<LoadError>& errors) {
    std::string text;
    for (const LoadError& e : errors) text += e.ToString() + "\n";
    return text;
}

// Loads `scene` as the active scene under `name`, as scene number `buildIndex`; use as
// ASSERT_TRUE(test::LoadScene(...)), which then prints every error.
inline ::testing::AssertionResult LoadScene(Runtime& rt, const nlohmann::json& scene, const std::string& name,
                                            int buildIndex = 0) {
    std::vector<LoadError> errors;
    if (rt.LoadSceneFromJson(scene, name, &errors, buildIndex)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " did not load:\n" << Describe(errors);
}

inline void RunFrames(Runtime& rt, int frames, float step = kFrameStep) {
    for (int i = 0; i < frames; ++i) rt.Frame(step);
}

// Frames until `done()` holds, checked before each frame; false when it did not within `seconds`.
template <class F>
bool RunUntil(Runtime& rt, F done, float seconds, float step = kFrameStep) {
    const int limit = static_cast<int>(seconds / step + 0.5f);
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        rt.Frame(step);
    }
    return done();
}

// The first T on the active scene's object with file id `id`, or null when either is missing.
template <class T>
T* Find(Runtime& rt, const std::string& id) {
    Scene* scene = rt.activeScene();
    GameObject* object = scene ? scene->FindByFileId(id) : nullptr;
    return object ? object->GetComponent<T>() : nullptr;
}

}  // namespace fizz::test
