// The two timed boosts' effects and ad requests.
#include "game/boosts/TimedBoosts.h"

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/core/RewardedStrings.h"
#include "game/services/AdvertisementManager.h"
#include "game/services/MaxManager.h"

namespace fizz {

void DoubledTimeRW::OnAdButtonClicked() {
    if (AdvertisementManager* ads = AdvertisementManager::Instance()) ads->ShowRewarded(MaxManager::kTimeFasterPlacement);
}

void DoubledTimeRW::OnButtonClicked() {
    if (MaxManager* max = MaxManager::Instance()) max->ShowRewarded(MaxManager::kTimeFasterPlacement);
}

// Called once per run, before the countdown begins. The countdown divides by the time scale, so a
// 60-second run still lasts 60 real seconds while 90 game seconds pass.
void DoubledTimeRW::OnSliderRoutineStart() {
    RewardedStrings::Of(runtime()).isRewardedDoubledState = true;
    runtime().time().SetTimeScale(kDoubledTimeScale);
}

void DoubledTimeRW::OnSliderRoutineEnd() {
    // The base clears countdownRoutine; without that, the next SliderWork would only extend a run
    // that is over. This also runs when the boost is disabled in mid-run.
    TimedRWBaseClass::OnSliderRoutineEnd();
    RewardedStrings::Of(runtime()).isRewardedDoubledState = false;
    runtime().time().SetTimeScale(1.0f);
}

void DoubleIncomeRW::Awake() { RewardedStrings::Of(runtime()).PriceMultiplier = 1.0f; }

void DoubleIncomeRW::OnAdButtonClicked() {
    if (AdvertisementManager* ads = AdvertisementManager::Instance())
        ads->ShowRewarded(MaxManager::kIncomeDoubledPlacement);
}

// Extending a run does not come through here, and the value is assigned rather than multiplied, so
// the income stays at 2 however often the run is extended.
void DoubleIncomeRW::OnSliderRoutineStart() { RewardedStrings::Of(runtime()).PriceMultiplier = kDoubledIncome; }

void DoubleIncomeRW::OnSliderRoutineEnd() {
    TimedRWBaseClass::OnSliderRoutineEnd();
    RewardedStrings::Of(runtime()).PriceMultiplier = 1.0f;
}

void DoubledTimeRW::Register(TypeRegistry& registry) {
    registry.Behaviour<DoubledTimeRW>("DoubledTimeRW")
        .Inherits<TimedRWBaseClass>()
        .Operation("OnButtonClicked", &DoubledTimeRW::OnButtonClicked);
}

void DoubleIncomeRW::Register(TypeRegistry& registry) {
    // The base's ad button operation is bound to a virtual method, so it reaches this class's
    // override without being registered again.
    registry.Behaviour<DoubleIncomeRW>("DoubleIncomeRW").Inherits<TimedRWBaseClass>();
}

}  // namespace fizz
