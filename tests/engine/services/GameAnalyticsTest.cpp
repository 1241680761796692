// The local game-analytics provider: initialisation that takes time and can fail, and the
// tracking prompt answered once and remembered; the recorder that lets a test answer.
#include <gtest/gtest.h>

#include "engine/core/Console.h"
#include "engine/services/GameAnalytics.h"

namespace fizz {
namespace {

// Runs the local analytics provider on a hand-moved queue, with 0.5 seconds for initialisation and
// 2.0 for the tracking prompt. Tests adjust the settings, build a provider with Make, and advance
// the queue to let results arrive. Listeners that ask while the prompt is up share its answer, and
// later ones get the remembered answer on the next advance. The recorder at the end has no delays:
// the test supplies the answer itself.
class LocalGameAnalyticsTest : public ::testing::Test {
protected:
    LocalGameAnalyticsTest() {
        console.AddSink(sink);
        settings.initDelaySeconds = 0.5;
        settings.trackingDelaySeconds = 2.0;
    }
    // A second call destroys the former provider, so a reference from an earlier call must not be
    // used afterwards.
    LocalGameAnalytics& Make() {
        analytics = std::make_unique<LocalGameAnalytics>(settings, queue, SequenceRandom({0.5f}), console);
        return *analytics;
    }

    Console console;
    std::shared_ptr<CaptureSink> sink = std::make_shared<CaptureSink>();
    std::shared_ptr<CallbackQueue> queue = std::make_shared<CallbackQueue>();
    GameAnalyticsSettings settings;
    std::unique_ptr<LocalGameAnalytics> analytics;
};

TEST_F(LocalGameAnalyticsTest, InitialisationComesUpAfterItsDelayOrFailsAndIsTriedAgain) {
    auto& a = Make();
    a.Initialize();
    queue->Advance(0.4);
    EXPECT_FALSE(a.IsInitialized());
    // Asked again at 0.4 seconds, this must not restart the delay: the provider is up at 0.5, not
    // at 0.9.
    a.Initialize();
    EXPECT_TRUE(sink->Contains("the second initialisation is ignored"));
    queue->Advance(0.1);
    EXPECT_TRUE(a.IsInitialized());

    settings.initFailureRate = 1.0;
    auto& failing = Make();
    failing.Initialize();
    queue->Advance(1.0);
    EXPECT_FALSE(failing.IsInitialized());
    EXPECT_TRUE(sink->Contains("game analytics: initialisation failed"));
    // Changes the rate on the provider already built. A failed attempt leaves it free to try
    // again, without the warning a repeated call gets.
    failing.Settings().initFailureRate = 0.0;
    failing.Initialize();
    queue->Advance(1.0);
    EXPECT_TRUE(failing.IsInitialized());
}

TEST_F(LocalGameAnalyticsTest, EveryAnswerReachesTheListenerOnceAndIsRemembered) {
    for (const auto answer : {TrackingAuthorization::NotDetermined, TrackingAuthorization::Restricted,
                              TrackingAuthorization::Denied, TrackingAuthorization::Authorized}) {
        SCOPED_TRACE(TrackingAuthorizationName(answer));
        settings.trackingAnswer = answer;
        auto& a = Make();
        std::vector<TrackingAuthorization> first, second, later;
        a.RequestTrackingAuthorization([&](TrackingAuthorization t) { first.push_back(t); });
        a.RequestTrackingAuthorization(
            [&](TrackingAuthorization t) { second.push_back(t); });  // prompt already up
        // Both requests wait on the same prompt, so 1.99 + 0.01 seconds answers the two together.
        queue->Advance(1.99);
        EXPECT_TRUE(first.empty());
        queue->Advance(0.01);
        EXPECT_EQ(first, std::vector<TrackingAuthorization>{answer});
        EXPECT_EQ(second, std::vector<TrackingAuthorization>{answer});

        // The remembered answer skips the 2.0 second prompt, and this holds for NotDetermined too.
        a.RequestTrackingAuthorization([&](TrackingAuthorization t) { later.push_back(t); });
        EXPECT_TRUE(later.empty()) << "never inside the call";
        queue->Advance(0.0);
        EXPECT_EQ(later, std::vector<TrackingAuthorization>{answer}) << "asked again: answered at once";
        queue->Advance(10.0);
        // One answer for each of the three requests, still three after ten more seconds.
        EXPECT_EQ(first.size() + second.size() + later.size(), 3u);
    }
}

TEST(RecordingGameAnalytics, CountsCallsAndAnswersTheWaitingListenersOnce) {
    RecordingGameAnalytics a;
    std::vector<TrackingAuthorization> answers;
    a.RequestTrackingAuthorization([&](TrackingAuthorization t) { answers.push_back(t); });
    a.Initialize();
    a.Answer(TrackingAuthorization::Denied);
    // The first answer emptied the waiting list, so this one reaches nobody and only Denied is
    // recorded.
    a.Answer(TrackingAuthorization::Authorized);
    EXPECT_EQ(answers, std::vector<TrackingAuthorization>{TrackingAuthorization::Denied});
    EXPECT_EQ(a.trackingRequests, 1);
    EXPECT_EQ(a.initializeCalls, 1);
}

}  // namespace
}  // namespace fizz
