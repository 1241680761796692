// Reading the services configuration: defaults, every field, wrong types, environment overrides,
// and the SDK key never reaching the console.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Console.h"
#include "engine/services/ServicesConfig.h"

namespace fizz {
namespace {

using Json = nlohmann::json;

// Feeds JSON sections and a pretend environment to ParseServicesConfig, then checks both the
// resulting configuration and the console lines. A field that is missing or wrong falls back to
// its default without stopping the rest, and each problem is reported with the JSON pointer of the
// field. Environment variables are laid over the section before the fields are judged. WithIds
// fills in well-formed identifiers, so a test that counts lines sees only the fault it planted.
// Key and ad unit ids are held to a stricter rule than other settings: their text must not appear
// in a line.
const std::string kKey(86, 'k');  // shaped like a real key: 86 letters
// Sixteen lowercase hexadecimal digits, the shape an ad unit id must have to be accepted without a
// line.
const std::string kUnit = "0123456789abcdef";

class ServicesConfigTest : public ::testing::Test {
protected:
    ServicesConfigTest() { console.AddSink(sink); }

    ServicesConfig Parse(const Json& section) {
        // Variables are looked up through this callback, so the tests use the env map and the real
        // environment of the machine cannot change a result. nullopt means the variable is not
        // set, which differs from one set to empty text.
        return ParseServicesConfig(section, console, [this](const char* name) -> std::optional<std::string> {
            const auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        });
    }
    // A section with the identifiers set, so the lines about missing ones stay out of the way.
    static Json WithIds(Json section = Json::object()) {
        // The identifiers come first and the caller's section is laid over them, so a test can
        // still replace one with a bad value.
        Json ids = {{"ads",
                     {{"sdkKey", kKey},
                      {"interstitialAdUnitId", kUnit},
                      {"rewardedAdUnitId", kUnit},
                      {"bannerAdUnitId", kUnit}}}};
        // A merge patch joins objects key by key, replaces other values and removes a key whose
        // new value is null. Patching in {"ads": {"loadFailureRate": "often"}} therefore adds that
        // field and keeps the four identifiers beside it.
        ids.merge_patch(section);
        return ids;
    }

