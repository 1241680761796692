// The station upgrade controllers' shared part.
#include "game/progression/ButtonBaseClass.h"

#include "game/progression/UpgradeProcessable.h"
#include "game/simulation/MoneyAmount.h"
#include "game/simulation/ProcessableBaseClass.h"

namespace fizz {

ButtonBaseClass::~ButtonBaseClass() = default;

int64_t ButtonBaseClass::GetPrice() const {
    // The cola and fries controllers make their track at scene start, after they registered.
    return processableData ? TruncateToMoney(processableData->upgradePrice) : 0;
}

}  // namespace fizz
