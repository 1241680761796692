// Registers this folder's types with the scene-file loader: the bus, the wallet and the demand kinds.
#include "engine/scenefile/TypeRegistry.h"
#include "game/core/DemandableType.h"
#include "game/core/EventManager.h"
#include "game/core/MoneyHandler.h"

namespace fizz {

void RegisterCoreTypes(TypeRegistry& registry) {
    registry.Enum<DemandableType>({{"nullType", DemandableType::nullType},
                                   {"Cola", DemandableType::Cola},
                                   {"Burger", DemandableType::Burger},
                                   {"Fries", DemandableType::Fries}});
    registry.Behaviour<EventManager>("EventManager");
    registry.Behaviour<MoneyHandler>("MoneyHandler")
        .Field("moneyTm", &MoneyHandler::moneyTm)
        .Field("firstTimeMoneyAmount", &MoneyHandler::firstTimeMoneyAmount);
}

}  // namespace fizz
