// The ad mediation recorder: every call kept in order, readiness and callbacks set by the test.
#include "engine/services/AdMediation.h"

namespace fizz {

// Logs the commands given to the ad service as text lines in one ordered list, so a test can check
// both what was asked and in which order. Data that a line leaves out is kept in separate fields.
// Readiness is one set of unit ids shared by interstitial and rewarded ads: SetReady fills it and
// a show removes the id. Readiness queries and SetReady leave no line, and no event is raised from
// here.
void RecordingAdMediation::SetSdkKey(const Secret& key) {
    sdkKey = key;
    calls.push_back("SetSdkKey " + key.Redacted());
}
void RecordingAdMediation::InitializeSdk() { calls.push_back("InitializeSdk"); }
void RecordingAdMediation::SetDataProcessingOptions(const std::vector<std::string>& options) {
    dataProcessingOptions.push_back(options);
    // The line carries only the count, so an empty list logs "SetDataProcessingOptions 0"; the
    // options themselves are in dataProcessingOptions.
    calls.push_back("SetDataProcessingOptions " + std::to_string(options.size()));
}
void RecordingAdMediation::LoadInterstitial(const std::string& id) {
    calls.push_back("LoadInterstitial " + id);
}
bool RecordingAdMediation::IsInterstitialReady(const std::string& id) const { return ready_.count(id) > 0; }
void RecordingAdMediation::ShowInterstitial(const std::string& id) {
    calls.push_back("ShowInterstitial " + id);
    // Readiness is not checked first: a show of a unit that was not ready is still logged, and the
    // erase then does nothing.
    ready_.erase(id);
}
void RecordingAdMediation::LoadRewardedAd(const std::string& id) { calls.push_back("LoadRewardedAd " + id); }
bool RecordingAdMediation::IsRewardedAdReady(const std::string& id) const { return ready_.count(id) > 0; }
void RecordingAdMediation::ShowRewardedAd(const std::string& id) {
    calls.push_back("ShowRewardedAd " + id);
    ready_.erase(id);
}
void RecordingAdMediation::CreateBanner(const std::string& id, BannerPosition position) {
    calls.push_back("CreateBanner " + id +
                    (position == BannerPosition::BottomCenter ? " bottom-centre" : " top-centre"));
}
void RecordingAdMediation::SetBannerBackgroundColor(const std::string& id, AdColor color) {
    // The colour is missing from the log line; it is found here, in call order and unclamped.
    bannerColors.push_back(color);
    calls.push_back("SetBannerBackgroundColor " + id);
}
void RecordingAdMediation::LoadBanner(const std::string& id) { calls.push_back("LoadBanner " + id); }
void RecordingAdMediation::ShowBanner(const std::string& id) { calls.push_back("ShowBanner " + id); }
void RecordingAdMediation::DestroyBanner(const std::string& id) { calls.push_back("DestroyBanner " + id); }

// Setting a unit ready twice counts once, so a single show uses it up.
void RecordingAdMediation::SetReady(const std::string& id, bool ready) {
    if (ready) {
        ready_.insert(id);
    } else {
        ready_.erase(id);
    }
}

}  // namespace fizz
