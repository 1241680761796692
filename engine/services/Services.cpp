// Building a run's services (local providers from configuration, or recorders), installing, ticking.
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
    // An empty name stays empty instead of turning into the folder itself. With folder "/data",
    // "a.log" gives "/data/a.log", "/tmp/a.log" is kept as it is, and "" gives "".
    if (file.empty()) return {};
    const std::filesystem::path path(file);
    if (path.is_absolute() || folder.empty()) return path.string();
    return (std::filesystem::path(folder) / path).string();
}

// Hands a new service to the slot that owns it and keeps a typed pointer for the provider's
// extras (what the client draws, what tests script and read back).
template <class T, class Interface>
T* Own(std::unique_ptr<Interface>& slot, std::unique_ptr<T> made) {
    // The pointer is read before the move, because `made` is null afterwards. It stays valid for
    // as long as the slot keeps this object.
    T* raw = made.get();
    slot = std::move(made);
    return raw;
}

// Separate streams, so one service asking for more chances leaves the others' runs unchanged.
RandomSource StreamFor(uint32_t seed, uint32_t service) {
    // Adding 1 keeps service 0 from running on the bare seed. The arithmetic is unsigned and
    // wraps: with seed 0, service 0 gets 0x9E3779B9 and service 1 gets 0x3C6EF372. The multiplier
    // is odd, so different service numbers give different seeds.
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
    auto& l = s.local_;
    // Reachability is built first because the ads and remote configuration providers below are
    // given its raw pointer. Its slot is also declared before theirs, so it is destroyed after
    // them.
    l.reachability = Own(s.reachability_, std::make_unique<LocalReachability>(config.reachability));
    // The number passed to StreamFor belongs to one provider: 0 ads, 1 remote configuration, 2
    // social, 3 game analytics, 4 rating. Reusing a number would give two providers the same
    // random sequence, and renumbering would change what an existing seed produces.
    l.ads = Own(s.ads_, std::make_unique<LocalAdMediation>(config.ads, q, StreamFor(config.seed, 0), console,
                                                           l.reachability));
    l.productAnalytics = Own(s.productAnalytics_,
                             std::make_unique<LocalProductAnalytics>(
                                 Resolve(folders.dataFolder, config.productAnalyticsLog), console, clock));
    l.gameAnalytics = Own(s.gameAnalytics_, std::make_unique<LocalGameAnalytics>(
                                                config.gameAnalytics, q, StreamFor(config.seed, 3), console));
    // The values file is only read, so it resolves against the content folder, unlike the log and
    // the schedule.
    l.remoteConfig = Own(s.remoteConfig_, std::make_unique<LocalRemoteConfig>(
                                              config.remoteConfig,
                                              Resolve(folders.contentFolder, config.remoteConfig.valuesFile),
                                              q, StreamFor(config.seed, 1), console, l.reachability));
    l.social = Own(s.social_, std::make_unique<LocalSocialPlatform>(config.social, q,
                                                                    StreamFor(config.seed, 2), console));
    l.rating = Own(s.rating_,
                   std::make_unique<LocalRatingPopup>(config.rating, q, StreamFor(config.seed, 4), console));
    l.haptics = Own(s.haptics_, std::make_unique<LocalHaptics>(config.haptics));
    l.notifications =
        Own(s.notifications_, std::make_unique<LocalNotificationService>(
                                  Resolve(folders.dataFolder, config.notificationSchedule), console, clock));
    // Moving `s` out hands over the owning pointers but leaves the providers where they are on the
    // heap, so the raw pointers in `local_` still point at them.
    return s;
}

