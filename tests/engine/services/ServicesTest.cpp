// How a game behaviour reaches the services of its runtime, and the runtime's frame driving them:
// the sample configuration in fixtures/ run end to end through every local provider.
#include <gtest/gtest.h>

#include <map>

#include "ServiceTestSupport.h"
#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/services/Services.h"

namespace fizz {
namespace {

// Runs a probe behaviour inside a real runtime and checks what the services do for it. The probe's
// Start hook asks for its services once, subscribes to ad events and starts requests whose answers
// arrive during later frames. Note collects those answers in a log that the first test compares as
// a whole, so both the order and the running runtime count. Services have to be installed before
// the probe starts, otherwise it finds none and stays idle, which the second test uses on purpose.
// Environment lookups are passed in as functions, so file locations come from the test and not
// from the machine.
const std::string kFixtures = std::string(FIZZ_SOURCE_DIR) + "/tests/engine/services/fixtures";

// Uses the services the way the game's managers do, from its scene-started hook, and notes every
// callback with the runtime that was running it.
class ServiceProbe : public Behaviour {
public:
    std::vector<std::string> log;
    // Starts at a value different from the 45 in the fixture, so reading 45 later proves that the
    // whole fetch and activate chain ran.
    double interTimer = 120.0;
    bool foundServices = false;

protected:
    void Note(const std::string& what) {
        log.push_back(what);
        // A callback run under another runtime adds a second entry, so the exact comparison of the
        // log in the test fails and names the callback at fault.
        if (Runtime::Current() != &runtime()) log.push_back("outside its runtime's frame: " + what);
    }
    void Start() override {
        Services* s = Services::Current();
        foundServices = s != nullptr;
        // Leaving here keeps foundServices false and subscribes to nothing, so the behaviour is
        // harmless in a runtime without services.
        if (!s) return;
        RemoteConfigService& remote = s->RemoteConfig();
        // Each step is nested in the completion of the one before, because values can only be read
        // after they were fetched and activated. If the fetch does not succeed, the chain stops,
        // interTimer keeps 120 and nothing is logged.
        remote.CheckAndFixDependencies().ContinueWith([this, &remote](const ServiceTask&) {
            remote.Fetch(0.0).ContinueWith([this, &remote](const ServiceTask&) {
                if (remote.LastFetchStatus() != FetchStatus::Success) return;
                remote.Activate().ContinueWith([this, &remote](const ServiceTask&) {
                    interTimer = remote.GetValueAsDouble("interTimer");
                    Note("remote values read");
                });
            });
        });
        if (s->Platform() == RuntimePlatform::IPhone) {
            s->GameAnalytics().RequestTrackingAuthorization([this, s](TrackingAuthorization answer) {
                Note(std::string("tracking ") + TrackingAuthorizationName(answer));
                // Initialisation follows the answer whatever it is: the test sees "tracking
                // denied" and still expects game analytics to be initialised.
                s->GameAnalytics().Initialize();
            });
        }
        s->Notifications().RegisterNotificationChannel(
            {"channel_id", "Default Channel", "Generic notifications", 3});
        s->Notifications().SendNotification({"Fizzwright!", "Play a game", "icon_1",
                                             std::chrono::system_clock::now() + std::chrono::minutes(1)},
                                            "channel_id");

        AdMediationService& ads = s->Ads();
        const std::string rewarded = s->Config().adIds.rewardedAdUnitId;
        // The ad handlers are added before the SDK is initialised and the ad is requested at the
        // end of Start, so no event can come before its listener.
        ads.rewarded.loaded.Add([this, &ads, rewarded](const std::string& unit, const AdInfo&) {
            Note("rewarded loaded");
            if (unit != rewarded || !ads.IsRewardedAdReady(unit)) return;
            runtime().time().SetTimeScale(0.0f);  // the game stands still while the ad is up
            // Taken from unscaled time, because scaled time stops with the time scale at zero and
            // would measure the ad as lasting no time.
            shownAt_ = runtime().time().unscaledTime;
            ads.ShowRewardedAd(unit);
        });
        ads.rewarded.rewardReceived.Add([this, s](const std::string&, const AdReward&, const AdInfo& info) {
            Note("reward after " +
                 std::to_string(static_cast<int>(runtime().time().unscaledTime - shownAt_ + 0.5)) +
                 " real seconds");
            EventProperties props;
            props.Set("Provider", info.networkPlacement);
            props.Set("Revenue", info.revenue);
            s->ProductAnalytics().LogEvent("AdComplete", props);
        });
        ads.rewarded.hidden.Add([this](const std::string&, const AdInfo&) {
            Note("rewarded hidden");
            // Time resumes when the ad is hidden, not when the reward arrives, since the ad is
            // still on screen at that moment.
            runtime().time().SetTimeScale(1.0f);
        });
        ads.SetSdkKey(s->Config().adIds.sdkKey);
        ads.InitializeSdk();
        ads.SetDataProcessingOptions({});
        ads.LoadRewardedAd(rewarded);
    }

private:
    double shownAt_ = 0.0;
};

void RegisterProbe(TypeRegistry& r) { r.Behaviour<ServiceProbe>("ServiceProbe"); }

// One object carrying one behaviour. The type string has to equal the name given in RegisterProbe.
const nlohmann::json kProbeScene = {
    {"objects", {{{"id", "probe"}, {"behaviours", {{{"type", "ServiceProbe"}}}}}}}};

TEST(Services, TheSampleConfigurationRunsEveryLocalProviderFromTheRuntimesFrames) {
    test::ScratchFolder folder;
    const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", folder.Path().string()},
                                                    {"FIZZ_AD_SDK_KEY", std::string(86, 'k')}};
    // Answers only from the map, so a variable set on the machine running the test cannot change
    // the result.
    auto lookup = [&env](const char* name) -> std::optional<std::string> {
        const auto it = env.find(name);
        return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    RuntimeOptions options;
    options.contentRoot = kFixtures;
    options.registerTypes = RegisterProbe;
    Runtime rt(options);
    auto sink = std::make_shared<CaptureSink>();
    // The sink is attached before the configuration is loaded, so a complaint from loading or from
    // installing the services is caught by the emptiness check below.
    rt.console().AddSink(sink);
    ASSERT_TRUE(rt.LoadGameConfig());
    Services& services = Services::InstallLocal(rt, lookup);
    EXPECT_TRUE(sink->lines.empty()) << sink->lines.front();
    EXPECT_EQ(Services::Of(rt), &services);
    EXPECT_EQ(services.Reachability().Reachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    ASSERT_TRUE(rt.LoadSceneFromJson(kProbeScene, "probe"));
    Runtime other;  // outside a frame of rt, this one is current: a callback run outside rt's frame shows up

    FixedStepDriver driver;
    // 360 frames have to cover loading the ad, its three real seconds on screen and its closing.
    rt.RunFrames(driver, 6 * 60);
    auto* probe = rt.activeScene()->FindObjectOfType<ServiceProbe>();
    ASSERT_TRUE(probe && probe->foundServices);
    EXPECT_EQ(probe->interTimer, 45.0) << "served from the configured values file under the content root";
    EXPECT_EQ(probe->log,
              (std::vector<std::string>{"tracking denied", "remote values read", "rewarded loaded",
                                        "reward after 3 real seconds", "rewarded hidden"}))
        << "the ad holds the screen for real seconds while the game's time stands still";

    const LocalProviders* local = services.Local();
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(local->gameAnalytics->IsInitialized());
    const std::string data = folder.File("fizzwright");
    // The single line is the AdComplete event that the probe logs when it is rewarded.
    EXPECT_EQ(test::ReadLines(data + "/product_analytics.jsonl").size(), 1u)
        << "written in the user's data folder";
    EXPECT_NE(test::ReadText(data + "/notifications.json").find("\"Play a game\""), std::string::npos);
    // Neither the key passed through the environment nor this second string may turn up in console
    // output.
    for (const auto& line : sink->lines) {
        EXPECT_EQ(line.find(std::string(86, 'k')), std::string::npos) << line;
        EXPECT_EQ(line.find("fedcba9876543210"), std::string::npos) << line;
    }
}

TEST(Services, AreReachedOnlyOnceInstalledAndTickedOncePerFrameWhateverIsReplaced) {
    Console console;
    RuntimeOptions options;
    options.registerTypes = RegisterProbe;
    Runtime rt(options);
    EXPECT_EQ(Services::Of(rt), nullptr);
    ASSERT_TRUE(rt.LoadSceneFromJson(kProbeScene, "probe"));
    // The probe starts in this frame, before the installs below, so it finds no services.
    rt.Frame(1.0f / 60.0f);
    EXPECT_FALSE(rt.activeScene()->FindObjectOfType<ServiceProbe>()->foundServices)
        << "no services: null, no crash";

    Services::Install(rt, Services::CreateRecording(console));
    Services& second = Services::Install(rt, Services::CreateRecording(console));
    ASSERT_NE(second.Recorders(), nullptr);
    int ran = 0;
    second.Queue().Post(1.0, [&] { ++ran; });
    // 30 frames make 0.5 s, short of the 1 s the call waits for. Had both installs left a tick
    // behind, the queue would have advanced 1 s and ran would already be 1.
    for (int i = 0; i < 30; ++i) rt.Frame(1.0f / 60.0f);
    EXPECT_EQ(ran, 0) << "half a second: ticked once per frame, not once per install";
    // 61 frames in total, one more than the 60 that make a second, so float rounding in the summed
    // steps cannot delay the call past the check.
    for (int i = 0; i < 31; ++i) rt.Frame(1.0f / 60.0f);
    EXPECT_EQ(ran, 1);
}

TEST(Services, WithNoUserDataFolderTheFilesAreKeptInMemory) {
    test::ScratchFolder folder;
    Runtime rt;
    auto sink = std::make_shared<CaptureSink>();
    rt.console().AddSink(sink);
    const auto noEnvironment = [](const char*) -> std::optional<std::string> { return std::nullopt; };
    Services& services = Services::InstallLocal(rt, noEnvironment);
    EXPECT_TRUE(sink->Contains("kept in memory only"));
    EXPECT_TRUE(services.Local()->productAnalytics->LogPath().empty());
    services.ProductAnalytics().LogEvent("AdShow", {});
    EXPECT_EQ(services.Local()->productAnalytics->Events().size(), 1u);
    // With only HOME set, the folder is built below it under .local/share; the first test covers
    // XDG_DATA_HOME being set.
    EXPECT_EQ(DefaultUserDataFolder([](const char* name) -> std::optional<std::string> {
                  return std::string(name) == "HOME" ? std::optional<std::string>("/home/p") : std::nullopt;
              }),
              "/home/p/.local/share/fizzwright");
}

}  // namespace
}  // namespace fizz
