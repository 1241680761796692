// The product-analytics property map, the local provider's JSON-lines log and what it does when
// the log cannot be written.
#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "engine/core/Console.h"
#include "engine/services/ProductAnalytics.h"

namespace fizz {
namespace {

// Checks how event properties are kept and how the local provider writes them, one JSON line per
// event. AdProperties supplies a sample with text, a fraction and a whole number, and the fixed
// moment makes the logged time predictable. Events go both to memory and to the file, and the
// tests compare the two separately: the file outlives the provider, while memory still serves when
// the file cannot be opened.
const auto kMoment = std::chrono::system_clock::time_point(std::chrono::seconds(1767225600));

EventProperties AdProperties() {
    EventProperties p;
    p.Set("RewardName", std::string("TimeFasterRW"));
    p.Set("Provider", std::string("placement-7"));
    p.Set("AdType", std::string("rewarded"));
    p.Set("Revenue", 0.25);
    // The explicit int64_t stores a whole number, so the log shows 1767225600 with no fraction,
    // while Revenue stays a double.
    p.Set("AdImpressionId", int64_t{1767225600});
    return p;
}

TEST(EventProperties, KeepTheOrderInWhichKeysWereFirstSet) {
    EventProperties p = AdProperties();
    p.Set("Provider", std::string("other"));  // set again: keeps its place
    std::vector<std::string> keys;
    for (const auto& [key, value] : p) keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"RewardName", "Provider", "AdType", "Revenue", "AdImpressionId"}));
    // Find gives a pointer, null for an unknown key as the next check shows. std::get throws if
    // the value is held as another type.
    EXPECT_EQ(std::get<std::string>(*p.Find("Provider")), "other");
    EXPECT_EQ(p.Find("AdUnitId"), nullptr);
}

TEST(LocalProductAnalytics, AppendsOneJsonLinePerEventAndKeepsThemInMemory) {
    test::ScratchFolder folder;
    Console console;
    auto sink = std::make_shared<CaptureSink>();
    console.AddSink(sink);
    const std::string path = folder.File("user/data/product_analytics.jsonl");
    {
        LocalProductAnalytics analytics(path, console, [] { return kMoment; });
        analytics.LogEvent("AdComplete", AdProperties());
        EventProperties odd;
        // The byte \xff is never valid in UTF-8, so JSON cannot carry it as it stands. The log
        // holds the replacement character EF BF BD in its place, and the quotes are escaped.
        odd.Set("Reason", std::string("bad \"quote\" and \xff byte"));
        analytics.LogEvent("AdFail", odd);
        ASSERT_EQ(analytics.Events().size(), 2u);
        EXPECT_EQ(analytics.Events()[0].name, "AdComplete");
        EXPECT_EQ(analytics.Events()[0].properties, AdProperties());
        EXPECT_EQ(analytics.Events()[1].epochSeconds, 1767225600);
    }
    // The first provider has gone out of scope, so this one opens a log that already holds two
    // lines and must add to it.
    LocalProductAnalytics reopened(path, console, [] { return kMoment; });
    reopened.LogEvent("AdShow", {});
    // The second expected line is pieced together because a raw string does not process escapes;
    // the three replacement bytes need an ordinary literal in the middle.
    EXPECT_EQ(
        test::ReadLines(path),
        (std::vector<std::string>{
            R"({"event":"AdComplete","time":1767225600,"properties":{"RewardName":"TimeFasterRW","Provider":"placement-7","AdType":"rewarded","Revenue":0.25,"AdImpressionId":1767225600}})",
            R"({"event":"AdFail","time":1767225600,"properties":{"Reason":"bad \"quote\" and )"
            "\xEF\xBF\xBD"
            R"( byte"}})",
            R"({"event":"AdShow","time":1767225600,"properties":{}})"}))
        << "appended after what an earlier run wrote";
    EXPECT_TRUE(sink->lines.empty());
}

TEST(LocalProductAnalytics, ALogThatCannotBeWrittenIsReportedOnceAndEventsStayInMemory) {
    test::ScratchFolder folder;
    Console console;
    auto sink = std::make_shared<CaptureSink>();
    console.AddSink(sink);
    // A folder at the log's path makes opening it as a file fail, whatever rights the test runs
    // with.
    std::filesystem::create_directories(folder.File("taken"));  // a folder where the file should be
    LocalProductAnalytics analytics(folder.File("taken"), console);
    analytics.LogEvent("AdClick", AdProperties());
    analytics.LogEvent("AdRevenue", AdProperties());
    EXPECT_EQ(analytics.Events().size(), 2u);
    // Two events failed to reach the file, yet only the first failure prints a line.
    ASSERT_EQ(sink->lines.size(), 1u);
    EXPECT_TRUE(sink->Contains("events are kept in memory only"));
}

}  // namespace
}  // namespace fizz
