// The local ad provider: timed loads that may come back empty, shows that hold the screen, callbacks.
#include "engine/services/LocalAdMediation.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Console.h"
#include "engine/services/NetworkReachability.h"

namespace fizz {

LocalAdMediation::LocalAdMediation(const LocalAdSettings& settings, std::shared_ptr<CallbackQueue> queue,
                                   RandomSource random, Console& console, const ReachabilityService* network)
    : settings_(settings),
      queue_(std::move(queue)),
      random_(std::move(random)),
      console_(console),
      network_(network) {
    assert(queue_ && random_);
}

LocalAdMediation::~LocalAdMediation() { queue_->CancelOwnedBy(this); }

void LocalAdMediation::InitializeSdk() {
    // After a failure (no key yet) a later call tries again, as the SDK does once a key is set.
    if (initRequested_ && !initFailed_) return;
    initRequested_ = true;
    initFailed_ = false;
    queue_->Post(
        settings_.initDelaySeconds,
        [this] {
            auto waiting = std::move(waitingForInit_);
            waitingForInit_.clear();
            if (sdkKey_.Empty()) {
                // No line here: the services' configuration has already said, once, that no key
                // is set; each waiting load comes back as a failure to whoever asked.
                initFailed_ = true;
                for (const auto& key : waiting) {
                    const auto it = units_.find(key);
                    if (it == units_.end()) continue;  // a banner destroyed meanwhile
                    it->second.state = LoadState::Idle;
                    RaiseLoadFailed(key.first, key.second,
                                    {AdErrorCode::NotInitialized, "the SDK is not initialised"});
                }
                return;
            }
            initialized_ = true;
            sdkInitialized.Raise();
            for (const auto& key : waiting) {
                if (const auto it = units_.find(key); it != units_.end()) StartLoad(it->second);
            }
        },
        this);
}

void LocalAdMediation::SetDataProcessingOptions(const std::vector<std::string>& options) {
    dataProcessingOptions_ = options;
}

bool LocalAdMediation::IsReady(AdFormat format, const std::string& adUnitId) const {
    // While an ad holds the screen a show would fail, and the game takes "ready" to mean that a
    // show displays an ad; the loaded ad stays and is ready again once the screen is free.
    if (showing_ || showStarting_) return false;
    return IsLoaded(format, adUnitId);
}

bool LocalAdMediation::IsLoaded(AdFormat format, const std::string& adUnitId) const {
    const auto it = units_.find(UnitOrder::View{format, adUnitId});
    return it != units_.end() && it->second.state == LoadState::Ready;
}
bool LocalAdMediation::IsInterstitialReady(const std::string& adUnitId) const {
    return IsReady(AdFormat::Interstitial, adUnitId);
}
bool LocalAdMediation::IsRewardedAdReady(const std::string& adUnitId) const {
    return IsReady(AdFormat::Rewarded, adUnitId);
}

AdInfo LocalAdMediation::InfoFor(const std::string& adUnitId) const {
    return {adUnitId, settings_.networkName, settings_.networkPlacement, settings_.revenue};
}

void LocalAdMediation::Load(AdFormat format, const std::string& adUnitId) {
    if (adUnitId.empty()) {
        PostLoadFailed(format, adUnitId, AdErrorCode::InvalidAdUnit, "the ad unit id is empty");
        return;
    }
    auto it = units_.find(UnitOrder::View{format, adUnitId});
    if (it == units_.end()) it = units_.emplace(UnitKey{format, adUnitId}, Unit{}).first;
    Unit& unit = it->second;
    // One ad per unit: asking again while it loads or waits to be shown changes nothing.
    if (unit.state != LoadState::Idle) return;
    if (!initRequested_ || initFailed_) {
        PostLoadFailed(format, adUnitId, AdErrorCode::NotInitialized, "the SDK is not initialised");
        return;
    }
    unit.state = LoadState::Loading;
    if (initialized_) {
        StartLoad(unit);
    } else {
        waitingForInit_.push_back(it->first);
    }
}

void LocalAdMediation::StartLoad(Unit& unit) {
    // The load goes by its number, not by its unit's key: the call holds no string of its own.
    unit.load = nextLoad_++;
    queue_->Post(
        settings_.loadDelaySeconds, [this, load = unit.load] { FinishLoad(load); }, this);
}

void LocalAdMediation::FinishLoad(uint64_t load) {
    const auto it = std::find_if(units_.begin(), units_.end(), [load](const auto& entry) {
        return entry.second.state == LoadState::Loading && entry.second.load == load;
    });
    if (it == units_.end()) return;  // a banner destroyed meanwhile
    const UnitKey& key = it->first;
    const bool noFill = random_() < static_cast<float>(settings_.loadFailureRate);
    const bool offline = network_ && network_->Reachability() == NetworkReachability::NotReachable;
    if (offline || noFill) {
        it->second.state = LoadState::Idle;
        RaiseLoadFailed(key.first, key.second,
                        offline ? AdErrorInfo{AdErrorCode::NoNetwork, "no network"}
                                : AdErrorInfo{AdErrorCode::NoFill, "no fill"});
        return;
    }
    it->second.state = LoadState::Ready;
    const AdInfo info = InfoFor(key.second);
    switch (key.first) {
        case AdFormat::Interstitial:
            interstitial.loaded.Raise(key.second, info);
            break;
        case AdFormat::Rewarded:
            rewarded.loaded.Raise(key.second, info);
            break;
        case AdFormat::Banner:
            if (auto b = banners_.find(key.second); b != banners_.end()) b->second.loaded = true;
            banner.loaded.Raise(key.second, info);
            break;
    }
}

void LocalAdMediation::PostLoadFailed(AdFormat format, const std::string& adUnitId, int code, const char* message) {
    // Each failure is its own call on the queue, so it keeps its place among the provider's other
    // callbacks; what it reports waits in a slot whose strings keep their room for the next one.
    size_t slot = 0;
    while (slot < pendingFailures_.size() && pendingFailures_[slot].used) ++slot;
    if (slot == pendingFailures_.size()) pendingFailures_.emplace_back();
    PendingFailure& failure = pendingFailures_[slot];
    failure.format = format;
    failure.adUnitId = adUnitId;
    failure.error.code = code;
    failure.error.message = message;
    failure.used = true;
    queue_->Post(
        0.0,
        [this, slot] {
            // Raised from the slot, which stays taken until every handler has been called (one may
            // load again and fail at once); new slots never move it.
            PendingFailure& due = pendingFailures_[slot];
            RaiseLoadFailed(due.format, due.adUnitId, due.error);
            due.used = false;
        },
        this);
}

void LocalAdMediation::RaiseLoadFailed(AdFormat format, const std::string& adUnitId,
                                       const AdErrorInfo& error) {
    switch (format) {
        case AdFormat::Interstitial:
            interstitial.loadFailed.Raise(adUnitId, error);
            break;
        case AdFormat::Rewarded:
            rewarded.loadFailed.Raise(adUnitId, error);
            break;
        case AdFormat::Banner:
            banner.loadFailed.Raise(adUnitId, error);
            break;
    }
}

void LocalAdMediation::PostDisplayFailed(AdFormat format, const std::string& adUnitId, AdErrorInfo error) {
    queue_->Post(
        0.0, [this, format, adUnitId, error] { RaiseDisplayFailed(format, adUnitId, error); }, this);
}

void LocalAdMediation::RaiseDisplayFailed(AdFormat format, const std::string& adUnitId,
                                          const AdErrorInfo& error) {
    const AdInfo info = InfoFor(adUnitId);
    if (format == AdFormat::Interstitial) {
        interstitial.displayFailed.Raise(adUnitId, error, info);
    } else {
        rewarded.displayFailed.Raise(adUnitId, error, info);
    }
}

void LocalAdMediation::Show(AdFormat format, const std::string& adUnitId) {
    if (showing_ || showStarting_) {
        PostDisplayFailed(format, adUnitId, {AdErrorCode::DisplayFailed, "another ad is on screen"});
        return;
    }
    if (!IsLoaded(format, adUnitId)) {
        PostDisplayFailed(format, adUnitId, {AdErrorCode::NotReady, "no ad is ready for this ad unit"});
        return;
    }
    units_.find(UnitOrder::View{format, adUnitId})->second.state = LoadState::Idle;  // a shown ad is used up
    showStarting_ = true;
    queue_->Post(
        0.0, [this, format, adUnitId] { BeginShow(format, adUnitId); }, this);
}

void LocalAdMediation::BeginShow(AdFormat format, const std::string& adUnitId) {
    showStarting_ = false;
    if (random_() < static_cast<float>(settings_.displayFailureRate)) {
        RaiseDisplayFailed(format, adUnitId, {AdErrorCode::DisplayFailed, "the ad could not be displayed"});
        return;
    }
    const double hold =
        format == AdFormat::Rewarded ? settings_.rewardedShowSeconds : settings_.interstitialShowSeconds;
    showing_ = Showing{format, adUnitId, queue_->Now(), hold};
    showing_->finishTimer = queue_->Post(
        hold, [this] { FinishShow(true); }, this);
    const AdInfo info = InfoFor(adUnitId);
    if (format == AdFormat::Rewarded) {
        rewarded.displayed.Raise(adUnitId, info);
        rewarded.revenuePaid.Raise(adUnitId, info);
    } else {
        interstitial.displayed.Raise(adUnitId, info);
    }
}

void LocalAdMediation::FinishShow(bool watchedToTheEnd) {
    if (!showing_) return;
    const Showing ended = *showing_;
    showing_.reset();
    const AdInfo info = InfoFor(ended.adUnitId);
    if (ended.format == AdFormat::Rewarded) {
        if (watchedToTheEnd) {
            rewarded.rewardReceived.Raise(ended.adUnitId,
                                          AdReward{settings_.rewardLabel, settings_.rewardAmount}, info);
        }
        rewarded.hidden.Raise(ended.adUnitId, info);
    } else {
        interstitial.hidden.Raise(ended.adUnitId, info);
    }
}

std::optional<AdOnScreen> LocalAdMediation::OnScreen() const {
    if (!showing_) return std::nullopt;
    return AdOnScreen{showing_->format, showing_->adUnitId, queue_->Now() - showing_->startTime,
                      showing_->holdSeconds, showing_->closing};
}

void LocalAdMediation::RequestClose() {
    if (!showing_ || showing_->closing) return;
    showing_->closing = true;
    queue_->Cancel(showing_->finishTimer);
    queue_->Post(
        0.0, [this] { FinishShow(false); }, this);
}

void LocalAdMediation::Click() {
    if (!showing_ || showing_->closing) return;
    queue_->Post(
        0.0,
        [this, format = showing_->format, adUnitId = showing_->adUnitId] {
            const AdInfo info = InfoFor(adUnitId);
            if (format == AdFormat::Rewarded) {
                rewarded.clicked.Raise(adUnitId, info);
            } else {
                interstitial.clicked.Raise(adUnitId, info);
            }
        },
        this);
}

void LocalAdMediation::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    auto& view = banners_[adUnitId];
    view.adUnitId = adUnitId;
    view.position = position;
}

