// The wallet of the current restaurant: its balance, saved after every change, shown as short
// text and announced on the bus.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/widgets/Widgets.h"

namespace fizz {

class Transform;
class TypeRegistry;

class MoneyHandler : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr const char* firstTimeMoney = "FirstTimeMoney1";
    static constexpr const char* moneyRealKey = "MoneyReal";
    // What the developer's Space key grants.
    static constexpr int64_t debugMoneyAmount = 232242212;

    static MoneyHandler* Instance();

    Ref<Label> moneyTm;
    int32_t firstTimeMoneyAmount = 0;

    int64_t Money() const { return money_; }

    // Income without a place (the rich visitor's gift, the starting amount, the debug key).
    void MoneyCollected(int64_t n);
    // Income that appeared at a place in the scene (station payments).
    void MoneyCollected(Transform* pos, int64_t n);
    // A purchase; callers test affordability first, so the balance may go negative. Every sum stays
    // within the money limit (kMoneyLimit) instead of overflowing.
    void MoneySpend(int64_t n);

    // The saved balance is a 32-bit float; loading truncates it toward zero, within the money limit.
    static int64_t BalanceFromSaved(double saved);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // The saved balance as a number, also when it was saved as an integer or a text.
    double ReadSavedBalance();
    void Apply(int64_t newBalance);
    void RefreshLabel();

    int64_t money_ = 0;
    std::string moneyKey_;
    std::string firstTimeKey_;
};

}  // namespace fizz
