// The outside services of a run: one of each (local providers built from configuration, or
// recorders for tests), installed in a runtime whose frames pump them.
#pragma once

#include <memory>
#include <string>

#include "engine/services/AdMediation.h"
#include "engine/services/CallbackQueue.h"
#include "engine/services/GameAnalytics.h"
#include "engine/services/Haptics.h"
#include "engine/services/LocalAdMediation.h"
#include "engine/services/LocalNotifications.h"
#include "engine/services/NetworkReachability.h"
#include "engine/services/ProductAnalytics.h"
#include "engine/services/RatingPopup.h"
#include "engine/services/RemoteConfig.h"
#include "engine/services/ServicesConfig.h"
#include "engine/services/SocialPlatform.h"

namespace fizz {

class Console;
class Runtime;

// Where relative file names of the configuration go: files the services write (the analytics
// log, the notification schedule) under the user's data folder, files they only read (the
// remote values) under the content folder. Empty means the working folder.
struct ServiceFolders {
    std::string dataFolder;
    std::string contentFolder;
};

// The user's data folder, where the prefs store also lives: $XDG_DATA_HOME/fizzwright, else
// $HOME/.local/share/fizzwright; empty when neither names an absolute folder.
std::string DefaultUserDataFolder(const EnvironmentLookup& environment = SystemEnvironment);

// The local providers' own controls (the ad on screen, due notifications, the network switch):
// what the client draws and the debug keys change.
struct LocalProviders {
    LocalAdMediation* ads = nullptr;
    LocalReachability* reachability = nullptr;
    LocalProductAnalytics* productAnalytics = nullptr;
    LocalGameAnalytics* gameAnalytics = nullptr;
    LocalRemoteConfig* remoteConfig = nullptr;
    LocalSocialPlatform* social = nullptr;
    LocalRatingPopup* rating = nullptr;
    LocalHaptics* haptics = nullptr;
    LocalNotificationService* notifications = nullptr;
};

struct ServiceRecorders {
    RecordingAdMediation* ads = nullptr;
    RecordingReachability* reachability = nullptr;
    RecordingProductAnalytics* productAnalytics = nullptr;
    RecordingGameAnalytics* gameAnalytics = nullptr;
    RecordingRemoteConfig* remoteConfig = nullptr;
    RecordingSocialPlatform* social = nullptr;
    RecordingRatingPopup* rating = nullptr;
    RecordingHaptics* haptics = nullptr;
    RecordingNotifications* notifications = nullptr;
};

// How game code reaches them: the app installs them once, right after building its runtime
// (`Services::InstallLocal(runtime)`; a test: `Services::Install(runtime,
// Services::CreateRecording(console))`). A behaviour then asks `Services::Current()` (or
// `Services::Of(runtime())`), which is null when none were installed, so headless code without
// services skips them. Every callback of every service runs from the runtime's frame, on the main
// thread, after input and before the started and frame hooks, with the real frame time: an ad
// holds the screen for real seconds while the game's time scale is 0.
class Services {
public:
    // Every service a local provider as `config` says, each with its own random stream from the
    // seed. `clock` (the wall clock when empty) dates analytics events and notifications.
    static Services CreateLocal(const ServicesConfig& config, const ServiceFolders& folders, Console& console,
                                WallClock clock = {});
    // Every service a recorder; Tick still runs task continuations. `config` only supplies the
    // identifiers and the platform the game reads.
    static Services CreateRecording(Console& console, const ServicesConfig& config = {});

    Services(Services&&) noexcept = default;
    Services& operator=(Services&&) noexcept = default;
    ~Services();

    // Runs the callbacks that are due: what the runtime's frame calls with its real frame time.
    void Tick(double realDeltaSeconds);

    // Gives `services` to `runtime` for the rest of its life (they stay across scene loads): from
    // then on each of its frames ticks them. Replaces services installed earlier; not to be called
    // from inside a service callback.
    static Services& Install(Runtime& runtime, Services services);
    // Local providers as the runtime's configuration says (the "services" section of game.json,
    // then the environment; see ParseServicesConfig), writing under the user's data folder (in
    // memory only when there is none) and reading under the content root, dated by the runtime's
    // clock.
    static Services& InstallLocal(Runtime& runtime, const EnvironmentLookup& environment = SystemEnvironment);
    // The services installed in `runtime`, or null.
    static Services* Of(Runtime& runtime);
    // The services of the running runtime (Runtime::Current()), or null.
    static Services* Current();

    const ServicesConfig& Config() const { return config_; }
    RuntimePlatform Platform() const { return config_.platform; }
    CallbackQueue& Queue() { return *queue_; }

    AdMediationService& Ads() { return *ads_; }
    ReachabilityService& Reachability() { return *reachability_; }
    ProductAnalyticsService& ProductAnalytics() { return *productAnalytics_; }
    GameAnalyticsService& GameAnalytics() { return *gameAnalytics_; }
    RemoteConfigService& RemoteConfig() { return *remoteConfig_; }
    SocialPlatformService& Social() { return *social_; }
    RatingPopupService& Rating() { return *rating_; }
    HapticsService& Haptics() { return *haptics_; }
    NotificationService& Notifications() { return *notifications_; }

    // Null unless built by CreateLocal / CreateRecording respectively.
    const LocalProviders* Local() const { return isLocal_ ? &local_ : nullptr; }
    const ServiceRecorders* Recorders() const { return isLocal_ ? nullptr : &recorders_; }

private:
    explicit Services(const ServicesConfig& config);

    ServicesConfig config_;
    // Declared first so it outlives the providers, which drop their pending work as they go.
    std::shared_ptr<CallbackQueue> queue_;
    std::unique_ptr<ReachabilityService> reachability_;
    std::unique_ptr<AdMediationService> ads_;
    std::unique_ptr<ProductAnalyticsService> productAnalytics_;
    std::unique_ptr<GameAnalyticsService> gameAnalytics_;
    std::unique_ptr<RemoteConfigService> remoteConfig_;
    std::unique_ptr<SocialPlatformService> social_;
    std::unique_ptr<RatingPopupService> rating_;
    std::unique_ptr<HapticsService> haptics_;
    std::unique_ptr<NotificationService> notifications_;
    bool isLocal_ = false;
    LocalProviders local_;
    ServiceRecorders recorders_;
};

}  // namespace fizz