void LocalAdMediation::SetBannerBackgroundColor(const std::string& adUnitId, AdColor color) {
    const auto it = banners_.find(adUnitId);
    if (it == banners_.end()) {
        console_.Log("ads: no banner was created for ad unit " + MaskedId(adUnitId) +
                     "; its background colour is ignored");
        return;
    }
    it->second.color = color;
}

void LocalAdMediation::LoadBanner(const std::string& adUnitId) {
    if (!banners_.count(adUnitId)) {
        PostLoadFailed(AdFormat::Banner, adUnitId, AdErrorCode::InvalidAdUnit, "no banner was created for this ad unit");
        return;
    }
    Load(AdFormat::Banner, adUnitId);
}

void LocalAdMediation::ShowBanner(const std::string& adUnitId) {
    const auto it = banners_.find(adUnitId);
    // The game's ad layer asks for its banner at every start-up whether or not a scene control
    // created one; with none there is nothing to show, and nothing worth a console line.
    if (it == banners_.end()) return;
    it->second.visible = true;
}

void LocalAdMediation::DestroyBanner(const std::string& adUnitId) {
    banners_.erase(adUnitId);
    units_.erase({AdFormat::Banner, adUnitId});
}

std::vector<BannerView> LocalAdMediation::Banners() const {
    std::vector<BannerView> out;
    for (const auto& [id, view] : banners_) out.push_back(view);
    return out;
}

}  // namespace fizz
