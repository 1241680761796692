// One designer row of an upgrade track: extra factors applied by the level-up to LevelToGet.
#pragma once

#include <cstdint>

namespace fizz {

class TypeRegistry;

struct UpgradeSpesification {
    static void Register(TypeRegistry& registry);

    int32_t LevelToGet = 0;
    float PriceAmountMultiplier = 0.0f;    // 0: none
    float WorkSpeedMultiplier = 0.0f;      // 0: none
    float RevenueAmountMultiplier = 0.0f;  // 0: none
};

}  // namespace fizz
