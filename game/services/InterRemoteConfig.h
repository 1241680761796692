// The interstitial pacing: a timer on game time that asks the ad layer for an interstitial each
// time the remotely configured interval has passed.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/services/ServiceTask.h"

namespace fizz {

class TypeRegistry;

class InterRemoteConfig : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr const char* kIntervalKey = "interTimer";
    static constexpr float kDefaultInterval = 120.0f;
    // MinusTimer never lengthens the interval past this.
    static constexpr float kMaxMinusInterval = 120.0f;
    // A remote interval outside this range is clamped into it: below, the game would ask for an
    // interstitial every frame; above, practically never.
    static constexpr float kMinRemoteInterval = 15.0f;
    static constexpr float kMaxRemoteInterval = 1800.0f;
    static constexpr const char* kFetchedLine = "FetchCompleted";

    static InterRemoteConfig* Instance();

    // The remote value as the pacing uses it: within the range above, the default when it is not a
    // number; `note` says what was changed, empty when the value stood.
    static float SaneInterval(double remote, std::string* note = nullptr);

    float interTimer = kDefaultInterval;
    float timer = 0.0f;
    bool isABinter() const { return isABinter_; }

    ServiceTask FetchDataAsync();
    void ResetTimer() { timer = 0.0f; }
    void SetTimerStart(float time) { interTimer = time; }
    void SetABVariant(bool isFeatureEnabled) { isABinter_ = isFeatureEnabled; }
    void SetTimer(float time);
    int32_t MinusTimer(float time, float clampValue);

protected:
    void Awake() override;

private:
    void Update() override;
    void FetchComplete();
    void RequestInterstitial();

    bool isABinter_ = false;
};

}  // namespace fizz
