// The bus's raise operations: each hands its arguments, unchanged, to the event's snapshot.
#include "game/core/EventManager.h"

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

// Sends the game's announcements: a caller fetches the one bus through Instance(), calls an
// operation, and the handlers of that one event run. No operation checks its arguments, changes
// game state or raises a second event, so callers finish their own update first, as the wallet
// saves its balance before it announces. A handler may end the scene and the bus with it, so a
// caller making several raises tests its reference again before each.
EventManager* EventManager::Instance() { return SingleInstance<EventManager>(); }

void EventManager::PrepareLevel() { OnPrepareLevel.Raise(); }
void EventManager::Level_Complete() { LevelCompleted.Raise(); }
void EventManager::Level_Failed() { LevelFailed.Raise(); }
void EventManager::MiniGame() { OnMiniGame.Raise(); }
void EventManager::Player(GameObject* gm) { OnPlayer.Raise(gm); }
void EventManager::ChangeLevelProgressValue(float fMin, float fMax, float fVal) {
    OnLevelProgressValueChanged.Raise(fMin, fMax, fVal);
}
void EventManager::ChangeBaleProgressValue(float fMin, float fMax, float fVal) {
    OnBaleProgressValueChanged.Raise(fMin, fMax, fVal);
}
void EventManager::UnlockWorker() { OnWorkerUnlocked.Raise(); }
void EventManager::UnlockCustomerStand() { OnCustomerStandUnlocked.Raise(); }
void EventManager::MapButtonUnlocked() { OnMapButtonUnlocked.Raise(); }
void EventManager::UnlockBurgerTable() { OnBurgerTableUnlocked.Raise(); }
void EventManager::UnlockFriesTable() { OnFriesTableUnlocked.Raise(); }
void EventManager::CokeTableUnlocked() { OnCokeTableUnlocked.Raise(); }
void EventManager::UpgradeWorkerCleanSpeed() { OnUpgradeWorkerCleanSpeed.Raise(); }
void EventManager::UpgradeFriesEatSpeed() { OnUpgradeFriesTableEatSpeed.Raise(); }
void EventManager::UpgradeBurgerProfit() { OnUpgradeMoneyProfitBurger.Raise(); }
void EventManager::UpgradeFriesProfit() { OnUpgradeMoneyProfitFries.Raise(); }
void EventManager::UpgradeWorkerSpeed() { OnUpgradeWorkerSpeed.Raise(); }
void EventManager::UpgradeCustomerSpeed() { OnUpgradeCustomerSpeed.Raise(); }
void EventManager::TimeDoubled(float totalTime) { OnTimeDoubled.Raise(totalTime); }
void EventManager::ProfitMultiplied(float totalTime) { OnProfitDoubled.Raise(totalTime); }
// Separate from the burger and fries operations above: Burger with 2.0 reaches
// OnProfitUpgradeProcessors alone, not OnUpgradeMoneyProfitBurger. The type is not filtered, so
// handlers compare it themselves, nullType included.
void EventManager::UpgradeProcessorProfit(DemandableType type, float multiplier) {
    OnProfitUpgradeProcessors.Raise(type, multiplier);
}
void EventManager::UpgradeProcessorSpeed(DemandableType type, float multiplier) {
    OnSpeedUpgradeProcessors.Raise(type, multiplier);
}
void EventManager::GoldManWatched() { OnGoldManRWCallBack.Raise(); }
void EventManager::MoneyChanged() { OnMoneyChanged.Raise(); }
void EventManager::MoneyCollected() { OnMoneyCollected.Raise(); }
void EventManager::MoneySpend() { OnMoneySpend.Raise(); }
// Shares its name with the overload above but raises a different event. For income with a place
// the wallet calls both, so a handler that adds up income on both events would count one payment
// twice.
void EventManager::MoneyCollected(Transform* tr, int64_t monyamount) {
    OnMoneyChangedWPos.Raise(tr, monyamount);
}
void EventManager::NotificationCalled(const std::string& message) { OnNotificationCalled.Raise(message); }
void EventManager::EndCurrentLevel() { LevelEnd.Raise(); }
void EventManager::Bake() { OnBake.Raise(); }

void EventManager::Register(TypeRegistry& registry) { registry.Behaviour<EventManager>("EventManager"); }

}  // namespace fizz
