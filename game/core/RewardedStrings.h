// The income multiplier and the doubled-speed flag of one run: never saved, reset only by the
// boosts and the ad layer that own them.
#pragma once

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace fizz {

// Kept on the scene of objects kept across loads: a boost may end while the next restaurant
// loads, and the ad layer reads the flag after a load. Each runtime has its own, so two runs in
// one process (tests, tools) never see each other's values.
class RewardedStrings final : public SceneService {
public:
    explicit RewardedStrings(Scene&) {}

    // The values of `runtime`'s run, made at their initial values on first use.
    static RewardedStrings& Of(Runtime& runtime) { return runtime.keptScene().Service<RewardedStrings>(); }

    // Every station payment is multiplied by this (2 while double income runs).
    float PriceMultiplier = 1.0f;
    // True while the doubled-speed boost runs; the ad layer restores time scale 1.5 from it.
    bool isRewardedDoubledState = false;
};

}  // namespace fizz
