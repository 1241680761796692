#include "engine/services/Services.h"

#include <cassert>
#include <chrono>
#include <filesystem>

#include "engine/core/Runtime.h"

namespace fizz {

namespace {

// Where a runtime keeps its services: on the scene of objects kept across loads, which lives as
// long as the runtime does.
struct InstalledServices final : SceneService {
    explicit InstalledServices(Scene&) {}
    std::unique_ptr<Services> services;
    bool ticked = false;  // the frame system that ticks them is added once per runtime
};

std::string Resolve(const std::string& folder, const std::string& file) {
    if (file.empty()) return {};
    const std::filesystem::path path(file);
    if (path.is_absolute() || folder.empty()) return path.string();
    return (std::filesystem::path(folder) / path).string();
}

// Separate streams, so one service asking for more chances leaves the others' runs unchanged.
RandomSource StreamFor(uint32_t seed, uint32_t service) {
    return SeededRandom(seed + 0x9E3779B9u * (service + 1));
}

}  // namespace

Services::Services(const ServicesConfig& config)
    : config_(config), queue_(std::make_shared<CallbackQueue>()) {}

Services::~Services() = default;

Services Services::CreateLocal(const ServicesConfig& config, const ServiceFolders& folders, Console& console,
                               WallClock clock) {
    Services s(config);
    s.isLocal_ = true;
    auto& q = s.queue_;

    auto reachability = std::make_unique<LocalReachability>(config.reachability);
    s.local_.reachability = reachability.get();
    auto ads = std::make_unique<LocalAdMediation>(config.ads, q, StreamFor(config.seed, 0), console,
                                                  reachability.get());
    s.local_.ads = ads.get();
    auto product = std::make_unique<LocalProductAnalytics>(
        Resolve(folders.dataFolder, config.productAnalyticsLog), console, clock);
    s.local_.productAnalytics = product.get();
    auto game =
        std::make_unique<LocalGameAnalytics>(config.gameAnalytics, q, StreamFor(config.seed, 3), console);
    s.local_.gameAnalytics = game.get();
    auto remote = std::make_unique<LocalRemoteConfig>(
        config.remoteConfig, Resolve(folders.contentFolder, config.remoteConfig.valuesFile), q,
        StreamFor(config.seed, 1), console, reachability.get());
    s.local_.remoteConfig = remote.get();
    auto social = std::make_unique<LocalSocialPlatform>(config.social, q, StreamFor(config.seed, 2), console);
    s.local_.social = social.get();
    auto rating = std::make_unique<LocalRatingPopup>(config.rating, q, StreamFor(config.seed, 4), console);
    s.local_.rating = rating.get();
    auto haptics = std::make_unique<LocalHaptics>(config.haptics);
    s.local_.haptics = haptics.get();
    auto notifications = std::make_unique<LocalNotificationService>(
        Resolve(folders.dataFolder, config.notificationSchedule), console, clock);
    s.local_.notifications = notifications.get();

    s.reachability_ = std::move(reachability);
    s.ads_ = std::move(ads);
    s.productAnalytics_ = std::move(product);
    s.gameAnalytics_ = std::move(game);
    s.remoteConfig_ = std::move(remote);
    s.social_ = std::move(social);
    s.rating_ = std::move(rating);
    s.haptics_ = std::move(haptics);
    s.notifications_ = std::move(notifications);
    return s;
}

Services Services::CreateRecording(Console& console, const ServicesConfig& config) {
    Services s(config);
    s.isLocal_ = false;
    auto reachability = std::make_unique<RecordingReachability>();
    reachability->reachability = config.reachability;
    s.recorders_.reachability = reachability.get();
    auto ads = std::make_unique<RecordingAdMediation>();
    s.recorders_.ads = ads.get();
    auto product = std::make_unique<RecordingProductAnalytics>();
    s.recorders_.productAnalytics = product.get();
    auto game = std::make_unique<RecordingGameAnalytics>();
    s.recorders_.gameAnalytics = game.get();
    auto remote = std::make_unique<RecordingRemoteConfig>(s.queue_, console);
    s.recorders_.remoteConfig = remote.get();
    auto social = std::make_unique<RecordingSocialPlatform>();
    s.recorders_.social = social.get();
    auto rating = std::make_unique<RecordingRatingPopup>();
    s.recorders_.rating = rating.get();
    auto haptics = std::make_unique<RecordingHaptics>();
    s.recorders_.haptics = haptics.get();
    auto notifications = std::make_unique<RecordingNotifications>();
    s.recorders_.notifications = notifications.get();

    s.reachability_ = std::move(reachability);
    s.ads_ = std::move(ads);
    s.productAnalytics_ = std::move(product);
    s.gameAnalytics_ = std::move(game);
    s.remoteConfig_ = std::move(remote);
    s.social_ = std::move(social);
    s.rating_ = std::move(rating);
    s.haptics_ = std::move(haptics);
    s.notifications_ = std::move(notifications);
    return s;
}

void Services::Tick(double realDeltaSeconds) {
    assert(queue_ && "ticking services that were moved from");
    queue_->Advance(realDeltaSeconds);
}

std::string DefaultUserDataFolder(const EnvironmentLookup& environment) {
    const auto absolute = [&](const char* name) -> std::optional<std::filesystem::path> {
        const auto value = environment(name);
        if (!value || value->empty() || !std::filesystem::path(*value).is_absolute()) return std::nullopt;
        return std::filesystem::path(*value);
    };
    if (const auto dataHome = absolute("XDG_DATA_HOME")) return (*dataHome / "fizzwright").string();
    if (const auto home = absolute("HOME")) return (*home / ".local" / "share" / "fizzwright").string();
    return {};
}

Services& Services::Install(Runtime& runtime, Services services) {
    auto& slot = runtime.keptScene().Service<InstalledServices>();
    assert(!(slot.services && slot.services->queue_->IsAdvancing()) &&
           "services replaced from their own callback");
    slot.services = std::make_unique<Services>(std::move(services));
    if (!slot.ticked) {
        slot.ticked = true;
        runtime.AddFrameSystem([](Runtime& rt) {
            if (Services* s = Of(rt)) s->Tick(rt.time().unscaledDeltaTime);
        });
    }
    return *slot.services;
}

Services& Services::InstallLocal(Runtime& runtime, const EnvironmentLookup& environment) {
    Console& console = runtime.console();
    ServicesConfig config = ParseServicesConfig(runtime.config().services, console, environment);
    ServiceFolders folders{DefaultUserDataFolder(environment), runtime.contentRoot()};
    if (folders.dataFolder.empty()) {
        console.Log(
            "services: no user data folder (XDG_DATA_HOME or HOME); the analytics log and the "
            "notification schedule are kept in memory only");
        if (!std::filesystem::path(config.productAnalyticsLog).is_absolute())
            config.productAnalyticsLog.clear();
        if (!std::filesystem::path(config.notificationSchedule).is_absolute())
            config.notificationSchedule.clear();
    }
    Runtime* rt = &runtime;
    WallClock clock = [rt] {
        return std::chrono::system_clock::time_point(std::chrono::seconds(rt->clock().NowUtcSeconds()));
    };
    return Install(runtime, CreateLocal(config, folders, console, std::move(clock)));
}

Services* Services::Of(Runtime& runtime) {
    auto* slot = runtime.keptScene().FindService<InstalledServices>();
    return slot ? slot->services.get() : nullptr;
}

Services* Services::Current() {
    Runtime* runtime = Runtime::Current();
    return runtime ? Of(*runtime) : nullptr;
}

}  // namespace fizz
