// The ad layer's mediation link: start-up order, the handlers of each format in their order, the
// one shared retry counter with its back-off, the shows that freeze time and audio, the placement
// dispatch and the analytics events.
#include "game/services/MaxManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/media/AudioSource.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/services/Services.h"
#include "game/core/DateUtils.h"
#include "game/core/EventManager.h"
#include "game/core/PlayStats.h"
#include "game/core/RewardedStrings.h"
#include "game/services/AdEventInfo.h"
#include "game/services/InterRemoteConfig.h"

namespace fizz {

namespace {
constexpr const char* kInterstitial = "interstitial";
constexpr const char* kRewarded = "rewarded";
}  // namespace

MaxManager* MaxManager::Instance() {
    // The kept one first: a restaurant's own copy goes at the end of its first frame when one
    // was kept already, and must not be found meanwhile.
    Runtime* rt = Runtime::Current();
    if (!rt) return nullptr;
    if (auto* kept = rt->keptScene().FindObjectOfType<MaxManager>(); kept && !kept->duplicate_) return kept;
    MaxManager* found = rt->FindInstance<MaxManager>();
    return found && !found->duplicate_ ? found : nullptr;
}

float MaxManager::RetryDelaySeconds(int32_t attempt) {
    return std::ldexp(1.0f, std::clamp(attempt, 0, kMaxRetryExponent));
}

void MaxManager::Awake() {
    // A restaurant holds its own manager so that it can be run directly; when one was kept from
    // an earlier scene, that one (with its loaded ads and lists) stays and this one goes unstarted.
    for (GameObject* root : runtime().keptScene().roots()) {
        if (root == &gameObject()) continue;
        if (root->GetComponent<MaxManager>()) {
            duplicate_ = true;
            gameObject().Destroy();
            return;
        }
    }

    Runtime* rt = &runtime();
    rt->AddSceneLoadedListener([rt](Scene&) {
        rt->time().SetTimeScale(1.0f);
        RewardedStrings::Of(*rt).isRewardedDoubledState = false;
    });
    // The callbacks an earlier scene's offer registered belong to objects that went with it.
    Ref<MaxManager> self(this);
    rt->AddSceneLoadedListener([self](Scene&) {
        if (MaxManager* m = self.get()) m->rewardActions.clear();
    });

    services_ = Services::Of(runtime());
    if (services_) {
        const AdIdentifiers& ids = services_->Config().adIds;
        interstitialAdUnitId = ids.interstitialAdUnitId;
        rewardedAdUnitId = ids.rewardedAdUnitId;
        bannerAdUnitId = ids.bannerAdUnitId;
    } else {
        runtime().console().Log("MaxManager: no ad service is installed; no ad will show");
    }
    InitMaxAds();
    gameObject().KeepAcrossLoads();
    if (AdMediationService* ads = Ads()) ads->SetDataProcessingOptions({});
}

void MaxManager::OnDestroy() { RemoveServiceHandlers(); }

AdMediationService* MaxManager::Ads() const {
    // Null without services, and once the runtime's services were replaced by others.
    if (!services_ || Services::Of(runtime()) != services_) return nullptr;
    return &services_->Ads();
}

void MaxManager::RemoveServiceHandlers() {
    if (Ads())
        for (auto& remove : removeHandlers_) remove();
    removeHandlers_.clear();
}

void MaxManager::InitMaxAds() {
    AdMediationService* ads = Ads();
    if (!ads) return;
    ads->SetSdkKey(services_->Config().adIds.sdkKey);
    const auto id = ads->sdkInitialized.Add([] {});
    removeHandlers_.push_back([ads, id] { ads->sdkInitialized.Remove(id); });
    ads->InitializeSdk();
    InitializeInterstitialAds();
    ads->ShowBanner(bannerAdUnitId);
    InitializeRewardedAds();
}

// Adds `method` to `event` and remembers how to take it off again.
#define FIZZ_AD_HANDLER(event, method)                                                          \
    do {                                                                                        \
        auto& ev = (event);                                                                     \
        const auto id = ev.Add([this](const auto&... args) { this->method(args...); });        \
        removeHandlers_.push_back([&ev, id] { ev.Remove(id); });                                \
    } while (false)

void MaxManager::InitializeInterstitialAds() {
    AdMediationService* ads = Ads();
    if (!ads) return;
    InterstitialEvents& e = ads->interstitial;
    FIZZ_AD_HANDLER(e.loaded, OnInterstitialLoaded);
    FIZZ_AD_HANDLER(e.loadFailed, OnInterstitialLoadFailed);
    FIZZ_AD_HANDLER(e.displayed, OnInterstitialDisplayed);
    FIZZ_AD_HANDLER(e.clicked, OnInterstitialClicked);
    FIZZ_AD_HANDLER(e.hidden, OnInterstitialHidden);
    FIZZ_AD_HANDLER(e.displayFailed, OnInterstitialDisplayFailed);
    LoadInterstitial();
}

void MaxManager::InitializeRewardedAds() {
    AdMediationService* ads = Ads();
    if (!ads) return;
    RewardedEvents& e = ads->rewarded;
    FIZZ_AD_HANDLER(e.loaded, OnRewardedLoaded);
    FIZZ_AD_HANDLER(e.loadFailed, OnRewardedLoadFailed);
    FIZZ_AD_HANDLER(e.displayed, OnRewardedDisplayed);
    FIZZ_AD_HANDLER(e.clicked, OnRewardedClicked);
    FIZZ_AD_HANDLER(e.revenuePaid, OnRewardedRevenuePaid);
    FIZZ_AD_HANDLER(e.hidden, OnRewardedHidden);
    FIZZ_AD_HANDLER(e.displayFailed, OnRewardedDisplayFailed);
    FIZZ_AD_HANDLER(e.rewardReceived, OnRewardReceived);
    LoadRewardedAd();
}

void MaxManager::InitializeBannerAds() {
    AdMediationService* ads = Ads();
    if (!ads) return;
    ads->CreateBanner(bannerAdUnitId, BannerPosition::BottomCenter);
    // 255 per component, not 1: the service clamps, so the background is opaque white.
    ads->SetBannerBackgroundColor(bannerAdUnitId, AdColor{255.0f, 255.0f, 255.0f, 255.0f});
    BannerEvents& e = ads->banner;
    for (auto* ev : {&e.loaded, &e.clicked, &e.revenuePaid, &e.expanded, &e.collapsed}) {
        const auto id = ev->Add([](const std::string&, const AdInfo&) {});
        removeHandlers_.push_back([ev, id] { ev->Remove(id); });
    }
    const auto failedId = e.loadFailed.Add([](const std::string&, const AdErrorInfo&) {});
    removeHandlers_.push_back([&e, failedId] { e.loadFailed.Remove(failedId); });
    ads->LoadBanner(bannerAdUnitId);
}

#undef FIZZ_AD_HANDLER

void MaxManager::ClearBanner() {
    if (AdMediationService* ads = Ads()) ads->DestroyBanner(bannerAdUnitId);
}

void MaxManager::LoadInterstitial() {
    if (AdMediationService* ads = Ads()) ads->LoadInterstitial(interstitialAdUnitId);
}

void MaxManager::LoadRewardedAd() {
    if (AdMediationService* ads = Ads()) ads->LoadRewardedAd(rewardedAdUnitId);
}

bool MaxManager::IsRewardedLoaded() const {
    AdMediationService* ads = Ads();
    return ads && ads->IsRewardedAdReady(rewardedAdUnitId);
}

bool MaxManager::IsInterstitialReady() const {
    AdMediationService* ads = Ads();
    return ads && ads->IsInterstitialReady(interstitialAdUnitId);
}

void MaxManager::FixTimerBack() {
    runtime().time().SetTimeScale(RewardedStrings::Of(runtime()).isRewardedDoubledState ? kDoubledTimeScale
                                                                                         : 1.0f);
}

// --- shows ---

void MaxManager::ShowInter(const std::string& value) {
    if (!IsInterstitialReady()) return;
    StopMusic("Stop");
    currentInter = value;
    adOnScreen_ = true;
    Ads()->ShowInterstitial(interstitialAdUnitId);
    runtime().time().SetTimeScale(0.0f);
}

void MaxManager::ShowRewarded(const std::string& value) {
    currentreward = value;
    if (!IsRewardedLoaded()) return;
    runtime().time().SetTimeScale(0.0f);
    StopMusic("Stop");
    adOnScreen_ = true;
    Ads()->ShowRewardedAd(rewardedAdUnitId);
}

void MaxManager::ShowRewarded(std::function<void()> act, const std::string& value) {
    currentreward = value;
    // Only a request whose ad shows replaces the callback: the reward of the ad on screen must
    // run the callback of the request that showed it.
    if (!IsRewardedLoaded()) return;
    rewardActions.clear();
    if (act) rewardActions.push_back(std::move(act));
    runtime().time().SetTimeScale(0.0f);
    StopMusic("Stop");
    adOnScreen_ = true;
    Ads()->ShowRewardedAd(rewardedAdUnitId);
}

void MaxManager::StopMusic(const std::string& CurrentValue) {
    allAudioSources = FindAllAudioSources(runtime());
    for (AudioSource* source : allAudioSources) {
        if (source->isPlaying()) allAudioSourcesStopped.emplace_back(source);
    }
    if (CurrentValue == "Play") {
        // Started from the beginning: the sources were stopped, not paused.
        for (const Ref<AudioSource>& source : allAudioSourcesStopped) {
            if (AudioSource* s = source.get()) s->Play();
        }
        allAudioSourcesStopped.clear();
    } else {
        for (const Ref<AudioSource>& source : allAudioSourcesStopped) {
            if (AudioSource* s = source.get()) s->Stop();
        }
    }
}

void MaxManager::GiveReward() {
    EventManager* bus = EventManager::Instance();
    if (currentreward == kUpgradePanelPlacement) {
        // A copy: a callback may make a new request, which replaces the list.
        const auto actions = rewardActions;
        for (const auto& action : actions) action();
    } else if (currentreward == kTimeFasterPlacement) {
        if (bus) bus->TimeDoubled(kRewardSeconds);
    } else if (currentreward == kRichManPlacement) {
        if (bus) bus->GoldManWatched();
    } else if (currentreward == kIncomeDoubledPlacement) {
        if (bus) bus->ProfitMultiplied(kRewardSeconds);
    }
}

// --- loads and their back-off ---

void MaxManager::RetryLater(void (MaxManager::*load)()) {
    ++retryAttempt;
    StartRoutine(LoadAfter(RetryDelaySeconds(retryAttempt), load));
}

Routine MaxManager::LoadAfter(float seconds, void (MaxManager::*load)()) {
    co_await WaitSeconds(seconds);  // scaled: a retry due during an ad waits until time runs again
    (this->*load)();
}

void MaxManager::LogEvent(const std::string& name, const EventProperties& properties) const {
    if (!Ads()) return;
    services_->ProductAnalytics().LogEvent(name, properties);
    if (PlayStats* stats = PlayStats::Current()) ++stats->adEvents[name];
}

// --- interstitial handlers ---

void MaxManager::OnInterstitialLoaded(const std::string&, const AdInfo&) { retryAttempt = 0; }

void MaxManager::OnInterstitialLoadFailed(const std::string&, const AdErrorInfo&) {
    RetryLater(&MaxManager::LoadInterstitial);
}

void MaxManager::OnInterstitialDisplayed(const std::string& adUnitId, const AdInfo& info) {
    if (PlayStats* stats = PlayStats::Current()) ++stats->interstitialsShown;
    LogEvent("AdShow", AdEventInfo(info.networkPlacement, kInterstitial, adUnitId, DateUtils::EpochTime())
                           .GetEventProp());
}

void MaxManager::OnInterstitialClicked(const std::string&, const AdInfo&) {}

void MaxManager::OnInterstitialHidden(const std::string&, const AdInfo&) {
    adOnScreen_ = false;
    if (currentInter == kInterPlacement) {
        StopMusic("Play");
        PrefsStore& prefs = runtime().prefs();
        prefs.SetInt(kInterCountKey, prefs.GetInt(kInterCountKey, 0) + 1);
    }
    FixTimerBack();
    LoadInterstitial();
}

void MaxManager::OnInterstitialDisplayFailed(const std::string& adUnitId, const AdErrorInfo& error,
                                             const AdInfo& info) {
    adOnScreen_ = false;
    FixTimerBack();
    LoadInterstitial();
    // The ad unit id goes under "Reward": the dashboards read the failure events that way.
    LogEvent("AdFailedToDisplay",
             AdEventInfo(adUnitId, info.networkPlacement, kInterstitial, error.message).GetEventProp());
}

// --- rewarded handlers ---

void MaxManager::OnRewardedLoaded(const std::string&, const AdInfo&) { retryAttempt = 0; }

void MaxManager::OnRewardedLoadFailed(const std::string&, const AdErrorInfo&) {
    // Restoring the time scale here would let the game run under an interstitial that is on
    // screen while the rewarded ad failed to load; with no ad up it is the usual restore.
    if (!adOnScreen_) FixTimerBack();
    RetryLater(&MaxManager::LoadRewardedAd);
}

void MaxManager::OnRewardedDisplayed(const std::string&, const AdInfo&) {
    if (PlayStats* stats = PlayStats::Current()) ++stats->rewardedShown;
}

void MaxManager::OnRewardedClicked(const std::string& adUnitId, const AdInfo& info) {
    LogEvent("AdClick", AdEventInfo(info.networkPlacement, kRewarded, adUnitId, info.revenue,
                                    DateUtils::EpochTime())
                            .GetEventProp());
}

void MaxManager::OnRewardedRevenuePaid(const std::string& adUnitId, const AdInfo& info) {
    LogEvent("AdRevenue", AdEventInfo(currentreward, info.networkPlacement, kRewarded, adUnitId, info.revenue,
                                      DateUtils::EpochTime())
                              .GetEventProp());
}

void MaxManager::OnRewardedHidden(const std::string&, const AdInfo&) {
    adOnScreen_ = false;
    FixTimerBack();
    LoadRewardedAd();
}

void MaxManager::OnRewardedDisplayFailed(const std::string& adUnitId, const AdErrorInfo& error,
                                         const AdInfo& info) {
    adOnScreen_ = false;
    FixTimerBack();
    LoadRewardedAd();
    LogEvent("AdFail", AdEventInfo(adUnitId, info.networkPlacement, kRewarded, error.message).GetEventProp());
}

void MaxManager::OnRewardReceived(const std::string& adUnitId, const AdReward&, const AdInfo& info) {
    if (PlayStats* stats = PlayStats::Current()) ++stats->rewardsGranted;
    FixTimerBack();
    GiveReward();
    LogEvent("AdComplete", AdEventInfo(currentreward, info.networkPlacement, kRewarded, adUnitId, info.revenue,
                                       DateUtils::EpochTime())
                               .GetEventProp());
    if (InterRemoteConfig* pacing = InterRemoteConfig::Instance()) pacing->ResetTimer();
    StopMusic("Play");
    LoadRewardedAd();
}

void MaxManager::Register(TypeRegistry& registry) {
    registry.Behaviour<MaxManager>("MaxManager")
        .Operation("InitializeBannerAds", &MaxManager::InitializeBannerAds)
        .Operation("ClearBanner", &MaxManager::ClearBanner)
        .Operation("ShowInter", &MaxManager::ShowInter)
        .Operation("ShowRewarded", static_cast<void (MaxManager::*)(const std::string&)>(&MaxManager::ShowRewarded))
        .Operation("FixTimerBack", &MaxManager::FixTimerBack);
}

}  // namespace fizz
