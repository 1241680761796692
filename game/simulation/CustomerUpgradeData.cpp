// Loading, raising and saving the customers' walking speed.
#include "game/simulation/CustomerUpgradeData.h"

#include "engine/core/Runtime.h"
#include "game/core/EventManager.h"
#include "game/core/SavedValue.h"
#include "game/core/SceneKeys.h"

namespace fizz {

// Each record loads the walking speed from the preferences, falling back to baseSpeed without a
// runtime, and then follows the upgrade event by itself.
CustomerUpgradeData::CustomerUpgradeData(MadeByCreate, std::string key)
    : speed(baseSpeed), prefKey(std::move(key)), savedKey_(SceneKey(speedTag)) {
    if (Runtime* rt = Runtime::Current())
        speed = SaneSavedSpeed("customer", savedKey_, rt->prefs().GetFloat(savedKey_, baseSpeed), baseSpeed);
}

std::shared_ptr<CustomerUpgradeData> CustomerUpgradeData::Create(std::string prefKey) {
    auto data = std::make_shared<CustomerUpgradeData>(MadeByCreate{}, std::move(prefKey));
    if (EventManager* bus = EventManager::Instance()) {
        bus->OnUpgradeCustomerSpeed.Subscribe(
            Handler<>::Make(data.get(), 0, [data] { data->OnUpgradeSpeed(); }));
    }
    return data;
}

void CustomerUpgradeData::OnUpgradeSpeed() {
    // Adds to the record's own copy instead of rereading the key, so ten records at 9 each write
    // 14 for one upgrade and do not add up to 59.
    speed = speed + incrementAmount;
    if (Runtime* rt = Runtime::Current()) rt->prefs().SetFloat(savedKey_, speed);
}

}  // namespace fizz
