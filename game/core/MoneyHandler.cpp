// The wallet's load, one-time starting amount, collects and spends, in the order the listeners
// rely on: save, label, then OnMoneyChanged before the specific event.
#include "game/core/MoneyHandler.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/core/EventManager.h"
#include "game/core/SceneKeys.h"
#include "game/core/UtilMath.h"

namespace fizz {

MoneyHandler* MoneyHandler::Instance() { return SingleInstance<MoneyHandler>(); }

int64_t MoneyHandler::BalanceFromSaved(float saved) {
    // A float beyond the 64-bit range (or not a number) would make the conversion undefined.
    if (std::isnan(saved)) return 0;
    if (saved >= 9.2233720e18f) return INT64_MAX;
    if (saved <= -9.2233720e18f) return INT64_MIN;
    return static_cast<int64_t>(saved);
}

void MoneyHandler::Awake() {
    moneyKey_ = SceneKey(moneyRealKey);
    firstTimeKey_ = SceneKey(firstTimeMoney);
    const float saved = runtime().prefs().GetFloat(moneyKey_, 0.0f);
    if (!std::isfinite(saved))
        runtime().console().Log(
            fmt::format("MoneyHandler: the saved balance {} is not a number; it reads as 0", moneyKey_));
    money_ = std::isfinite(saved) ? BalanceFromSaved(saved) : 0;
    RefreshLabel();
}

void MoneyHandler::Start() {
    if (EventManager* bus = EventManager::Instance()) bus->MoneyChanged();
    if (runtime().prefs().HasKey(firstTimeKey_)) return;
    MoneyCollected(static_cast<int64_t>(firstTimeMoneyAmount));
    runtime().prefs().SetInt(firstTimeKey_, 1);
}

void MoneyHandler::Update() {
    if (runtime().input().GetKeyDown(Key::Space)) MoneyCollected(debugMoneyAmount);
}

void MoneyHandler::Apply(int64_t newBalance) {
    money_ = newBalance;
    runtime().prefs().SetFloat(moneyKey_, static_cast<float>(money_));
    RefreshLabel();
}

void MoneyHandler::RefreshLabel() {
    if (Label* label = moneyTm.get()) label->text = UtilMath::ConvertToKFormat(money_);
}

void MoneyHandler::MoneyCollected(int64_t n) {
    Apply(money_ + n);
    // A listener may end the scene (and the bus with it) between two raises.
    Ref<EventManager> bus = EventManager::Instance();
    if (bus) bus->MoneyChanged();
    if (bus) bus->MoneyCollected();
}

void MoneyHandler::MoneyCollected(Transform* pos, int64_t n) {
    Apply(money_ + n);
    Ref<EventManager> bus = EventManager::Instance();
    if (bus) bus->MoneyChanged();
    if (bus) bus->MoneyCollected();
    if (bus) bus->MoneyCollected(pos, n);
}

void MoneyHandler::MoneySpend(int64_t n) {
    Apply(money_ - n);
    Ref<EventManager> bus = EventManager::Instance();
    if (bus) bus->MoneyChanged();
    if (bus) bus->MoneySpend();
}

void MoneyHandler::Register(TypeRegistry& registry) {
    registry.Behaviour<MoneyHandler>("MoneyHandler")
        .Field("moneyTm", &MoneyHandler::moneyTm)
        .Field("firstTimeMoneyAmount", &MoneyHandler::firstTimeMoneyAmount);
}

}  // namespace fizz