    Console console;
    std::shared_ptr<CaptureSink> sink = std::make_shared<CaptureSink>();
    // Empty unless a test fills it, so by default only the section counts.
    std::map<std::string, std::string> env;
};

TEST_F(ServicesConfigTest, AMissingSectionGivesTheDefaultsAndSaysWhatAdsLack) {
    // Json() is null, not an empty object, and stands for a configuration without a services
    // section. It is not reported as a wrong type.
    const ServicesConfig c = Parse(Json());
    EXPECT_EQ(c.seed, 1u);
    EXPECT_EQ(c.platform, RuntimePlatform::Android);
    EXPECT_EQ(c.reachability, NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_TRUE(c.adIds.sdkKey.Empty());
    EXPECT_DOUBLE_EQ(c.ads.loadDelaySeconds, 2.0);
    EXPECT_DOUBLE_EQ(c.ads.loadFailureRate, 0.1);
    EXPECT_EQ(c.productAnalyticsLog, "product_analytics.jsonl");
    EXPECT_EQ(c.remoteConfig.valuesFile, "remote_config.json");
    EXPECT_EQ(c.gameAnalytics.trackingAnswer, TrackingAuthorization::Authorized);
    EXPECT_TRUE(c.haptics.supported);
    EXPECT_EQ(c.notificationSchedule, "notifications.json");
    // One line for each identifier that is absent: the SDK key and the interstitial, rewarded and
    // banner unit ids. The other missing fields take their defaults silently.
    EXPECT_EQ(sink->lines.size(), 4u);
    EXPECT_TRUE(sink->Contains("no ad SDK key is set"));
    EXPECT_TRUE(sink->Contains("no rewarded ad unit id is set (/services/ads/rewardedAdUnitId)"));
}

TEST_F(ServicesConfigTest, ReadsEveryField) {
    // The seed 4000000000 is above the signed 32-bit limit of 2147483647 but fits in an unsigned
    // one. Several delays are written as whole numbers and must still be read as doubles, a
    // failure rate of exactly 1 is within range, and the three unit ids differ so that a mix-up
    // between them would show.
    const Json section = {{"seed", 4000000000u},
                          {"platform", "iphone"},
                          {"reachability", "carrierData"},
                          {"ads",
                           {{"sdkKey", kKey},
                            {"interstitialAdUnitId", "aaaaaaaaaaaaaaaa"},
                            {"rewardedAdUnitId", "bbbbbbbbbbbbbbbb"},
                            {"bannerAdUnitId", "cccccccccccccccc"},
                            {"initDelaySeconds", 0.25},
                            {"loadDelaySeconds", 3},
                            {"loadFailureRate", 0.5},
                            {"displayFailureRate", 0.125},
                            {"interstitialShowSeconds", 4},
                            {"rewardedShowSeconds", 30},
                            {"networkName", "Net"},
                            {"networkPlacement", "place"},
                            {"revenue", 0.5},
                            {"rewardLabel", "coins"},
                            {"rewardAmount", 7}}},
                          {"productAnalytics", {{"logFile", "events.jsonl"}}},
                          {"gameAnalytics",
                           {{"trackingAnswer", "denied"},
                            {"trackingDelaySeconds", 2},
                            {"initDelaySeconds", 3},
                            {"initFailureRate", 0.5}}},
                          {"rating", {{"showDelaySeconds", 0.75}, {"declineRate", 0.5}}},
                          {"remoteConfig",
                           {{"valuesFile", "remote.json"},
                            {"dependencyDelaySeconds", 0.5},
                            {"fetchDelaySeconds", 1.5},
                            {"fetchFailureRate", 1},
                            {"activateDelaySeconds", 0.75}}},
                          {"social", {{"initDelaySeconds", 0}, {"initFailureRate", 0.25}}},
                          {"haptics", {{"supported", false}}},
                          {"notifications", {{"scheduleFile", "reminders.json"}}}};
    const ServicesConfig c = Parse(section);
    // The streamed text is evaluated only when the check fails, and then there is a line for
    // front() to return.
    EXPECT_TRUE(sink->lines.empty()) << sink->lines.front();
    EXPECT_EQ(c.seed, 4000000000u);
    EXPECT_EQ(c.platform, RuntimePlatform::IPhone);
    EXPECT_EQ(c.reachability, NetworkReachability::ReachableViaCarrierDataNetwork);
    // The key is held in a wrapper, and Reveal is the explicit way to get its text.
    EXPECT_EQ(c.adIds.sdkKey.Reveal(), kKey);
    EXPECT_EQ(c.adIds.interstitialAdUnitId, "aaaaaaaaaaaaaaaa");
    EXPECT_EQ(c.adIds.rewardedAdUnitId, "bbbbbbbbbbbbbbbb");
    EXPECT_EQ(c.adIds.bannerAdUnitId, "cccccccccccccccc");
    EXPECT_DOUBLE_EQ(c.ads.initDelaySeconds, 0.25);
    EXPECT_DOUBLE_EQ(c.ads.loadDelaySeconds, 3);
    EXPECT_DOUBLE_EQ(c.ads.loadFailureRate, 0.5);
    EXPECT_DOUBLE_EQ(c.ads.displayFailureRate, 0.125);
    EXPECT_DOUBLE_EQ(c.ads.interstitialShowSeconds, 4);
    EXPECT_DOUBLE_EQ(c.ads.rewardedShowSeconds, 30);
    EXPECT_EQ(c.ads.networkName, "Net");
    EXPECT_EQ(c.ads.networkPlacement, "place");
    EXPECT_DOUBLE_EQ(c.ads.revenue, 0.5);
    EXPECT_EQ(c.ads.rewardLabel, "coins");
    EXPECT_EQ(c.ads.rewardAmount, 7);
    EXPECT_EQ(c.productAnalyticsLog, "events.jsonl");
    EXPECT_EQ(c.gameAnalytics.trackingAnswer, TrackingAuthorization::Denied);
    EXPECT_DOUBLE_EQ(c.gameAnalytics.trackingDelaySeconds, 2);
    EXPECT_DOUBLE_EQ(c.gameAnalytics.initDelaySeconds, 3);
    EXPECT_DOUBLE_EQ(c.gameAnalytics.initFailureRate, 0.5);
    EXPECT_DOUBLE_EQ(c.rating.showDelaySeconds, 0.75);
    EXPECT_DOUBLE_EQ(c.rating.declineRate, 0.5);
    EXPECT_EQ(c.remoteConfig.valuesFile, "remote.json");
    EXPECT_DOUBLE_EQ(c.remoteConfig.dependencyDelaySeconds, 0.5);
    EXPECT_DOUBLE_EQ(c.remoteConfig.fetchDelaySeconds, 1.5);
    EXPECT_DOUBLE_EQ(c.remoteConfig.fetchFailureRate, 1);
    EXPECT_DOUBLE_EQ(c.remoteConfig.activateDelaySeconds, 0.75);
    EXPECT_DOUBLE_EQ(c.social.initDelaySeconds, 0);
    EXPECT_DOUBLE_EQ(c.social.initFailureRate, 0.25);
    EXPECT_FALSE(c.haptics.supported);
    EXPECT_EQ(c.notificationSchedule, "reminders.json");
}

// One planted fault: the section that holds it, a piece of the line it must cause, and a check
// that the affected field kept its default.
struct BadField {
    const char* name;
    Json section;
    const char* message;
    std::function<bool(const ServicesConfig&)> keptDefault;
};

TEST_F(ServicesConfigTest, AWrongValueKeepsItsDefaultWithALineNamingItsPointer) {
    // A configuration built without parsing, used as the source of default values to compare with.
    const ServicesConfig d;
    // Each section carries a single fault, because the loop accepts exactly one line. The values
    // sit just outside what is allowed: 1.5 for a rate that ends at 1, 5000000000 for a seed that
    // ends at 4294967295, and 0 where true or false is wanted, which is not converted. A misspelt
    // name is reported too, since otherwise the setting would seem to have been applied.
    const std::vector<BadField> cases = {
        {"rate as text",
         {{"ads", {{"loadFailureRate", "often"}}}},
         "/services/ads/loadFailureRate: expected a number from 0 to 1, got a string; using 0.1",
         [&](const ServicesConfig& c) { return c.ads.loadFailureRate == d.ads.loadFailureRate; }},
        {"rate above 1",
         {{"remoteConfig", {{"fetchFailureRate", 1.5}}}},
         "/services/remoteConfig/fetchFailureRate: expected a number from 0 to 1",
         [&](const ServicesConfig& c) { return c.remoteConfig.fetchFailureRate == 0.0; }},
        {"negative delay",
         {{"social", {{"initDelaySeconds", -1}}}},
         "/services/social/initDelaySeconds",
         [&](const ServicesConfig& c) { return c.social.initDelaySeconds == d.social.initDelaySeconds; }},
        {"fractional seed",
         {{"seed", 1.5}},
         "/services/seed: expected a whole number",
         [](const ServicesConfig& c) { return c.seed == 1u; }},
        {"seed beyond 32 bits",
         {{"seed", 5000000000LL}},
         "/services/seed",
         [](const ServicesConfig& c) { return c.seed == 1u; }},
        {"unknown platform",
         {{"platform", "symbian"}},
         "/services/platform: expected one of \"android\", \"iphone\", \"desktop\", \"development\", got a "
         "string "
         "\"symbian\"; using \"android\"",
         [](const ServicesConfig& c) { return c.platform == RuntimePlatform::Android; }},
        {"reachability as bool",
         {{"reachability", false}},
         "/services/reachability",
         [](const ServicesConfig& c) {
             // false is not taken to mean that there is no network; the default stays.
             return c.reachability == NetworkReachability::ReachableViaLocalAreaNetwork;
         }},
        {"section as array",
         {{"haptics", Json::array()}},
         "/services/haptics: expected an object, got an array",
         [](const ServicesConfig& c) { return c.haptics.supported; }},
        {"bool as number",
         {{"haptics", {{"supported", 0}}}},
         "/services/haptics/supported: expected true or false",
         [](const ServicesConfig& c) { return c.haptics.supported; }},
        {"path as number",
         {{"notifications", {{"scheduleFile", 3}}}},
         "/services/notifications/scheduleFile",
         [](const ServicesConfig& c) { return c.notificationSchedule == "notifications.json"; }},
        {"tracking answer",
         {{"gameAnalytics", {{"trackingAnswer", "maybe"}}}},
         "/services/gameAnalytics/trackingAnswer",
         [](const ServicesConfig& c) {
             // An unknown answer does not count as a refusal; the default, Authorized, stays.
             return c.gameAnalytics.trackingAnswer == TrackingAuthorization::Authorized;
         }},
        {"misspelt field",
         {{"ads", {{"loadFailRate", 0.5}}}},
         "/services/ads/loadFailRate is not a known setting; it is ignored",
         [&](const ServicesConfig& c) { return c.ads.loadFailureRate == d.ads.loadFailureRate; }},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        sink->lines.clear();
        const ServicesConfig c = Parse(WithIds(bad.section));
        // An assertion, since the next check calls front() on the list. The count can also fail
        // because the list is empty, so the message has to test for that first.
        ASSERT_EQ(sink->lines.size(), 1u) << (sink->lines.empty() ? "" : sink->lines.front());
        // Looks for a part of the line, so a case may give only the pointer and leave the wording
        // open.
        EXPECT_NE(sink->lines.front().find(bad.message), std::string::npos) << sink->lines.front();
        EXPECT_TRUE(bad.keptDefault(c));
        EXPECT_EQ(c.adIds.rewardedAdUnitId, kUnit) << "the rest of the section is still read";
    }
}

TEST_F(ServicesConfigTest, EnvironmentVariablesWinOverTheSection) {
    // This variable holds a whole section as JSON and is laid over the one from the file:
    // loadDelaySeconds is 1 there and 9 here, so 9 wins. The null for the key causes no line, and
    // the key then comes from its own variable below.
    env["FIZZ_SERVICES"] =
        R"({"reachability": "notReachable", "ads": {"loadDelaySeconds": 9, "sdkKey": null}})";
    // Variables for a single identifier replace just that one; the interstitial id still comes
    // from the section.
    env["FIZZ_AD_REWARDED_UNIT_ID"] = "ffffffffffffffff";
    env["FIZZ_AD_SDK_KEY"] = std::string(86, 'e');
    const ServicesConfig c = Parse(WithIds({{"ads", {{"loadDelaySeconds", 1}}}}));
    EXPECT_EQ(c.reachability, NetworkReachability::NotReachable);
    EXPECT_DOUBLE_EQ(c.ads.loadDelaySeconds, 9);
    EXPECT_EQ(c.adIds.rewardedAdUnitId, "ffffffffffffffff");
    EXPECT_EQ(c.adIds.interstitialAdUnitId, kUnit);
    EXPECT_EQ(c.adIds.sdkKey.Reveal(), std::string(86, 'e'));
    EXPECT_TRUE(sink->lines.empty());

    // Assigning a new map drops the three variables set above, so the key expected below is the
    // section's again.
    env = {{"FIZZ_SERVICES", "{broken"}};
    const ServicesConfig fallback = Parse(WithIds());
    EXPECT_TRUE(sink->Contains("FIZZ_SERVICES is not a JSON object; it is ignored"));
    EXPECT_EQ(fallback.adIds.sdkKey.Reveal(), kKey);

    // 1e999 is well-formed JSON but too large for a double. The whole variable is then ignored,
    // and the section's delay of 1 remains.
    env = {{"FIZZ_SERVICES", R"({"ads": {"loadDelaySeconds": 1e999}})"}};
    const ServicesConfig beyond = Parse(WithIds({{"ads", {{"loadDelaySeconds", 1}}}}));
    EXPECT_TRUE(sink->Contains("services: FIZZ_SERVICES: /ads/loadDelaySeconds: the number 1e999 is beyond the range "
                               "of a double; it is ignored"));
    EXPECT_DOUBLE_EQ(beyond.ads.loadDelaySeconds, 1);
}

TEST_F(ServicesConfigTest, TheSdkKeyNeverReachesTheConsole) {
    // The text has 29 characters and contains dashes, so it breaks both the length and the
    // character rule. The line gives the length and nothing of the text.
    const std::string oddKey = "secret-with-dashes-0123456789";
    Parse(WithIds({{"ads", {{"sdkKey", oddKey}, {"rewardedAdUnitId", "NOT-HEX"}}}}));
    EXPECT_TRUE(
        sink->Contains("the ad SDK key <set, 29 characters> is not 86 letters, digits or underscores"));
    // The rejected id shows as one asterisk per character, seven for this one.
    EXPECT_TRUE(sink->Contains("the rewarded ad unit id ******* is not 16 lowercase hexadecimal digits"));
    sink->lines.clear();
    // The number replaces the section's text before the type is checked. The result is no id at
    // all, not a return to the id in the section.
    env["FIZZ_SERVICES"] = R"({"ads": {"rewardedAdUnitId": 7}})";
    Parse(WithIds({{"ads", {{"sdkKey", 123456}, {"rewardedAdUnitId", "NOT-HEX"}}}}));
    EXPECT_TRUE(
        sink->Contains("/services/ads/rewardedAdUnitId: expected a string, got a number; using no id"));
    EXPECT_TRUE(sink->Contains("/services/ads/sdkKey: expected a string, got a number; using no key"));
    // Lines about other settings may quote the rejected value, as the platform case does with
    // "symbian". For the key and the unit ids a wrong type is named without its value, so the
    // number given as the key must not turn up here either.
    for (const auto& line : sink->lines) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("123456"), std::string::npos) << line;
        EXPECT_EQ(line.find("NOT-HEX"), std::string::npos) << line;
        EXPECT_EQ(line.find(kKey), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace fizz
