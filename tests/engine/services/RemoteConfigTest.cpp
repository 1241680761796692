// The local remote configuration provider (dependency check, fetch, activate, values read from a
// file), remote values that are not numbers, and the recorder.
#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "engine/core/Console.h"
#include "engine/services/NetworkReachability.h"
#include "engine/services/RemoteConfig.h"

namespace fizz {
namespace {

class LocalRemoteConfigTest : public ::testing::Test {
protected:
    LocalRemoteConfigTest() {
        console.AddSink(sink);
        // The three delays add up to 0.5 + 1.0 + 0.25 = 1.75 s, well within the 4 s that
        // FetchAndActivate plays.
        settings.dependencyDelaySeconds = 0.5;
        settings.fetchDelaySeconds = 1.0;
        settings.activateDelaySeconds = 0.25;
        settings.fetchFailureRate = 0.0;
        test::WriteText(valuesPath, R"({"interTimer": 45, "name": "x"})");
    }
    LocalRemoteConfig& Make() {
        // The random source yields 0.5 each time, so a failure rate of 0 lets every fetch through
        // and a rate of 1 fails it. A new call replaces the provider, and references from an
        // earlier call end with it.
        remote = std::make_unique<LocalRemoteConfig>(settings, valuesPath, queue, SequenceRandom({0.5f}),
                                                     console, &network);
        return *remote;
    }
    // Runs the game's sequence: dependencies, fetch with no cache, then activation on success.
    std::vector<std::string> FetchAndActivate(RemoteConfigService& r) {
        std::vector<std::string> steps;
        r.CheckAndFixDependencies().ContinueWith([&](const ServiceTask&) {
            steps.push_back("dependencies");
            r.Fetch(0.0).ContinueWith([&](const ServiceTask& fetch) {
                steps.push_back(fetch.IsFaulted() ? "fetch failed: " + fetch.Error() : "fetched");
                // A failed fetch ends the sequence here, so its step list has two entries and no
                // activation.
                if (r.LastFetchStatus() != FetchStatus::Success) return;
                r.Activate().ContinueWith([&](const ServiceTask&) { steps.push_back("activated"); });
            });
        });
        // Forty ticks of 0.1 s make 4 s, enough for the delays plus the extra tick each
        // continuation needs. The continuations hold steps by reference, so they have to finish
        // before this function returns.
        for (int i = 0; i < 40; ++i) queue->Advance(0.1);
        return steps;
    }

