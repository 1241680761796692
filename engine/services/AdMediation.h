// The ad mediation service (interstitial, rewarded and banner formats) as the game's ad layer
// uses it, and its recorder for tests. The local provider is in LocalAdMediation.h.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/services/Secret.h"
#include "engine/services/ServiceEvent.h"

namespace fizz {

// The key and ad unit ids the ad layer hands to the service; they come from configuration.
struct AdIdentifiers {
    Secret sdkKey;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::string bannerAdUnitId;
};

// What the service tells about an ad that loaded, showed or paid.
struct AdInfo {
    std::string adUnitId;
    std::string networkName;
    std::string networkPlacement;
    double revenue = 0.0;
};

struct AdErrorInfo {
    int code = 0;
    std::string message;
};

// The reward of a rewarded ad as the ad network labels it; the game ignores it.
struct AdReward {
    std::string label;
    int amount = 0;
};

// Codes the local provider reports; a real network has its own.
namespace AdErrorCode {
inline constexpr int NoFill = 204;
inline constexpr int NoNetwork = -1009;
inline constexpr int NotInitialized = -5601;
inline constexpr int InvalidAdUnit = -5603;
inline constexpr int NotReady = -24;
inline constexpr int DisplayFailed = -23;
}  // namespace AdErrorCode

enum class BannerPosition { TopCenter, BottomCenter };

// Kept as the caller passes it: the game sends 255 for each component, so whoever draws it clamps
// to 0..1 (opaque white).
struct AdColor {
    float r = 0, g = 0, b = 0, a = 0;
};

// Every handler gets the ad unit id first.
struct InterstitialEvents {
    ServiceEvent<std::string, AdInfo> loaded;
    ServiceEvent<std::string, AdErrorInfo> loadFailed;
    ServiceEvent<std::string, AdInfo> displayed;
    ServiceEvent<std::string, AdInfo> clicked;
    ServiceEvent<std::string, AdInfo> hidden;
    ServiceEvent<std::string, AdErrorInfo, AdInfo> displayFailed;
};

struct RewardedEvents {
    ServiceEvent<std::string, AdInfo> loaded;
    ServiceEvent<std::string, AdErrorInfo> loadFailed;
    ServiceEvent<std::string, AdInfo> displayed;
    ServiceEvent<std::string, AdInfo> clicked;
    ServiceEvent<std::string, AdInfo> revenuePaid;
    ServiceEvent<std::string, AdInfo> hidden;
    ServiceEvent<std::string, AdErrorInfo, AdInfo> displayFailed;
    ServiceEvent<std::string, AdReward, AdInfo> rewardReceived;
};

struct BannerEvents {
    ServiceEvent<std::string, AdInfo> loaded;
    ServiceEvent<std::string, AdErrorInfo> loadFailed;
    ServiceEvent<std::string, AdInfo> clicked;
    ServiceEvent<std::string, AdInfo> revenuePaid;
    ServiceEvent<std::string, AdInfo> expanded;
    ServiceEvent<std::string, AdInfo> collapsed;
};

class AdMediationService {
public:
    virtual ~AdMediationService() = default;

    virtual void SetSdkKey(const Secret& key) = 0;
    virtual void InitializeSdk() = 0;
    // The ad network's data-processing options; an empty list means no restricted processing.
    virtual void SetDataProcessingOptions(const std::vector<std::string>& options) = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    // True only when a show will display an ad.
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId) = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

    virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnitId, AdColor color) = 0;
    virtual void LoadBanner(const std::string& adUnitId) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void DestroyBanner(const std::string& adUnitId) = 0;

    // Raised on the main thread, from the services' Tick.
    ServiceEvent<> sdkInitialized;
    InterstitialEvents interstitial;
    RewardedEvents rewarded;
    BannerEvents banner;
};

// Records every call and does nothing else: tests raise the events themselves and say which ad
// units are ready. A show uses up the readiness of its unit, as a real show does.
class RecordingAdMediation final : public AdMediationService {
public:
    void SetSdkKey(const Secret& key) override;
    void InitializeSdk() override;
    void SetDataProcessingOptions(const std::vector<std::string>& options) override;
    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) const override;
    void ShowInterstitial(const std::string& adUnitId) override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId) override;
    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void SetBannerBackgroundColor(const std::string& adUnitId, AdColor color) override;
    void LoadBanner(const std::string& adUnitId) override;
    void ShowBanner(const std::string& adUnitId) override;
    void DestroyBanner(const std::string& adUnitId) override;

    void SetReady(const std::string& adUnitId, bool ready);

    // One line per call, such as "LoadInterstitial 0123456789abcdef"; the SDK key shows redacted.
    std::vector<std::string> calls;
    Secret sdkKey;
    std::vector<std::vector<std::string>> dataProcessingOptions;  // one entry per call
    std::vector<AdColor> bannerColors;

private:
    std::set<std::string> ready_;
};

}  // namespace fizz
