// The income multiplier and the doubled-speed flag: process-wide, never saved, reset only by the
// boosts and the ad layer that own them.
#pragma once

namespace fizz {

struct RewardedStrings {
    // Every station payment is multiplied by this (2 while double income runs).
    inline static float PriceMultiplier = 1.0f;
    // True while the doubled-speed boost runs; the ad layer restores time scale 1.5 from it.
    inline static bool isRewardedDoubledState = false;
};

}  // namespace fizz
