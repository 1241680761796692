// The two timed boosts: double speed (time scale 1.5) and double income (every station payment
// times 2), each with its own first-use key and ad placement.
#pragma once

#include "game/boosts/TimedRWBaseClass.h"

namespace fizz {

class TypeRegistry;

class DoubledTimeRW final : public TimedRWBaseClass {
public:
    static void Register(TypeRegistry& registry);

    static constexpr const char* FirstTimeDoubleTimeTag = "FirstTimeDoubleTime";
    static constexpr float kDoubledTimeScale = 1.5f;

    const char* firstTimeTag() const override { return FirstTimeDoubleTimeTag; }
    // Through the ad layer's check, with its no-connection notice.
    void OnAdButtonClicked() override;
    // Straight to the mediation link: no check, no notice.
    void OnButtonClicked();
    void OnSliderRoutineStart() override;
    void OnSliderRoutineEnd() override;

protected:
    EventManager::Event<float>& BoostEvent(EventManager& bus) const override { return bus.OnTimeDoubled; }
};

class DoubleIncomeRW final : public TimedRWBaseClass {
public:
    static void Register(TypeRegistry& registry);

    static constexpr const char* DoubleIncomeRwTag = "DoubleIncomeFirstTime";
    static constexpr float kDoubledIncome = 2.0f;

    const char* firstTimeTag() const override { return DoubleIncomeRwTag; }
    void OnAdButtonClicked() override;
    void OnSliderRoutineStart() override;
    void OnSliderRoutineEnd() override;

protected:
    EventManager::Event<float>& BoostEvent(EventManager& bus) const override { return bus.OnProfitDoubled; }
    // A new restaurant starts at the plain income, whatever a boost of the last one left.
    void Awake() override;
};

}  // namespace fizz
