// The designers' values for one kind of station: base figures, the star levels and the factors a
// level-up applies, indexed by the star count before it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Asset.h"

namespace fizz {

class TypeRegistry;

class UpgradeData : public Asset {
public:
    static void Register(TypeRegistry& registry);

    std::string ContentName;
    int32_t baseRevenueAmount = 0;
    int32_t basePirce = 0;
    float baseCustomerWorkTime = 0.0f;
    float baseWorkTime = 0.0f;
    int32_t MaxLevel = 0;
    int32_t TotalStarCount = 0;
    std::vector<int32_t> StarPositions;  // ascending
    std::vector<float> priceMultiplierByStarCount;
    std::vector<float> revenueMultiplierByStarCount;
};

}  // namespace fizz
