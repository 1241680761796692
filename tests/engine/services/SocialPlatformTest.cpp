// The local social platform SDK (initialisation that takes time and can fail, app activation)
// and the local rating popup (delay, declines).
#include <gtest/gtest.h>

#include "engine/core/Console.h"
#include "engine/services/RatingPopup.h"
#include "engine/services/SocialPlatform.h"

namespace fizz {
namespace {

// Drives the local social platform and rating popup by hand through a callback queue, so delays
// pass only when a test calls Advance. Make builds the platform with a chosen failure rate, and
// StartUp plays the game's part, writing each outcome to a log. Console warnings go to a capture
// sink, which the tests read to see why a request was refused.
class LocalSocialPlatformTest : public ::testing::Test {
protected:
    LocalSocialPlatformTest() { console.AddSink(sink); }
    LocalSocialPlatform& Make(double failureRate) {
        SocialPlatformSettings settings;
        settings.initDelaySeconds = 0.5;
        settings.initFailureRate = failureRate;
        // The random source yields 0.5, which lies between the rates 0.0 and 1.0 used here, so the
        // rate alone decides between success and failure.
        social = std::make_unique<LocalSocialPlatform>(settings, queue, SequenceRandom({0.5f}), console);
        return *social;
    }
    // The game's start-up: activate at once when up, else initialise and activate on completion.
    void StartUp(SocialPlatformService& s, std::vector<std::string>& log) {
        if (s.IsInitialized()) {
            s.ActivateApp();
            log.push_back("activated");
            return;
        }
        s.Initialize(
            [&s, &log] {
                // Completion does not mean success: the handler also runs after a failure, so the
                // state has to be asked for before activating.
                log.push_back(s.IsInitialized() ? "initialised" : "failed");
                if (s.IsInitialized()) s.ActivateApp();
            },
            [](bool) {});
    }

    Console console;
    std::shared_ptr<CaptureSink> sink = std::make_shared<CaptureSink>();
    std::shared_ptr<CallbackQueue> queue = std::make_shared<CallbackQueue>();
    std::unique_ptr<LocalSocialPlatform> social;
};

TEST_F(LocalSocialPlatformTest, InitialisesAfterItsDelayAndCountsActivations) {
    auto& s = Make(0.0);
    std::vector<std::string> log;
    StartUp(s, log);
    queue->Advance(0.49);
    EXPECT_TRUE(log.empty());
    // 0.49 + 0.01 reaches the 0.5 s delay, so the handler runs on this step and not earlier.
    queue->Advance(0.01);
    EXPECT_EQ(log, std::vector<std::string>{"initialised"});
    StartUp(s, log);  // the next scene
    EXPECT_EQ(log.back(), "activated");
    // One activation came from the completion handler, the other directly from the second StartUp.
    EXPECT_EQ(s.Activations(), 2);
    EXPECT_TRUE(sink->lines.empty());
}

TEST_F(LocalSocialPlatformTest, AFailedInitialisationStillCallsTheHandlerAndRefusesActivation) {
    auto& s = Make(1.0);
    std::vector<std::string> log;
    StartUp(s, log);
    StartUp(s, log);  // asked again while it works: one answer for both
    queue->Advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"failed", "failed"}));
    s.ActivateApp();
    EXPECT_EQ(s.Activations(), 0);
    EXPECT_TRUE(sink->Contains("social platform: initialisation failed"));
    EXPECT_TRUE(sink->Contains("app activation reported before initialisation; ignored"));
}

TEST(LocalRatingPopup, ShowsAfterItsDelayAndDeclinesWhileUpOrWhenThePlatformSaysNo) {
    Console console;
    auto sink = std::make_shared<CaptureSink>();
    console.AddSink(sink);
    auto queue = std::make_shared<CallbackQueue>();
    LocalRatingPopup popup({0.5, 0.0}, queue, SequenceRandom({0.5f}), console);
    popup.ShowNow();
    EXPECT_FALSE(popup.IsShowing());
    queue->Advance(0.5);
    EXPECT_TRUE(popup.IsShowing());
    // Asking again while the popup is up is refused with a message, so the count stays at 1 even
    // after another full delay.
    popup.ShowNow();
    queue->Advance(0.5);
    EXPECT_EQ(popup.TimesShown(), 1);
    EXPECT_TRUE(sink->Contains("already on screen"));

    popup.Dismiss();
    // Changed on the live popup, so the next request already uses it. The popup is dismissed
    // first, or the refusal would be for being on screen.
    popup.Settings().declineRate = 1.0;
    popup.ShowNow();
    queue->Advance(0.5);
    EXPECT_FALSE(popup.IsShowing());
    EXPECT_TRUE(sink->Contains("the platform declined"));
}

}  // namespace
}  // namespace fizz
