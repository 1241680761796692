// The interstitial pacing: the remote interval's fetch and activation chain, the per-frame timer,
// the A/B setters and the F debug key.
#include "game/services/InterRemoteConfig.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/services/Services.h"
#include "game/core/DeveloperKeys.h"
#include "game/services/AdvertisementManager.h"

namespace fizz {

// Counts frame time toward an interval and asks AdvertisementManager for an interstitial whenever
// it is reached. Alongside this, Awake starts a chain of service tasks: dependency check, fetch,
// activation, then the write to interTimer. The count does not wait for the chain, so it runs on
// the interval already set until the remote value replaces it, and keeps running on the old one if
// the fetch fails. SetTimer and MinusTimer change the same interTimer, so the latest write wins.
InterRemoteConfig* InterRemoteConfig::Instance() { return SingleInstance<InterRemoteConfig>(); }

// Turns any remote number into a usable interval. The note is written only when the value had to
// be changed, so an empty note means it was taken as it came; a null note is allowed.
float InterRemoteConfig::SaneInterval(double remote, std::string* note) {
    auto say = [note](std::string text) {
        if (note) *note = std::move(text);
    };
    // Must come before the clamp: every comparison with NaN is false, so std::clamp would hand it
    // back unchanged. Infinities need no such test, as they clamp to a bound.
    if (std::isnan(remote)) {
        say(fmt::format("InterRemoteConfig: the remote {} is not a number; keeping {} seconds", kIntervalKey,
                        kDefaultInterval));
        return kDefaultInterval;
    }
    const double clamped =
        std::clamp(remote, static_cast<double>(kMinRemoteInterval), static_cast<double>(kMaxRemoteInterval));
    if (clamped != remote)
        say(fmt::format("InterRemoteConfig: the remote {} of {} seconds is out of range ({} to {}); using {}",
                        kIntervalKey, remote, kMinRemoteInterval, kMaxRemoteInterval, clamped));
    return static_cast<float>(clamped);
}

void InterRemoteConfig::Awake() {
    Services* services = Services::Of(runtime());
    if (!services) return;
    // The services outlive the scene: the continuations hold a reference that tells whether this
    // object is still there.
    Ref<InterRemoteConfig> self(this);
    // Only completion counts: a failed dependency check still leads to a fetch.
    services->RemoteConfig().CheckAndFixDependencies().ContinueWith([self](const ServiceTask&) {
        if (InterRemoteConfig* pacing = self.get()) pacing->FetchDataAsync();
    });
}

// Without services the caller gets a default-constructed task and FetchComplete is not scheduled.
ServiceTask InterRemoteConfig::FetchDataAsync() {
    Services* services = Services::Of(runtime());
    if (!services) return {};
    ServiceTask fetch = services->RemoteConfig().Fetch(0.0);
    Ref<InterRemoteConfig> self(this);
    fetch.ContinueWith([self](const ServiceTask&) {
        if (InterRemoteConfig* pacing = self.get()) pacing->FetchComplete();
    });
    // A caller's own continuation comes after FetchComplete, which was added first.
    return fetch;
}

void InterRemoteConfig::FetchComplete() {
    Services* services = Services::Of(runtime());
    // The continuation runs for failed fetches too, so the status is checked here; on anything but
    // success interTimer keeps its value.
    if (!services || services->RemoteConfig().LastFetchStatus() != FetchStatus::Success) return;
    Ref<InterRemoteConfig> self(this);
    // The activation's own result is not looked at: the value is read either way.
    services->RemoteConfig().Activate().ContinueWith([self](const ServiceTask&) {
        InterRemoteConfig* pacing = self.get();
        // The object is checked before its runtime is used, because the scene may have gone while
        // the activation was pending.
        Services* current = pacing ? Services::Of(pacing->runtime()) : nullptr;
        if (!current) return;
        std::string note;
        pacing->interTimer = SaneInterval(current->RemoteConfig().GetValueAsDouble(kIntervalKey), &note);
        if (!note.empty()) pacing->runtime().console().Log(note);
        pacing->runtime().console().Log(kFetchedLine);
    });
}

// The count restarts from zero at each request, so any time past the interval is dropped rather
// than carried over.
void InterRemoteConfig::Update() {
    timer += time().deltaTime;
    if (timer >= interTimer) RequestInterstitial();
    if (DeveloperKeyDown(runtime(), Key::F)) RequestInterstitial();
}

void InterRemoteConfig::RequestInterstitial() {
    if (AdvertisementManager* ads = AdvertisementManager::Instance()) ads->ShowInterstitial();
    // Reset even when no AdvertisementManager exists; otherwise Update would repeat the request
    // every frame.
    timer = 0.0f;
}

// Changes the interval but not the time already counted, so a value below the current count
// triggers a request at the next Update.
void InterRemoteConfig::SetTimer(float time) {
    if (isABinter_) interTimer = time;
}

// Shortens the interval down to a floor and returns it in whole seconds. From 60, a time of 10
// with a clampValue of 55 gives 50, which is raised to 55. Outside the A/B group nothing changes
// and the current interval is returned.
int32_t InterRemoteConfig::MinusTimer(float time, float clampValue) {
    if (isABinter_) {
        const float shortened = interTimer - time;
        // The floor is applied without the upper cap, so a clampValue above kMaxMinusInterval
        // still wins. The cap matters when a negative time lengthens the interval.
        interTimer = shortened < clampValue ? clampValue : std::min(shortened, kMaxMinusInterval);
    }
    // Only the returned number loses its fraction: 52.5 is reported as 52 while interTimer stays
    // at 52.5.
    return static_cast<int32_t>(interTimer);
}

void InterRemoteConfig::Register(TypeRegistry& registry) {
    registry.Behaviour<InterRemoteConfig>("InterRemoteConfig")
        .Field("interTimer", &InterRemoteConfig::interTimer)
        .Field("timer", &InterRemoteConfig::timer)
        .Operation("ResetTimer", &InterRemoteConfig::ResetTimer)
        .Operation("SetTimerStart", &InterRemoteConfig::SetTimerStart)
        .Operation("SetABVariant", &InterRemoteConfig::SetABVariant)
        .Operation("SetTimer", &InterRemoteConfig::SetTimer);
}

}  // namespace fizz
