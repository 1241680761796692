// The scene-file name and fields of UpgradeData.
#include "game/progression/UpgradeData.h"

#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

// Ties each designer value to the name it is stored under. The strings are what the data is
// matched by, so "basePirce" must keep this spelling for as long as assets use it, while a field
// the asset leaves out stays at 0 or empty.
void UpgradeData::Register(TypeRegistry& registry) {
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
}

}  // namespace fizz
