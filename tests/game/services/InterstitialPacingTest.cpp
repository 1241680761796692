// The interstitial pacing with the features' ad entry: the 120 + 3 second rhythm, a remote
// interval, its clamp, MinusTimer, the rewarded check with its notice and the delayed request.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/game/services/AdTestScene.h"

namespace fizz {
namespace {

using test::kInterId;
using test::kRewardedId;

// Drives the interstitial pacing and the AdvertisementManager requests frame by frame and looks at
// when the mediation service is asked to show. ShowTimes plays the service's part over a stretch
// of time, while Fetch walks the remote configuration through its asynchronous steps. Both need a
// loaded scene. An ad that is shown stops scaled time, so tests raise its hidden or reward
// callback before they let the pacing run on.
class InterstitialPacingTest : public test::AdFixture {
protected:
    // Scaled seconds (at 1/4 s a frame) at which each interstitial show was asked, over `seconds`.
    std::vector<float> ShowTimes(float seconds) {
        std::vector<float> times;
        const float step = 0.25f;
        float t = 0.0f;
        for (int n = 0; n < static_cast<int>(seconds / step); ++n) {
            // Set again in each frame because a show uses the readiness up; without it a later
            // request would find no ad.
            Ads().SetReady(kInterId, true);
            const int before = Calls("ShowInterstitial");
            rt->Frame(step);
            t += step;
            if (Calls("ShowInterstitial") > before) {
                times.push_back(t);
                // Closing the ad at once sets time running again. Otherwise the scale would stay
                // at 0 and no further interval could pass.
                services->Ads().interstitial.hidden.Raise(kInterId, Info(kInterId));
            }
        }
        return times;
    }
    // Completes the remote chain: dependencies, fetch, activation.
    void Fetch(double interTimer, bool fetchSucceeds = true) {
        Remote().values["interTimer"] = interTimer;
        ASSERT_EQ(Remote().dependencyChecks.size(), 1u);
        Remote().dependencyChecks[0].Fail("missing");  // a failed check still fetches
        // A frame of zero length lets the next step of the chain run without moving the pacing
        // timer.
        rt->Frame(0.0f);
        ASSERT_EQ(Remote().fetches.size(), 1u);
        EXPECT_EQ(Remote().cacheExpirations, std::vector<double>{0.0});
        // Set before the fetch completes, because the outcome is read from this status. In the
        // failure case the task itself still succeeds.
        Remote().lastFetchStatus = fetchSucceeds ? FetchStatus::Success : FetchStatus::Failure;
        Remote().fetches[0].Succeed();
        rt->Frame(0.0f);
        // After a failed status no activation is asked for, so there is nothing left to complete.
        if (!fetchSucceeds) return;
        ASSERT_EQ(Remote().activations.size(), 1u);
        Remote().activations[0].Fail("ignored");  // read either way
        rt->Frame(0.0f);
    }
    InterRemoteConfig& Pacing() { return *InterRemoteConfig::Instance(); }
};

// Shows fall near 123, 246, 369 and 492 seconds, so 500 seconds hold exactly four. The tolerance
// of 0.3 covers one frame of 0.25.
TEST_F(InterstitialPacingTest, WithoutRemoteValuesTheFirstComesAt123AndThenEvery123) {
    Load();
    const auto times = ShowTimes(500.0f);
    ASSERT_EQ(times.size(), 4u);
    // First request at 120, shown 3 seconds later; after that every interval + 3.
    EXPECT_NEAR(times[0], 123.0f, 0.3f);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 123.0f, 0.3f);
}

TEST_F(InterstitialPacingTest, ARemoteIntervalOf45GivesEvery48) {
    Load();
    Fetch(45.0);
    EXPECT_EQ(Pacing().interTimer, 45.0f);
    EXPECT_TRUE(console->Contains(InterRemoteConfig::kFetchedLine));
    // The gaps are 45 + 3 = 48 seconds. Only the distance between shows is checked, not the time
    // of the first one.
    const auto times = ShowTimes(200.0f);
    ASSERT_GE(times.size(), 3u);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 48.0f, 0.3f);
}

