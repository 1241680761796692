// The features' side of the ad layer: rewarded requests behind the reachability and readiness
// check, the 3-second delayed interstitial and the K debug key.
#include "game/services/AdvertisementManager.h"

#include <utility>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/services/Services.h"
#include "game/core/DeveloperKeys.h"
#include "game/services/AdsManager.h"
#include "game/services/InterRemoteConfig.h"
#include "game/services/MaxManager.h"

namespace fizz {

// Gates rewarded ads and delays interstitials before either reaches AdsManager. A rewarded request
// goes through CanShowRewarded first, and its result tells the caller whether the request was
// passed on. An interstitial request starts a routine that waits, asks for the ad and then
// restarts the pacing in InterRemoteConfig, which is itself a caller of ShowInterstitial.
AdvertisementManager* AdvertisementManager::Instance() { return SingleInstance<AdvertisementManager>(); }

bool AdvertisementManager::CanShowRewarded() {
    Services* services = Services::Of(runtime());
    MaxManager* max = MaxManager::Instance();
    const bool reachable =
        services && services->Reachability().Reachability() != NetworkReachability::NotReachable;
    if (reachable && max && max->IsRewardedLoaded()) return true;
    // The same notice covers every cause of refusal: no services, no network, no MaxManager, or a
    // working network with no rewarded ad loaded yet.
    if (GameObject* notice = noWifiUI.get()) notice->SetActive(true);
    return false;
}

bool AdvertisementManager::ShowRewarded(const std::string& name) {
    if (!CanShowRewarded()) return false;
    AdsManager::showRewarded(name);
    return true;
}

bool AdvertisementManager::ShowRewarded(std::function<void()> act, const std::string& value) {
    if (!CanShowRewarded()) return false;
    AdsManager::showRewarded(std::move(act), value);
    return true;
}

// Both arguments are ignored. A refusal still brings up the notice, so this is not a silent query.
bool AdvertisementManager::ShowRewarded(const std::string&, bool) { return CanShowRewarded(); }

// The handle is kept so that StopAdTimer can cancel the show during the wait.
void AdvertisementManager::ShowInterstitial() { lateInterRoutine = StartRoutine(LateInter()); }

Routine AdvertisementManager::LateInter() {
    co_await WaitSeconds(kLateInterSeconds);
    GetInterAd();
}

// Also callable directly as a scene operation, which skips the delay. After a delayed show the
// pacing restarts here, so with an interval of 60 seconds the next request comes about 63 seconds
// after the previous one.
void AdvertisementManager::GetInterAd() {
    AdsManager::showInter(MaxManager::kInterPlacement);
    // Whether or not one was ready: the pacing counts again from here.
    if (InterRemoteConfig* pacing = InterRemoteConfig::Instance()) pacing->ResetTimer();
}

// Cancels only the waiting show; the pacing timer keeps its count.
void AdvertisementManager::StopAdTimer() {
    if (lateInterRoutine) StopRoutine(lateInterRoutine);
}

void AdvertisementManager::Update() {
    if (DeveloperKeyDown(runtime(), Key::K)) ShowInterstitial();
}

void AdvertisementManager::Register(TypeRegistry& registry) {
    registry.Behaviour<AdvertisementManager>("AdvertisementManager")
        .Field("noWifiUI", &AdvertisementManager::noWifiUI)
        .Operation("ShowRewarded",
                   static_cast<bool (AdvertisementManager::*)(const std::string&)>(&AdvertisementManager::ShowRewarded))
        .Operation("ShowInterstitial", &AdvertisementManager::ShowInterstitial)
        .Operation("GetInterAd", &AdvertisementManager::GetInterAd)
        .Operation("StopAdTimer", &AdvertisementManager::StopAdTimer);
}

}  // namespace fizz
