// Registers the upgrade track's designer records with the scene-file loader.
#include "engine/scenefile/TypeRegistry.h"
#include "game/progression/UpgradeData.h"
#include "game/progression/UpgradeSpesification.h"

namespace fizz {

// Describes to the registry the two records that an upgrade track is built from: the UpgradeData
// asset with its base values and per-star arrays, and the rows that add extra factors at chosen
// levels. The key strings are matched by spelling, so basePirce must stay as it is wherever the
// data uses it.
void RegisterUpgradeTrackTypes(TypeRegistry& registry) {
    registry.Asset<UpgradeData>("UpgradeData")
        .Field("ContentName", &UpgradeData::ContentName)
        .Field("baseRevenueAmount", &UpgradeData::baseRevenueAmount)
        .Field("basePirce", &UpgradeData::basePirce)
        .Field("baseCustomerWorkTime", &UpgradeData::baseCustomerWorkTime)
        .Field("baseWorkTime", &UpgradeData::baseWorkTime)
        .Field("MaxLevel", &UpgradeData::MaxLevel)
        .Field("TotalStarCount", &UpgradeData::TotalStarCount)
        .Field("StarPositions", &UpgradeData::StarPositions)
        .Field("priceMultiplierByStarCount", &UpgradeData::priceMultiplierByStarCount)
        .Field("revenueMultiplierByStarCount", &UpgradeData::revenueMultiplierByStarCount);
    // A row left at its defaults has no effect: levels start at 1 and rise before rows are
    // compared, so LevelToGet 0 never matches.
    registry.Struct<UpgradeSpesification>("UpgradeSpesification")
        .Field("LevelToGet", &UpgradeSpesification::LevelToGet)
        .Field("PriceAmountMultiplier", &UpgradeSpesification::PriceAmountMultiplier)
        .Field("WorkSpeedMultiplier", &UpgradeSpesification::WorkSpeedMultiplier)
        .Field("RevenueAmountMultiplier", &UpgradeSpesification::RevenueAmountMultiplier);
}

}  // namespace fizz