TEST_F(InterstitialPacingTest, AFailedFetchKeepsTheIntervalSilently) {
    Load();
    Fetch(45.0, false);
    EXPECT_EQ(Pacing().interTimer, 120.0f);
    EXPECT_TRUE(Remote().activations.empty());
    EXPECT_FALSE(console->Contains(InterRemoteConfig::kFetchedLine));
}

TEST_F(InterstitialPacingTest, AStrangeRemoteIntervalIsClampedWithAConsoleLine) {
    struct Case {
        double remote;
        float used;
        bool said;
    };
    // The range is 15 to 1800 with both ends allowed: 0 and -30 rise to 15, while 1e12 and
    // infinity drop to 1800. NaN has no nearer end and gives the default 120. A note is written
    // only when the value was changed, so 15 passes without one.
    const Case cases[] = {{0.0, 15.0f, true},     {-30.0, 15.0f, true}, {1e12, 1800.0f, true},
                          {std::nan(""), 120.0f, true}, {std::numeric_limits<double>::infinity(), 1800.0f, true},
                          {45.0, 45.0f, false},   {15.0, 15.0f, false}};
    for (const Case& c : cases) {
        std::string note;
        EXPECT_EQ(InterRemoteConfig::SaneInterval(c.remote, &note), c.used) << c.remote;
        EXPECT_EQ(!note.empty(), c.said) << c.remote;
    }
    Load();
    // The same clamp through the whole remote chain: a fetched 0 becomes 15 and the note reaches
    // the console.
    Fetch(0.0);
    EXPECT_EQ(Pacing().interTimer, 15.0f);
    EXPECT_TRUE(console->Contains("out of range"));
}

TEST_F(InterstitialPacingTest, MinusTimerAndSetTimerChangeTheIntervalOnlyUnderTheVariant) {
    Load();
    struct Case {
        bool variant;
        float interval, minus, clampValue;
        int32_t result;
    };
    // Without the variant the interval is only cut to a whole number, 99.9 to 99. With it, minus
    // is subtracted and the result held between clampValue and 120: 60 - 50 = 10 gives 20, 150 -
    // 10 = 140 gives 120, and 100 - 10.5 = 89.5 is cut to 89.
    const Case cases[] = {{false, 120.0f, 10.0f, 20.0f, 120}, {false, 99.9f, 10.0f, 20.0f, 99},
                          {true, 60.0f, 50.0f, 20.0f, 20},    {true, 150.0f, 10.0f, 20.0f, 120},
                          {true, 100.0f, 10.5f, 20.0f, 89},   {true, 30.0f, 10.0f, 20.0f, 20}};
    for (const Case& c : cases) {
        Pacing().SetABVariant(c.variant);
        // SetTimerStart works with or without the variant, unlike SetTimer, so it can prepare both
        // kinds of case.
        Pacing().SetTimerStart(c.interval);
        EXPECT_EQ(Pacing().MinusTimer(c.minus, c.clampValue), c.result) << c.variant << " " << c.interval;
    }
    Pacing().SetABVariant(false);
    Pacing().SetTimerStart(120.0f);
    // Ignored while the variant is off; the same call takes effect once it is on.
    Pacing().SetTimer(30.0f);
    EXPECT_EQ(Pacing().interTimer, 120.0f);
    Pacing().SetABVariant(true);
    Pacing().SetTimer(30.0f);
    EXPECT_EQ(Pacing().interTimer, 30.0f);
}

// Without the reward the next show would come about 23 seconds later. The reward starts the
// interval afresh, so it comes after 120 + 3 seconds, once within the 130 watched.
TEST_F(InterstitialPacingTest, ARewardPostponesTheNextRequest) {
    Load();
    test::RunFrames(*rt, 100 * 4, 0.25f);  // 100 s into the interval
    ShowReadyRewarded("Other");
    // The reward also ends the freeze begun by the show, which ShowTimes needs in order to make
    // progress.
    services->Ads().rewarded.rewardReceived.Raise(kRewardedId, AdReward{}, Info(kRewardedId));
    const auto times = ShowTimes(130.0f);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_NEAR(times[0], 123.0f, 0.3f);
}

