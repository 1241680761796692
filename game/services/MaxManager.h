// The ad layer's link to the ad mediation service: start-up, loads with back-off, shows that freeze
// the game and its audio, the reward by placement name and one analytics event per ad step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/routines/Routine.h"

namespace fizz {

class AdMediationService;
class AudioSource;
class Services;
class TypeRegistry;
struct AdErrorInfo;
struct AdInfo;
struct AdReward;
class EventProperties;

class MaxManager : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    // Counts closes of interstitials shown under the "INTER" placement.
    static constexpr const char* kInterCountKey = "INTER_180";
    static constexpr const char* kInterPlacement = "INTER";
    static constexpr int kMaxRetryExponent = 6;  // back-off stops growing at 64 seconds
    static constexpr float kDoubledTimeScale = 1.5f;
    static constexpr float kRewardSeconds = 120.0f;
    // Placement names of rewarded requests.
    static constexpr const char* kUpgradePanelPlacement = "UpgradePanelRW";
    static constexpr const char* kTimeFasterPlacement = "TimeFasterRW";
    static constexpr const char* kRichManPlacement = "RichManRWTag";
    static constexpr const char* kIncomeDoubledPlacement = "IncomeDoubledRW";

    // The one kept across loads (or the one in the active scene while it starts).
    static MaxManager* Instance();

    // Seconds before the next load after `attempt` failures in a row: 2^min(6, attempt).
    static float RetryDelaySeconds(int32_t attempt);

    // From configuration (the services' ad identifiers), never from the scene or the code.
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::string bannerAdUnitId;
    int32_t retryAttempt = 0;
    std::string currentreward;
    std::string currentInter;
    std::vector<std::function<void()>> rewardActions;
    std::vector<AudioSource*> allAudioSources;  // scratch: the latest scan
    std::vector<Ref<AudioSource>> allAudioSourcesStopped;

    void InitMaxAds();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeBannerAds();
    void ShowInter(const std::string& value);
    void ShowRewarded(const std::string& value);
    void ShowRewarded(std::function<void()> act, const std::string& value);
    bool IsRewardedLoaded() const;
    bool IsInterstitialReady() const;
    void FixTimerBack();
    void ClearBanner();
    void LoadInterstitial();
    void LoadRewardedAd();
    void StopMusic(const std::string& CurrentValue);
    void GiveReward();

    // Whether an ad was asked to show and has not ended yet (hidden, failed or rewarded).
    bool AdOnScreen() const { return adOnScreen_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    AdMediationService* Ads() const;
    void LogEvent(const std::string& name, const EventProperties& properties) const;
    void RetryLater(void (MaxManager::*load)());
    Routine LoadAfter(float seconds, void (MaxManager::*load)());
    void RemoveServiceHandlers();

    void OnInterstitialLoaded(const std::string& adUnitId, const AdInfo& info);
    void OnInterstitialLoadFailed(const std::string& adUnitId, const AdErrorInfo& error);
    void OnInterstitialDisplayed(const std::string& adUnitId, const AdInfo& info);
    void OnInterstitialClicked(const std::string& adUnitId, const AdInfo& info);
    void OnInterstitialHidden(const std::string& adUnitId, const AdInfo& info);
    void OnInterstitialDisplayFailed(const std::string& adUnitId, const AdErrorInfo& error, const AdInfo& info);

    void OnRewardedLoaded(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedLoadFailed(const std::string& adUnitId, const AdErrorInfo& error);
    void OnRewardedDisplayed(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedClicked(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedRevenuePaid(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedHidden(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedDisplayFailed(const std::string& adUnitId, const AdErrorInfo& error, const AdInfo& info);
    void OnRewardReceived(const std::string& adUnitId, const AdReward& reward, const AdInfo& info);

    Services* services_ = nullptr;  // those of the runtime this manager started in
    bool duplicate_ = false;        // another manager was kept already: this one goes
    bool adOnScreen_ = false;
    // The service outlives this object: every handler added is removed when it goes.
    std::vector<std::function<void()>> removeHandlers_;
};

}  // namespace fizz
