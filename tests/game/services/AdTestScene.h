// A restaurant's ad layer on recording services: the bus, MaxManager, AdvertisementManager with
// its notice, the pacing, and helpers that play the mediation service's part.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/services/Services.h"
#include "game/GameTypes.h"
#include "game/core/EventManager.h"
#include "game/services/AdvertisementManager.h"
#include "game/services/InterRemoteConfig.h"
#include "game/services/MaxManager.h"
#include "tests/support/SceneFixture.h"

namespace fizz::test {

// Sets up a runtime with recording services for ad tests, which call the ad managers directly and
// raise the mediation callbacks by hand. SetUp builds the runtime and installs the services, but
// no scene exists until the test calls Load. Max() and Bus() dereference the singletons, so they
// are for use after Load. Calls made by the managers end up in the recorders, which the tests then
// read back as text, counts or events.
inline constexpr const char* kInterId = "0123456789abcdef";
inline constexpr const char* kRewardedId = "fedcba9876543210";
inline constexpr const char* kBannerId = "00112233aabbccdd";

// The notice starts inactive and reaches the ads behaviour through its noWifiUI field, so
// activeSelf() on it tells whether a request put it up.
inline nlohmann::json AdScene() {
    using nlohmann::json;
    return {{"objects",
             {{{"id", "bus"}, {"behaviours", {{{"type", "EventManager"}}}}},
              {{"id", "max"}, {"behaviours", {{{"type", "MaxManager"}}}}},
              {{"id", "notice"}, {"active", false}},
              {{"id", "ads"},
               {"behaviours", {{{"type", "AdvertisementManager"}, {"fields", {{"noWifiUI", "@notice"}}}}}}},
              {{"id", "pacing"}, {"behaviours", {{{"type", "InterRemoteConfig"}}}}}}}};
}

class AdFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RuntimeOptions options;
        options.prefs = prefs;
        options.registerTypes = RegisterGameTypes;
        options.developerMode = true;  // the K and F keys
        rt = std::make_unique<Runtime>(options);
        rt->console().AddSink(console);
        ServicesConfig config;
        // The order is key, interstitial, rewarded, banner. The start-up test relies on the key
        // being three characters long.
        config.adIds = {Secret("key"), kInterId, kRewardedId, kBannerId};
        services = &Services::Install(*rt, Services::CreateRecording(rt->console(), config));
    }
    void Load(const nlohmann::json& scene = AdScene(), int index = 1) {
        ASSERT_TRUE(LoadScene(*rt, scene, "ads", index));
    }

    RecordingAdMediation& Ads() { return *services->Recorders()->ads; }
    RecordingProductAnalytics& Analytics() { return *services->Recorders()->productAnalytics; }
    RecordingRemoteConfig& Remote() { return *services->Recorders()->remoteConfig; }
    RecordingReachability& Network() { return *services->Recorders()->reachability; }
    MaxManager& Max() { return *MaxManager::Instance(); }
    EventManager& Bus() { return *EventManager::Instance(); }
    float TimeScale() { return rt->time().timeScale(); }

    // The recorded calls that start with `prefix`.
    int Calls(const std::string& prefix) {
        int n = 0;
        // rfind with position 0 matches only at the start of the call, so "Show" counts banner,
        // interstitial and rewarded shows together. The comparison adds 0 or 1.
        for (const auto& c : Ads().calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<std::string> EventNames() {
        std::vector<std::string> names;
        for (const auto& e : Analytics().events) names.push_back(e.name);
        return names;
    }
    // Keys of a property map in order.
    static std::vector<std::string> Keys(const EventProperties& p) {
        std::vector<std::string> keys;
        for (const auto& [k, v] : p) keys.push_back(k);
        return keys;
    }
    void ShowReadyRewarded(const std::string& placement) {
        // Readiness has to be set before each show, because a show uses it up.
        Ads().SetReady(kRewardedId, true);
        Max().ShowRewarded(placement);
    }
    AdInfo Info(const std::string& unit) { return {unit, "LocalNetwork", "local_placement", 0.25}; }

    std::shared_ptr<MemoryPrefsStore> prefs = std::make_shared<MemoryPrefsStore>();
    std::shared_ptr<CaptureSink> console = std::make_shared<CaptureSink>();
    std::unique_ptr<Runtime> rt;
    // Not owned here; it refers to what Install returned for rt.
    Services* services = nullptr;
};

}  // namespace fizz::test
