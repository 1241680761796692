// The wallet's load, one-time starting amount, collects and spends, in the order the listeners
// rely on: save, label, then OnMoneyChanged before the specific event.
#include "game/core/MoneyHandler.h"

#include <fmt/format.h>

#include <cmath>
#include <locale>
#include <sstream>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/core/DeveloperKeys.h"
#include "game/core/EventManager.h"
#include "game/core/SavedValue.h"
#include "game/core/SceneKeys.h"
#include "game/core/UtilMath.h"

namespace fizz {

MoneyHandler* MoneyHandler::Instance() { return SingleInstance<MoneyHandler>(); }

int64_t MoneyHandler::BalanceFromSaved(double saved) {
    // Beyond the money limit (or not a number) the conversion could be undefined, and a sum with
    // the next collect could overflow.
    if (std::isnan(saved)) return 0;
    if (saved >= static_cast<double>(kMoneyLimit)) return kMoneyLimit;
    if (saved <= -static_cast<double>(kMoneyLimit)) return -kMoneyLimit;
    return static_cast<int64_t>(saved);
}

double MoneyHandler::ReadSavedBalance() {
    const PrefsStore& prefs = runtime().prefs();
    Console& console = runtime().console();
    const float asFloat = prefs.GetFloat(moneyKey_, std::nanf(""));
    if (!std::isnan(asFloat) || !prefs.HasKey(moneyKey_)) return std::isnan(asFloat) ? 0.0 : static_cast<double>(asFloat);
    // The key holds something else than a float. A read returns its default for another type, so
    // a value of that type is there exactly when two different defaults give the same answer.
    if (prefs.GetInt(moneyKey_, 0) == prefs.GetInt(moneyKey_, 1)) {
        const int32_t asInt = prefs.GetInt(moneyKey_, 0);
        console.Log(fmt::format("MoneyHandler: the balance {} was saved as an integer; read as {}", moneyKey_, asInt));
        return asInt;
    }
    if (prefs.GetString(moneyKey_, "a") == prefs.GetString(moneyKey_, "b")) {
        const std::string text = prefs.GetString(moneyKey_);
        std::istringstream in(text);
        in.imbue(std::locale::classic());
        double parsed = 0.0;
        if (in >> parsed && (in >> std::ws).eof() && std::isfinite(parsed)) {
            console.Log(fmt::format("MoneyHandler: the balance {} was saved as the text \"{}\"; read as {}",
                                    moneyKey_, text, parsed));
            return parsed;
        }
        console.Log(fmt::format("MoneyHandler: the balance {} was saved as the text \"{}\", not a number; it "
                                "reads as 0",
                                moneyKey_, text));
        return 0.0;
    }
    console.Log(fmt::format("MoneyHandler: the saved balance {} is not a number; it reads as 0", moneyKey_));
    return 0.0;
}

void MoneyHandler::Awake() {
    moneyKey_ = SceneKey(moneyRealKey);
    firstTimeKey_ = SceneKey(firstTimeMoney);
    const double saved = ReadSavedBalance();
    money_ = BalanceFromSaved(saved);
    if (std::fabs(saved) >= static_cast<double>(kMoneyLimit))
        runtime().console().Log(fmt::format("MoneyHandler: the saved balance {} = {} is out of range; using {}",
                                            moneyKey_, static_cast<float>(saved), money_));
    RefreshLabel();
}

void MoneyHandler::Start() {
    if (EventManager* bus = EventManager::Instance()) bus->MoneyChanged();
    if (runtime().prefs().HasKey(firstTimeKey_)) return;
    MoneyCollected(static_cast<int64_t>(firstTimeMoneyAmount));
    runtime().prefs().SetInt(firstTimeKey_, 1);
}

void MoneyHandler::Update() {
    if (DeveloperKeyDown(runtime(), Key::Space)) MoneyCollected(debugMoneyAmount);
}

void MoneyHandler::Apply(int64_t newBalance) {
    money_ = newBalance;  // within the money limit: every change goes through SaturatingMoneySum
    runtime().prefs().SetFloat(moneyKey_, static_cast<float>(money_));
    RefreshLabel();
}

void MoneyHandler::RefreshLabel() {
    if (Label* label = moneyTm.get()) label->text = UtilMath::ConvertToKFormat(money_);
}

void MoneyHandler::MoneyCollected(int64_t n) {
    Apply(SaturatingMoneySum(money_, n));
    // A listener may end the scene (and the bus with it) between two raises.
    Ref<EventManager> bus = EventManager::Instance();
    if (bus) bus->MoneyChanged();
    if (bus) bus->MoneyCollected();
}

void MoneyHandler::MoneyCollected(Transform* pos, int64_t n) {
    Apply(SaturatingMoneySum(money_, n));
    Ref<EventManager> bus = EventManager::Instance();
    if (bus) bus->MoneyChanged();
    if (bus) bus->MoneyCollected();
    if (bus) bus->MoneyCollected(pos, n);
}

void MoneyHandler::MoneySpend(int64_t n) {
    Apply(SaturatingMoneySum(money_, n == INT64_MIN ? INT64_MAX : -n));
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
