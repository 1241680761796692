// What the game's features call for ads: the network and readiness check with the no-connection
// notice before a rewarded request, and the interstitial request turned into a delayed show.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/routines/Routine.h"

namespace fizz {

class TypeRegistry;

class AdvertisementManager : public Behaviour {
public:
    static void Register(TypeRegistry& registry);
    static AdvertisementManager* Instance();

    static constexpr float kLateInterSeconds = 3.0f;

    Ref<GameObject> noWifiUI;  // the no-connection notice; its own controls close it
    RoutineHandle lateInterRoutine;

    // True when the show was requested; the reward comes later by placement name.
    bool ShowRewarded(const std::string& name);
    bool ShowRewarded(std::function<void()> act, const std::string& value);
    // The check alone: shows nothing.
    bool ShowRewarded(const std::string& name, bool sTicket);
    void ShowInterstitial();
    void GetInterAd();
    void StopAdTimer();

private:
    void Update() override;
    // Network reachable and a rewarded ad loaded; otherwise the notice comes up.
    bool CanShowRewarded();
    Routine LateInter();
};

}  // namespace fizz