TEST_F(InterstitialPacingTest, RewardedRequestsNeedTheNetworkAndALoadedAd) {
    Load();
    AdvertisementManager& ads = *AdvertisementManager::Instance();
    GameObject& notice = *rt->activeScene()->FindByFileId("notice");
    struct Case {
        NetworkReachability network;
        bool loaded;
        bool served;
    };
    // Either kind of connection will do, but both a connection and a loaded ad are required.
    const Case cases[] = {{NetworkReachability::NotReachable, true, false},
                          {NetworkReachability::ReachableViaCarrierDataNetwork, false, false},
                          {NetworkReachability::ReachableViaCarrierDataNetwork, true, true},
                          {NetworkReachability::ReachableViaLocalAreaNetwork, true, true}};
    for (const Case& c : cases) {
        notice.SetActive(false);
        Network().reachability = c.network;
        // A marker to show whether the request got as far as MaxManager, which stores the
        // placement name even when no ad is ready. A refused request must therefore stop before
        // that call.
        Max().currentreward = "before";
        Ads().SetReady(kRewardedId, c.loaded);
        // The check alone shows nothing.
        EXPECT_EQ(ads.ShowRewarded("TimeFasterRW", true), c.served);
        EXPECT_EQ(Calls("ShowRewardedAd"), 0);
        // Reset so that the notice seen below can come only from the real request.
        notice.SetActive(false);
        EXPECT_EQ(ads.ShowRewarded("TimeFasterRW"), c.served);
        EXPECT_EQ(notice.activeSelf(), !c.served);
        EXPECT_EQ(Max().currentreward, c.served ? "TimeFasterRW" : "before");
        EXPECT_EQ(TimeScale(), c.served ? 0.0f : 1.0f);
        // Ends the ad so that the next case starts with time running.
        if (c.served) services->Ads().rewarded.hidden.Raise(kRewardedId, Info(kRewardedId));
        Ads().calls.clear();
    }
}

TEST_F(InterstitialPacingTest, TheDelayedRequestShowsAfterThreeSecondsUnlessStopped) {
    Load();
    AdvertisementManager& ads = *AdvertisementManager::Instance();
    Ads().SetReady(kInterId, true);
    ads.ShowInterstitial();
    // Eleven frames make 2.75 seconds, just short of the delay; the twelfth completes the 3
    // seconds.
    test::RunFrames(*rt, 11, 0.25f);
    EXPECT_EQ(Calls("ShowInterstitial"), 0);
    test::RunFrames(*rt, 1, 0.25f);
    EXPECT_EQ(Calls("ShowInterstitial"), 1);
    EXPECT_EQ(Max().currentInter, "INTER");
    services->Ads().interstitial.hidden.Raise(kInterId, Info(kInterId));

    Ads().SetReady(kInterId, true);
    ads.ShowInterstitial();
    test::RunFrames(*rt, 4, 0.25f);
    ads.StopAdTimer();
    // One second had passed before the stop. Five more go well beyond the due time, and the count
    // stays at the one show from the first half.
    test::RunFrames(*rt, 20, 0.25f);
    EXPECT_EQ(Calls("ShowInterstitial"), 1);
}

TEST_F(InterstitialPacingTest, KeysKAndFRequestAnInterstitial) {
    Load();
    for (Key key : {Key::K, Key::F}) {
        Ads().calls.clear();
        Ads().SetReady(kInterId, true);
        rt->input().FeedKey(key, true);
        rt->Frame(0.25f);
        rt->input().FeedKey(key, false);
        // The key press only starts the 3 second delay, so twelve more frames are needed. The
        // whole test lasts under 7 seconds, too short for the 120 second pacing to add a show.
        test::RunFrames(*rt, 12, 0.25f);
        EXPECT_EQ(Calls("ShowInterstitial"), 1);
        services->Ads().interstitial.hidden.Raise(kInterId, Info(kInterId));
    }
}

}  // namespace
}  // namespace fizz
