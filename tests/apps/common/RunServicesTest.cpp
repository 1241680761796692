// A run's outside services as the programs set them up: what a run without an ad key or with a
// mistyped developer switch says at start-up, and the analytics log a player's run writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "apps/common/RunSetup.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/services/LocalAdMediation.h"
#include "engine/services/ProductAnalytics.h"
#include "engine/services/Services.h"
#include "game/services/MaxManager.h"
#include "tests/engine/services/ServiceTestSupport.h"

namespace fizz::app {
namespace {

constexpr double kStep = 1.0 / 60.0;

// Sets (or unsets) one environment variable for a test and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

RunSettings FirstRestaurant(ServicesChoice services, std::shared_ptr<CaptureSink> lines) {
    RunSettings settings;
    settings.game = FIZZ_SOURCE_DIR "/content";
    settings.store.kind = StoreChoice::Kind::Memory;
    settings.services = services;
    settings.manualClock = true;
    settings.scene = 1;
    settings.sinks = {std::move(lines)};
    return settings;
}

size_t LinesWith(const CaptureSink& sink, const std::string& fragment) {
    size_t n = 0;
    for (const auto& line : sink.lines) n += line.find(fragment) != std::string::npos;
    return n;
}

// Both are said once, however often the run resolves its settings or the ad layer starts.
TEST(RunServices, AMissingAdKeyAndAMistypedDeveloperSwitchAreEachOneLine) {
    ScopedVariable noKey("FIZZ_AD_SDK_KEY", nullptr);
    ScopedVariable typo("FIZZ_DEVELOPER_MODE", "maybe");
    auto lines = std::make_shared<CaptureSink>();
    RunError error;
    auto run = Run::Open(FirstRestaurant(ServicesChoice::InMemory, lines), error);
    ASSERT_NE(run, nullptr) << error.message;
    EXPECT_FALSE(run->runtime().developerMode());
    for (int i = 0; i < 600; ++i) run->Frame(kStep);  // the SDK's start-up and the first loads
    EXPECT_EQ(LinesWith(*lines, "FIZZ_DEVELOPER_MODE=maybe"), 1u);
    EXPECT_EQ(LinesWith(*lines, "SDK key"), 1u);
    EXPECT_EQ(LinesWith(*lines, "services: no ad SDK key is set"), 1u);
}

// The player's run (services writing under the user's data folder) appends each event the ad
// layer logs to the analytics file, one JSON line each: the name, the time and the properties in
// the order the game set them, the same as the provider keeps in memory.
TEST(RunServices, APlayersRunWritesEachAnalyticsEventAsOneJsonLine) {
    test::ScratchFolder folder;
    ScopedVariable data("XDG_DATA_HOME", folder.Path().c_str());
    const std::string key(86, 'k');
    ScopedVariable adKey("FIZZ_AD_SDK_KEY", key.c_str());
    ScopedVariable noFailures("FIZZ_SERVICES", R"({"ads": {"loadFailureRate": 0}})");
    auto lines = std::make_shared<CaptureSink>();
    RunError error;
    auto run = Run::Open(FirstRestaurant(ServicesChoice::UserData, lines), error);
    ASSERT_NE(run, nullptr) << error.message;
    const LocalProviders* local = Services::Of(run->runtime())->Local();
    ASSERT_NE(local, nullptr);
    const std::string logPath = folder.File("fizzwright/product_analytics.jsonl");
    EXPECT_EQ(local->productAnalytics->LogPath(), logPath);

    MaxManager* ads = MaxManager::Instance();
    ASSERT_NE(ads, nullptr);
    auto until = [&](auto done) {
        for (int i = 0; i < 60 * 60 && !done(); ++i) run->Frame(kStep);
        return done();
    };
    ASSERT_TRUE(until([&] { return ads->IsInterstitialReady(); }));
    ads->ShowInter(MaxManager::kInterPlacement);
    ASSERT_TRUE(until([&] { return local->ads->OnScreen().has_value(); }));
    ASSERT_TRUE(until([&] { return !local->ads->OnScreen().has_value(); }));
    ASSERT_TRUE(until([&] { return ads->IsRewardedLoaded(); }));
    ads->ShowRewarded(MaxManager::kTimeFasterPlacement);
    ASSERT_TRUE(until([&] { return local->ads->OnScreen().has_value(); }));
    ASSERT_TRUE(until([&] { return !local->ads->OnScreen().has_value(); }));

    const auto& events = local->productAnalytics->Events();
    std::vector<std::string> names, expected;
    for (const LoggedEvent& e : events) {
        names.push_back(e.name);
        expected.push_back(AnalyticsEventLine(e.name, e.properties, e.epochSeconds));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"AdShow", "AdRevenue", "AdComplete"}));
    const std::vector<std::string> written = test::ReadLines(logPath);
    EXPECT_EQ(written, expected);
    for (const std::string& line : written) {
        const auto parsed = nlohmann::ordered_json::parse(line);
        std::vector<std::string> keys;
        for (const auto& [k, v] : parsed.items()) keys.push_back(k);
        EXPECT_EQ(keys, (std::vector<std::string>{"event", "time", "properties"})) << line;
    }
    EXPECT_EQ(LinesWith(*lines, key), 0u) << "the key never reaches the console";
}

}  // namespace
}  // namespace fizz::app
