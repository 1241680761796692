// The demand kinds' names in scene files.
#include "game/core/DemandableType.h"

#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

void RegisterDemandableType(TypeRegistry& registry) {
    registry.Enum<DemandableType>({{"nullType", DemandableType::nullType},
                                   {"Cola", DemandableType::Cola},
                                   {"Burger", DemandableType::Burger},
                                   {"Fries", DemandableType::Fries}});
}

}  // namespace fizz
