// The local ad mediation provider: loads take time and can come back empty, a shown ad holds the
// screen for a number of real seconds (the client draws it with a close button), and every
// callback arrives from the services' Tick.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/services/AdMediation.h"
#include "engine/services/CallbackQueue.h"
#include "engine/services/RandomSource.h"

namespace fizz {

class Console;
class ReachabilityService;

struct LocalAdSettings {
    double initDelaySeconds = 1.0;
    double loadDelaySeconds = 2.0;
    double loadFailureRate = 0.1;     // chance that a load comes back with no fill
    double displayFailureRate = 0.0;  // chance that a shown ad fails to display
    double interstitialShowSeconds = 5.0;
    double rewardedShowSeconds = 15.0;  // a rewarded ad closed earlier grants nothing
    std::string networkName = "LocalNetwork";
    std::string networkPlacement = "local_placement";
    double revenue = 0.01;
    std::string rewardLabel = "reward";
    int rewardAmount = 1;
};

enum class AdFormat { Interstitial, Rewarded, Banner };

// The full-screen ad the client should draw now.
struct AdOnScreen {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    double secondsShown = 0.0;
    double holdSeconds = 0.0;  // it closes by itself then; a rewarded ad grants its reward first
    bool closing = false;      // the close was requested and is delivered on the next tick
};

struct BannerView {
    std::string adUnitId;
    BannerPosition position = BannerPosition::BottomCenter;
    AdColor color;
    bool loaded = false;
    bool visible = false;  // the client draws a banner that is loaded and visible
};

class LocalAdMediation final : public AdMediationService {
public:
    // `network` may be null; otherwise loads fail while it reports no network.
    LocalAdMediation(const LocalAdSettings& settings, std::shared_ptr<CallbackQueue> queue,
                     RandomSource random, Console& console, const ReachabilityService* network = nullptr);
    ~LocalAdMediation() override;
    LocalAdMediation(const LocalAdMediation&) = delete;
    LocalAdMediation& operator=(const LocalAdMediation&) = delete;

    void SetSdkKey(const Secret& key) override { sdkKey_ = key; }
    // Fails (with a console line, and every load failing) when no SDK key was set; calling it
    // again after that tries again.
    void InitializeSdk() override;
    void SetDataProcessingOptions(const std::vector<std::string>& options) override;

    void LoadInterstitial(const std::string& adUnitId) override { Load(AdFormat::Interstitial, adUnitId); }
    // Loaded, and no ad holds the screen.
    bool IsInterstitialReady(const std::string& adUnitId) const override;
    void ShowInterstitial(const std::string& adUnitId) override { Show(AdFormat::Interstitial, adUnitId); }

    void LoadRewardedAd(const std::string& adUnitId) override { Load(AdFormat::Rewarded, adUnitId); }
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId) override { Show(AdFormat::Rewarded, adUnitId); }

    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void SetBannerBackgroundColor(const std::string& adUnitId, AdColor color) override;
    void LoadBanner(const std::string& adUnitId) override;
    void ShowBanner(const std::string& adUnitId) override;
    void DestroyBanner(const std::string& adUnitId) override;

    // For the client and for tests.
    bool IsSdkInitialized() const { return initialized_; }
    std::optional<AdOnScreen> OnScreen() const;
    // The player's close button: the ad is hidden on the next tick, and a rewarded ad closed
    // before its time grants nothing.
    void RequestClose();
    // The player taps the ad.
    void Click();
    std::vector<BannerView> Banners() const;
    const std::vector<std::string>& DataProcessingOptions() const { return dataProcessingOptions_; }
    // The delays, rates and ad information in use; changing them affects what starts afterwards
    // (the client's debug controls, tests that script a failure mid-run).
    LocalAdSettings& Settings() { return settings_; }

private:
    enum class LoadState { Idle, Loading, Ready };
    using UnitKey = std::pair<AdFormat, std::string>;
    // Units are found by format and id without making a key string, so a load asked again and
    // again (the ad layer retrying while offline) allocates nothing.
    struct UnitOrder {
        using is_transparent = void;
        using View = std::pair<AdFormat, std::string_view>;
        static View Of(const UnitKey& key) { return {key.first, key.second}; }
        static View Of(const View& view) { return view; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return Of(a) < Of(b);
        }
    };
    struct Unit {
        LoadState state = LoadState::Idle;
        uint64_t load = 0;  // which load is under way while Loading
    };
    // A load failure waiting for the next tick, in a slot that is used again (with its strings'
    // room) by later failures.
    struct PendingFailure {
        AdFormat format = AdFormat::Interstitial;
        std::string adUnitId;
        AdErrorInfo error;
        bool used = false;
    };

    struct Showing {
        AdFormat format;
        std::string adUnitId;
        double startTime;
        double holdSeconds;
        CallbackQueue::Id finishTimer = 0;
        bool closing = false;
    };

    void Load(AdFormat format, const std::string& adUnitId);
    void StartLoad(Unit& unit);
    void FinishLoad(uint64_t load);
    void Show(AdFormat format, const std::string& adUnitId);
    void BeginShow(AdFormat format, const std::string& adUnitId);
    void FinishShow(bool watchedToTheEnd);
    bool IsReady(AdFormat format, const std::string& adUnitId) const;
    bool IsLoaded(AdFormat format, const std::string& adUnitId) const;
    AdInfo InfoFor(const std::string& adUnitId) const;
    void PostLoadFailed(AdFormat format, const std::string& adUnitId, int code, const char* message);
    void RaiseLoadFailed(AdFormat format, const std::string& adUnitId, const AdErrorInfo& error);
    void PostDisplayFailed(AdFormat format, const std::string& adUnitId, AdErrorInfo error);
    void RaiseDisplayFailed(AdFormat format, const std::string& adUnitId, const AdErrorInfo& error);

    LocalAdSettings settings_;
    std::shared_ptr<CallbackQueue> queue_;
    RandomSource random_;
    Console& console_;
    const ReachabilityService* network_;

    Secret sdkKey_;
    bool initRequested_ = false;
    bool initialized_ = false;
    bool initFailed_ = false;
    std::vector<UnitKey> waitingForInit_;
    std::map<UnitKey, Unit, UnitOrder> units_;
    uint64_t nextLoad_ = 1;
    std::deque<PendingFailure> pendingFailures_;  // a deque: a slot stays put while others are added
    std::optional<Showing> showing_;
    bool showStarting_ = false;  // a show was asked for and appears on the next tick
    std::map<std::string, BannerView> banners_;
    std::vector<std::string> dataProcessingOptions_;
};

}  // namespace fizz