Services Services::CreateRecording(Console& console, const ServicesConfig& config) {
    Services s(config);
    s.isLocal_ = false;
    auto& r = s.recorders_;
    r.reachability = Own(s.reachability_, std::make_unique<RecordingReachability>());
    // The recorder starts with the configured reachability, so code that asks about the network
    // sees what the configuration says.
    r.reachability->reachability = config.reachability;
    r.ads = Own(s.ads_, std::make_unique<RecordingAdMediation>());
    r.productAnalytics = Own(s.productAnalytics_, std::make_unique<RecordingProductAnalytics>());
    r.gameAnalytics = Own(s.gameAnalytics_, std::make_unique<RecordingGameAnalytics>());
    // This recorder is given the shared queue, which Tick advances.
    r.remoteConfig = Own(s.remoteConfig_, std::make_unique<RecordingRemoteConfig>(s.queue_, console));
    r.social = Own(s.social_, std::make_unique<RecordingSocialPlatform>());
    r.rating = Own(s.rating_, std::make_unique<RecordingRatingPopup>());
    r.haptics = Own(s.haptics_, std::make_unique<RecordingHaptics>());
    r.notifications = Own(s.notifications_, std::make_unique<RecordingNotifications>());
    return s;
}

void Services::Tick(double realDeltaSeconds) {
    // A moved-from Services has a null queue, so only the object that received the move may be
    // ticked.
    assert(queue_ && "ticking services that were moved from");
    queue_->Advance(realDeltaSeconds);
}

std::string DefaultUserDataFolder(const EnvironmentLookup& environment) {
    // Unset, empty and relative values all count as missing, so the next candidate is tried. With
    // XDG_DATA_HOME="data" and HOME="/home/u" the result is "/home/u/.local/share/fizzwright".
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
    // Assigning the slot below destroys the earlier services. Doing that while their queue is
    // advancing would destroy providers whose callback is still on the stack.
    assert(!(slot.services && slot.services->queue_->IsAdvancing()) &&
           "services replaced from their own callback");
    slot.services = std::make_unique<Services>(std::move(services));
    // The flag lives in the slot, not in the services, so it survives a replacement. A second
    // frame system would tick twice a frame, and a 2 second delay would pass in 1.
    if (!slot.ticked) {
        slot.ticked = true;
        runtime.AddFrameSystem([](Runtime& rt) {
            // The services are looked up each frame rather than captured, so the same frame system
            // ticks whichever were installed last.
            if (Services* s = Of(rt)) s->Tick(rt.time().unscaledDeltaTime);
        });
    }
    return *slot.services;
}

Services& Services::InstallLocal(Runtime& runtime, const EnvironmentLookup& environment) {
    Console& console = runtime.console();
    ServicesConfig config = ParseServicesConfig(runtime.config().services, console, environment);
    ServiceFolders folders{DefaultUserDataFolder(environment), runtime.contentRoot()};
    // Without a data folder, a relative name would resolve against the working folder. Clearing it
    // keeps that data in memory, while an absolute path needs no folder and is left alone.
    if (folders.dataFolder.empty()) {
        console.Log(
            "services: no user data folder (XDG_DATA_HOME or HOME); the analytics log and the "
            "notification schedule are kept in memory only");
        if (!std::filesystem::path(config.productAnalyticsLog).is_absolute())
            config.productAnalyticsLog.clear();
        if (!std::filesystem::path(config.notificationSchedule).is_absolute())
            config.notificationSchedule.clear();
    }
    // The clock keeps this pointer for as long as the providers hold the clock, so the runtime
    // must stay at the same address while its services exist.
    Runtime* rt = &runtime;
    WallClock clock = [rt] {
        // The runtime's clock is read anew on each call, in whole UTC seconds.
        return std::chrono::system_clock::time_point(std::chrono::seconds(rt->clock().NowUtcSeconds()));
    };
    return Install(runtime, CreateLocal(config, folders, console, std::move(clock)));
}

Services* Services::Of(Runtime& runtime) {
    auto* slot = runtime.keptScene().FindService<InstalledServices>();
    // Null covers both a runtime with no slot and a slot that has not been filled.
    return slot ? slot->services.get() : nullptr;
}

Services* Services::Current() {
    Runtime* runtime = Runtime::Current();
    return runtime ? Of(*runtime) : nullptr;
}

}  // namespace fizz