    test::ScratchFolder folder;
    std::string valuesPath = folder.File("remote.json");
    Console console;
    std::shared_ptr<CaptureSink> sink = std::make_shared<CaptureSink>();
    std::shared_ptr<CallbackQueue> queue = std::make_shared<CallbackQueue>();
    LocalReachability network{NetworkReachability::ReachableViaCarrierDataNetwork};
    RemoteConfigSettings settings;
    // Declared last and so destroyed first, while the network it was given by pointer still
    // exists.
    std::unique_ptr<LocalRemoteConfig> remote;
};

TEST_F(LocalRemoteConfigTest, FetchedValuesAreSeenOnlyOnceActivated) {
    auto& r = Make();
    EXPECT_EQ(r.LastFetchStatus(), FetchStatus::NoFetchYet);
    bool fetched = false;
    r.Fetch(0.0).ContinueWith([&](const ServiceTask& t) { fetched = !t.IsFaulted(); });
    EXPECT_EQ(r.LastFetchStatus(), FetchStatus::Pending);
    // Just short of the 1 s fetch delay; the next 0.01 s completes the fetch.
    queue->Advance(0.99);
    EXPECT_FALSE(fetched);
    queue->Advance(0.01);
    queue->Advance(0.0);  // the continuation runs on the tick after completion
    EXPECT_TRUE(fetched);
    EXPECT_EQ(r.LastFetchStatus(), FetchStatus::Success);
    EXPECT_EQ(r.GetValueAsDouble("interTimer"), 0.0) << "fetched is not active yet";

    // The fetch above was never activated. This full sequence fetches again and then activates,
    // which turns 0 into 45.
    EXPECT_EQ(FetchAndActivate(r), (std::vector<std::string>{"dependencies", "fetched", "activated"}));
    EXPECT_EQ(r.GetValueAsDouble("interTimer"), 45.0);
    // An unknown key also reads as 0, and the check below shows that it prints no line.
    EXPECT_EQ(r.GetValueAsDouble("absent"), 0.0);
    EXPECT_TRUE(sink->lines.empty());
}

TEST_F(LocalRemoteConfigTest, AFailedFetchKeepsTheActiveValues) {
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        const char* error;
        // Null where the case makes no claim about the console.
        const char* console;
    };
    // Each breakIt runs after a good fetch has been activated, and changes one thing: the live
    // provider's settings, the network or the file. The number 1e400 is valid JSON but lies above
    // the largest double, about 1.8e308.
    const std::vector<Case> cases = {
        {"server does not answer", [&] { remote->Settings().fetchFailureRate = 1.0; },
         "the server did not answer", nullptr},
        {"no network", [&] { network.SetReachability(NetworkReachability::NotReachable); }, "no network",
         nullptr},
        {"values file missing", [&] { std::filesystem::remove(valuesPath); }, "cannot read the values file",
         "cannot read the values file"},
        {"values file broken", [&] { test::WriteText(valuesPath, "{\"interTimer\": "); },
         "broken values file", "is not a JSON object of key and value"},
        {"values file not an object", [&] { test::WriteText(valuesPath, "[45]"); }, "broken values file",
         "is not a JSON object of key and value"},
        {"a value beyond a double", [&] { test::WriteText(valuesPath, R"({"interTimer": 1e400})"); },
         "broken values file", "/interTimer: the number 1e400 is beyond the range of a double"},
        {"values file is a folder",
         [&] {
             // A folder cannot be created where a file stands, so the file goes first.
             std::filesystem::remove(valuesPath);
             std::filesystem::create_directory(valuesPath);
         },
         "cannot read the values file", "(it is a folder, not a file)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.fetchFailureRate = 0.0;
        network.SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        // Removing a path that does not exist is no error, which matters after the case that
        // deletes the file.
        std::filesystem::remove(valuesPath);
        test::WriteText(valuesPath, R"({"interTimer": 45})");
        auto& r = Make();
        // Makes 45 the active value, which the failed fetch below must leave in place.
        ASSERT_EQ(FetchAndActivate(r).back(), "activated");

        c.breakIt();
        sink->lines.clear();
        EXPECT_EQ(FetchAndActivate(r),
                  (std::vector<std::string>{"dependencies", std::string("fetch failed: ") + c.error}));
        EXPECT_EQ(r.LastFetchStatus(), FetchStatus::Failure);
        EXPECT_EQ(r.GetValueAsDouble("interTimer"), 45.0);
        if (c.console) {
            EXPECT_TRUE(sink->Contains(c.console));
        }
    }
}

TEST_F(LocalRemoteConfigTest, AFreshCacheAnswersWithoutAskingTheServer) {
    auto& r = Make();
    FetchAndActivate(r);
    test::WriteText(valuesPath, R"({"interTimer": 60})");
    // Only a few seconds of queue time have passed since the last fetch, far less than 3600, so
    // the cached 45 answers and the 60 in the file is not read.
    r.Fetch(3600.0);
    // No time passes here, so success cannot come from a fetch that waits out its 1 s delay.
    queue->Advance(0.0);
    EXPECT_EQ(r.LastFetchStatus(), FetchStatus::Success);
    r.Activate();
    // One second covers the 0.25 s activation delay.
    queue->Advance(1.0);
    EXPECT_EQ(r.GetValueAsDouble("interTimer"), 45.0) << "served from the cache";
    FetchAndActivate(r);
    EXPECT_EQ(r.GetValueAsDouble("interTimer"), 60.0) << "a zero expiration always asks";
}

TEST(RemoteValueAsDouble, NumbersAndNumericTextReadAsTheyAreAnythingElseAsZeroWithALine) {
    Console console;
    auto sink = std::make_shared<CaptureSink>();
    console.AddSink(sink);
    // The third entry says whether a console line is expected. Spaces around a number are
    // accepted, but trailing letters, text for values that are not finite, and JSON types other
    // than number and text give 0. Even true is not read as 1.
    const std::vector<std::tuple<nlohmann::json, double, bool>> cases = {
        {45, 45.0, false},
        {-2.5, -2.5, false},
        {"45", 45.0, false},
        {" 7.25 ", 7.25, false},
        {"abc", 0.0, true},
        {"45s", 0.0, true},
        {"", 0.0, true},
        {"nan", 0.0, true},
        {"1e999", 0.0, true},
        {true, 0.0, true},
        {nullptr, 0.0, true},
        {nlohmann::json::array({1}), 0.0, true},
        {nlohmann::json::object(), 0.0, true},
    };
    for (const auto& [value, expected, complains] : cases) {
        // dump keeps the quotes, so the number 45 and the text "45" can be told apart in a failure
        // message.
        SCOPED_TRACE(value.dump());
        sink->lines.clear();
        EXPECT_EQ(RemoteValueAsDouble("interTimer", value, console), expected);
        EXPECT_EQ(!sink->lines.empty(), complains);
        if (complains) {
            EXPECT_TRUE(sink->Contains("the value of 'interTimer' is ")) << sink->lines.front();
        }
    }
}

TEST(RecordingRemoteConfig, HandsOutTasksForTheTestToComplete) {
    Console console;
    auto queue = std::make_shared<CallbackQueue>();
    RecordingRemoteConfig remote(queue, console);
    remote.values["interTimer"] = 30;
    std::vector<std::string> steps;
    remote.CheckAndFixDependencies().ContinueWith([&](const ServiceTask& t) {
        steps.push_back(t.IsFaulted() ? "dependencies failed" : "dependencies");
        remote.Fetch(0.0);
    });
    // Completes the recorded check by hand; at() throws if the call was never recorded. The
    // continuation runs on the next Advance, even for a failure, and goes on to call Fetch.
    remote.dependencyChecks.at(0).Fail("missing");
    queue->Advance(0.0);
    EXPECT_EQ(steps, (std::vector<std::string>{"dependencies failed"}));
    EXPECT_EQ(remote.calls, (std::vector<std::string>{"CheckAndFixDependencies", "Fetch 0"}));
    EXPECT_EQ(remote.cacheExpirations, (std::vector<double>{0.0}));
    // Values placed in the recorder can be read at once, although its fetch was never completed or
    // activated.
    EXPECT_EQ(remote.GetValueAsDouble("interTimer"), 30.0);
    EXPECT_EQ(remote.GetValueAsDouble("other"), 0.0);
    // Lookups are recorded whether or not the key exists.
    EXPECT_EQ(remote.reads, (std::vector<std::string>{"interTimer", "other"}));
}

}  // namespace
}  // namespace fizz
