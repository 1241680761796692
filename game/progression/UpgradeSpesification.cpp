// The scene-file name and fields of UpgradeSpesification.
#include "game/progression/UpgradeSpesification.h"

#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

// Ties each field of a level-up row to its scene-file key; RegisterUpgradeTrackTypes lists the
// same four keys, so an added or renamed field has to be changed in both places.
void UpgradeSpesification::Register(TypeRegistry& registry) {
    registry.Struct<UpgradeSpesification>("UpgradeSpesification")
        .Field("LevelToGet", &UpgradeSpesification::LevelToGet)
        .Field("PriceAmountMultiplier", &UpgradeSpesification::PriceAmountMultiplier)
        .Field("WorkSpeedMultiplier", &UpgradeSpesification::WorkSpeedMultiplier)
        .Field("RevenueAmountMultiplier", &UpgradeSpesification::RevenueAmountMultiplier);
}

}  // namespace fizz
