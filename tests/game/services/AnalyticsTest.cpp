// The analytics bridges: the first touch written once per level preparation, the level lines,
// and the game-analytics start-up after the tracking answer on iPhone only.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/services/Services.h"
#include "game/GameTypes.h"
#include "game/core/EventManager.h"
#include "game/services/AnalyticsGA.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

// Runs the three analytics behaviours beside the event bus on a platform chosen by each test.
// Start builds the runtime, installs recording services, loads the scene and runs one frame; Tap
// then feeds touches, and the tests read console lines or the recorder's counters. Start may be
// called again within a test: runtime and services are replaced and the recorded counters begin at
// zero, but the console sink is shared and keeps its earlier lines.
class AnalyticsTest : public ::testing::Test {
protected:
    void Start(RuntimePlatform platform) {
        RuntimeOptions options;
        options.registerTypes = RegisterGameTypes;
        // On a second Start the new runtime is built before the assignment destroys the old one,
        // so for a moment both exist.
        rt = std::make_unique<Runtime>(options);
        rt->console().AddSink(console);
        ServicesConfig config;
        config.platform = platform;
        services = &Services::Install(*rt, Services::CreateRecording(rt->console(), config));
        const nlohmann::json scene = {
            {"objects",
             {{{"id", "bus"}, {"behaviours", {{{"type", "EventManager"}}}}},
              {{"id", "analytics"},
               {"behaviours",
                {{{"type", "AnalyticsManager"}}, {{"type", "GAnalitickManager"}}, {{"type", "AnalyticsGA"}}}}}}}};
        ASSERT_TRUE(test::LoadScene(*rt, scene, "analytics", 1));
        rt->Frame(test::kFrameStep);
    }
    void Tap() {
        // Began and Ended are fed in separate frames, so that the press and the release are each
        // seen by a frame of their own.
        rt->input().FeedTouch({0, TouchPhase::Began, {10, 10}});
        rt->Frame(test::kFrameStep);
        rt->input().FeedTouch({0, TouchPhase::Ended, {10, 10}});
        rt->Frame(test::kFrameStep);
    }
    // Counts lines equal to the whole start line; a line that merely contains it is not counted.
    int StartLines() { return static_cast<int>(std::count(console->lines.begin(), console->lines.end(), AnalyticsGA::kStartLine)); }
    RecordingGameAnalytics& GameAnalytics() { return *services->Recorders()->gameAnalytics; }

    std::shared_ptr<CaptureSink> console = std::make_shared<CaptureSink>();
    std::unique_ptr<Runtime> rt;
    Services* services = nullptr;
};

// The first tap writes the line and the second is ignored. PrepareLevel clears isGameStarted, so
// the third tap writes again and the fourth does not, which gives 2 in total.
TEST_F(AnalyticsTest, TheFirstTouchAfterEachPreparationIsWrittenOnce) {
    Start(RuntimePlatform::Android);
    Tap();
    Tap();
    EXPECT_EQ(StartLines(), 1);
    EventManager::Instance()->PrepareLevel();
    EXPECT_FALSE(AnalyticsGA::Instance()->isGameStarted);
    Tap();
    Tap();
    EXPECT_EQ(StartLines(), 2);
}

TEST_F(AnalyticsTest, OnTheDesktopTouchesAreNotWatched) {
    Start(RuntimePlatform::Desktop);
    Tap();
    EXPECT_EQ(StartLines(), 0);
}

// No frame runs after the two bus calls, so the lines must be written before the calls return.
TEST_F(AnalyticsTest, LevelEndsWriteTheirLines) {
    Start(RuntimePlatform::Android);
    EventManager::Instance()->Level_Complete();
    EventManager::Instance()->Level_Failed();
    EXPECT_TRUE(console->Contains(AnalyticsGA::kCompletedLine));
    EXPECT_TRUE(console->Contains(AnalyticsGA::kFailedLine));
}

TEST_F(AnalyticsTest, GameAnalyticsStartsAtOnceOrAfterAnyTrackingAnswerOnIPhone) {
    Start(RuntimePlatform::Android);
    EXPECT_EQ(GameAnalytics().initializeCalls, 1);
    EXPECT_EQ(GameAnalytics().trackingRequests, 0);
    for (TrackingAuthorization answer : {TrackingAuthorization::NotDetermined, TrackingAuthorization::Restricted,
                                         TrackingAuthorization::Denied, TrackingAuthorization::Authorized}) {
        // A fresh start for each answer, since the expected counts are those of a single run.
        Start(RuntimePlatform::IPhone);
        EXPECT_EQ(GameAnalytics().trackingRequests, 1);
        EXPECT_EQ(GameAnalytics().initializeCalls, 0);
        // Start-up has to follow from the answer itself, as no frame runs before the check. A
        // refusal starts it just as consent does.
        GameAnalytics().Answer(answer);
        EXPECT_EQ(GameAnalytics().initializeCalls, 1) << TrackingAuthorizationName(answer);
    }
}

}  // namespace
}  // namespace fizz
