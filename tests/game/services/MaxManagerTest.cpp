// The ad mediation link, driven through the recording service: start-up order, the shared retry
// counter's back-off, the placement dispatch, the analytics events, time scale and kept state.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/media/AudioSource.h"
#include "game/core/RewardedStrings.h"
#include "game/core/Subscriptions.h"
#include "game/services/AdEventInfo.h"
#include "tests/game/services/AdTestScene.h"

namespace fizz {
namespace {

using test::kInterId;
using test::kRewardedId;

// Checks MaxManager from both sides: tests call its show methods, raise the service's callbacks,
// and compare the recorded calls, analytics events, time scale and stored values. Load comes first
// in each fixture test, since it creates the manager and sends the start-up calls. The usual path
// is to set readiness, show an ad, then raise hidden, displayFailed or rewardReceived to end it.
// Both ad formats share the retry counter and the game's time scale, so several tests mix the two.
class MaxManagerTest : public test::AdFixture {};

TEST_F(MaxManagerTest, StartsTheServiceInOrderWithTheHandlersOfEachFormat) {
    Load();
    // Entries are compared as prefixes, so details after them are free. The key appears only as
    // its length, 3 for the one set in the fixture.
    const std::vector<std::string> expected = {
        "SetSdkKey <set, 3 characters>", "InitializeSdk", std::string("LoadInterstitial ") + kInterId,
        std::string("ShowBanner ") + test::kBannerId, std::string("LoadRewardedAd ") + kRewardedId,
        "SetDataProcessingOptions"};
    // Fatal on purpose: the loop below indexes the calls by the expected count. Further calls
    // after these are allowed.
    ASSERT_GE(Ads().calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Ads().calls[i].rfind(expected[i], 0), 0u) << Ads().calls[i];
    ASSERT_EQ(Ads().dataProcessingOptions.size(), 1u);
    EXPECT_TRUE(Ads().dataProcessingOptions[0].empty());
    // A single handler per event matters, because a second one would handle each closing or reward
    // twice.
    EXPECT_EQ(services->Ads().interstitial.hidden.Count(), 1u);
    EXPECT_EQ(services->Ads().rewarded.rewardReceived.Count(), 1u);
    // The key never reaches the console.
    EXPECT_FALSE(console->Contains("key "));
}

TEST_F(MaxManagerTest, LoadFailuresOfBothFormatsShareOneBackOffThatASuccessResets) {
    Load();
    // A quarter of a second is exact in binary, so the summed waits can be compared with whole
    // seconds.
    constexpr float kStep = 0.25f;
    // Raises a load failure and returns the scaled seconds until the matching load is asked again.
    auto retryDelay = [&](bool interstitial) {
        const std::string call = interstitial ? std::string("LoadInterstitial ") : std::string("LoadRewardedAd ");
        const int before = Calls(call);
        if (interstitial)
            services->Ads().interstitial.loadFailed.Raise(kInterId, AdErrorInfo{204, "no fill"});
        else
            services->Ads().rewarded.loadFailed.Raise(kRewardedId, AdErrorInfo{204, "no fill"});
        float waited = 0.0f;
        // The limit lies well above the longest expected wait of 64 seconds and keeps a retry that
        // never comes from looping forever.
        while (Calls(call) == before && waited < 200.0f) {
            rt->Frame(kStep);
            waited += kStep;
        }
        return waited;
    };
    struct Step {
        bool interstitial;
        float delay;
    };
    // The delay is 2 to the power of the attempt number, whichever format failed: three
    // interstitial failures wait 2, 4 and 8 seconds, and the rewarded one that follows is the
    // fourth attempt and waits 16.
    const Step steps[] = {{true, 2}, {true, 4}, {true, 8}, {false, 16}};
    for (const Step& s : steps) EXPECT_FLOAT_EQ(retryDelay(s.interstitial), s.delay);
    // A rewarded load succeeds, yet the interstitial failure that comes next is back at 2 seconds
    // as well.
    services->Ads().rewarded.loaded.Raise(kRewardedId, Info(kRewardedId));
    // The sixth failure waits 64 seconds and so does the seventh, because the exponent stops at 6.
    // The counter itself goes on to 7.
    const Step after[] = {{true, 2}, {false, 4}, {true, 8}, {true, 16}, {false, 32}, {true, 64}, {true, 64}};
    for (const Step& s : after) EXPECT_FLOAT_EQ(retryDelay(s.interstitial), s.delay);
    EXPECT_EQ(Max().retryAttempt, 7);
}

TEST_F(MaxManagerTest, ARetryDueDuringAnAdWaitsUntilTimeRunsAgain) {
    Load();
    services->Ads().interstitial.loadFailed.Raise(kInterId, AdErrorInfo{});
    // Taken after the failure, so it holds the start-up load and not the retry.
    const int before = Calls("LoadInterstitial ");
    rt->time().SetTimeScale(0.0f);
    // The wait is counted in scaled time, so at scale 0 no number of frames brings the retry
    // closer.
    test::RunFrames(*rt, 600);
    EXPECT_EQ(Calls("LoadInterstitial "), before);
    rt->time().SetTimeScale(1.0f);
    test::RunFrames(*rt, 130);
    // Exactly one more load: the frozen frames are not made up for with extra requests.
    EXPECT_EQ(Calls("LoadInterstitial "), before + 1);
}

TEST_F(MaxManagerTest, TheRewardGoesByPlacementName) {
    Load();
    struct Heard {
        // -1 stands for an event that was not heard, which the real value of 120 cannot be
        // confused with.
        float doubled = -1, profit = -1;
        int gold = 0;
        void Doubled(float s) { doubled = s; }
        void Profit(float s) { profit = s; }
        void Gold() { ++gold; }
    } heard;
    // References to the handler's own fields, so resetting them between cases also resets what the
    // subscriptions write to.
    float& doubled = heard.doubled;
    float& profit = heard.profit;
    int& gold = heard.gold;
    int actions = 0;
    Subscriptions subs;
    subs.Add(Bus().OnTimeDoubled, &heard, &Heard::Doubled);
    subs.Add(Bus().OnProfitDoubled, &heard, &Heard::Profit);
    subs.Add(Bus().OnGoldManRWCallBack, &heard, &Heard::Gold);
    struct Case {
        const char* placement;
        float doubled, profit;
        int gold, actions;
    };
    // The first three names raise one bus event each, the two timed ones with 120. Only
    // "UpgradePanelRW" runs the callback, although each case passes one. Names are matched with
    // their case, so the lower-case form does nothing, like an unknown name.
    const Case cases[] = {
        {"TimeFasterRW", 120.0f, -1, 0, 0},   {"IncomeDoubledRW", -1, 120.0f, 0, 0},
        {"RichManRWTag", -1, -1, 1, 0},       {"UpgradePanelRW", -1, -1, 0, 1},
        {"upgradepanelrw", -1, -1, 0, 0},     {"Unknown", -1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        doubled = profit = -1;
        gold = actions = 0;
        // Cleared for each case so that the event list below holds this reward alone.
        Analytics().events.clear();
        Ads().SetReady(kRewardedId, true);
        Max().ShowRewarded([&] { ++actions; }, c.placement);
        services->Ads().rewarded.rewardReceived.Raise(kRewardedId, AdReward{}, Info(kRewardedId));
        EXPECT_EQ(doubled, c.doubled);
        EXPECT_EQ(profit, c.profit);
        EXPECT_EQ(gold, c.gold);
        EXPECT_EQ(actions, c.actions);
        // Whatever the name, the reward is reported.
        EXPECT_EQ(EventNames(), std::vector<std::string>{"AdComplete"});
    }
}

TEST_F(MaxManagerTest, ARequestWithNoAdReadyKeepsTheCallbackOfTheLastShownAd) {
    Load();
    std::vector<int> ran;
    // Shows an ad without a callback, which also uses up the readiness; hence the SetReady that
    // follows.
    ShowReadyRewarded("x");  // nothing registered yet
    Ads().SetReady(kRewardedId, true);
    Max().ShowRewarded([&] { ran.push_back(1); }, "UpgradePanelRW");
    Max().ShowRewarded([&] { ran.push_back(2); }, "UpgradePanelRW");  // none ready: not replaced
    EXPECT_EQ(Max().currentreward, "UpgradePanelRW");
    // Callback 1 belongs to the ad that was really shown. The later request found none ready, so
    // its callback 2 must not run in its place.
    services->Ads().rewarded.rewardReceived.Raise(kRewardedId, AdReward{}, Info(kRewardedId));
    EXPECT_EQ(ran, std::vector<int>{1});
}

TEST_F(MaxManagerTest, EachAdStepSendsItsEventWithItsPropertiesInOrder) {
    Load();
    // Set directly because no ad is shown here; the callbacks are raised on their own. The revenue
    // and completion events take their RewardName from it.
    Max().currentreward = "TimeFasterRW";
    auto& i = services->Ads().interstitial;
    auto& r = services->Ads().rewarded;
    // The order of these calls is the order of the expected table. A display failure is named by
    // format: "AdFailedToDisplay" for an interstitial, "AdFail" for a rewarded ad.
    i.displayed.Raise(kInterId, Info(kInterId));
    i.displayFailed.Raise(kInterId, AdErrorInfo{-23, "display failed"}, Info(kInterId));
    r.displayFailed.Raise(kRewardedId, AdErrorInfo{-23, "gone"}, Info(kRewardedId));
    r.clicked.Raise(kRewardedId, Info(kRewardedId));
    r.revenuePaid.Raise(kRewardedId, Info(kRewardedId));
    r.rewardReceived.Raise(kRewardedId, AdReward{}, Info(kRewardedId));
    // Steps that send nothing.
    i.clicked.Raise(kInterId, Info(kInterId));
    r.displayed.Raise(kRewardedId, Info(kRewardedId));

    using KeyList = std::vector<std::string>;
    struct Expected {
        const char* name;
        KeyList keys;
    };
    // The revenue and completion events share one layout. Order counts here, since the keys are
    // compared as a list.
    const KeyList revenueKeys = {"RewardName", "Provider", "AdType", "AdUnitId", "Revenue", "AdImpressionId"};
    const Expected expected[] = {
        {"AdShow", {"Provider", "AdType", "AdUnitId", "AdImpressionId"}},
        {"AdFailedToDisplay", {"Reward", "Provider", "AdType", "Reason"}},
        {"AdFail", {"Reward", "Provider", "AdType", "Reason"}},
        {"AdClick", {"Provider", "AdType", "AdUnitId", "Revenue", "AdImpressionId"}},
        {"AdRevenue", revenueKeys},
        {"AdComplete", revenueKeys},
    };
    const auto& events = Analytics().events;
    // Must stop the test on a mismatch, because the loop and the lookups below use the event
    // number as an index.
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t n = 0; n < events.size(); ++n) {
        EXPECT_EQ(events[n].name, expected[n].name);
        EXPECT_EQ(Keys(events[n].properties), expected[n].keys) << events[n].name;
    }
    // The failures carry the unit id under "Reward" and the error message as the reason.
    EXPECT_EQ(std::get<std::string>(*events[1].properties.Find("Reward")), kInterId);
    EXPECT_EQ(std::get<std::string>(*events[1].properties.Find("Reason")), "display failed");
    EXPECT_EQ(std::get<std::string>(*events[1].properties.Find("AdType")), "interstitial");
    EXPECT_EQ(std::get<std::string>(*events[2].properties.Find("Reward")), kRewardedId);
    EXPECT_EQ(std::get<std::string>(*events[2].properties.Find("AdType")), "rewarded");
    // The provider is the third field of the ad info, not the network name in the second.
    EXPECT_EQ(std::get<std::string>(*events[0].properties.Find("Provider")), "local_placement");
    EXPECT_EQ(std::get<std::string>(*events[4].properties.Find("RewardName")), "TimeFasterRW");
    // std::get throws if the value is held as another type, so this also checks that revenue is
    // sent as a number.
    EXPECT_EQ(std::get<double>(*events[3].properties.Find("Revenue")), 0.25);
}

TEST_F(MaxManagerTest, AnAdFreezesTimeAndItsEndRestoresOneOrOneAndAHalfUnderDoubleSpeed) {
    Load();
    struct Case {
        bool doubled;
        bool interstitial;
        int ending;  // 0 hidden, 1 display failed, 2 reward
        float restored;
    };
    // An interstitial has no reward ending, so it uses codes 0 and 1 only. Each ending gives 1.5
    // while the doubled flag is set; the plain value of 1 is checked for a hidden ad of each
    // format.
    const Case cases[] = {{false, true, 0, 1.0f}, {true, true, 0, 1.5f}, {true, true, 1, 1.5f},
                          {false, false, 0, 1.0f}, {true, false, 0, 1.5f}, {true, false, 1, 1.5f},
                          {true, false, 2, 1.5f}};
    for (const Case& c : cases) {
        // Set before the ad is shown, so it holds for the whole ad, including the moment when time
        // is restored.
        RewardedStrings::Of(*rt).isRewardedDoubledState = c.doubled;
        auto& ads = services->Ads();
        if (c.interstitial) {
            Ads().SetReady(kInterId, true);
            Max().ShowInter("INTER");
            EXPECT_EQ(TimeScale(), 0.0f);
            if (c.ending == 0) ads.interstitial.hidden.Raise(kInterId, Info(kInterId));
            else ads.interstitial.displayFailed.Raise(kInterId, AdErrorInfo{}, Info(kInterId));
        } else {
            ShowReadyRewarded("Other");
            EXPECT_EQ(TimeScale(), 0.0f);
            if (c.ending == 0) ads.rewarded.hidden.Raise(kRewardedId, Info(kRewardedId));
            else if (c.ending == 1) ads.rewarded.displayFailed.Raise(kRewardedId, AdErrorInfo{}, Info(kRewardedId));
            else ads.rewarded.rewardReceived.Raise(kRewardedId, AdReward{}, Info(kRewardedId));
        }
        EXPECT_EQ(TimeScale(), c.restored) << c.doubled << c.interstitial << c.ending;
    }
}

// The two show methods differ when no ad is ready: ShowInter leaves its name untouched, while
// ShowRewarded stores the new one before it gives up. Neither freezes time.
TEST_F(MaxManagerTest, NoAdReadyChangesNothingButTheRewardedName) {
    Load();
    Max().currentInter = "before";
    Max().ShowInter("INTER");
    Max().ShowRewarded("TimeFasterRW");
    EXPECT_EQ(Max().currentInter, "before");
    EXPECT_EQ(Max().currentreward, "TimeFasterRW");
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_EQ(Calls("Show"), 1);  // the banner only
}

TEST_F(MaxManagerTest, ClosingAnInterPlacementCountsItOthersDoNot) {
    Load();
    auto close = [&](const char* placement) {
        Ads().SetReady(kInterId, true);
        Max().ShowInter(placement);
        services->Ads().interstitial.hidden.Raise(kInterId, Info(kInterId));
    };
    close("INTER");
    // The default of -1 tells a missing entry from a stored 0. Here the first close must have
    // written 1.
    EXPECT_EQ(prefs->GetInt(MaxManager::kInterCountKey, -1), 1);
    close("Other");
    close("INTER");
    // Three closes, but only two under "INTER", so the stored count is 2.
    EXPECT_EQ(prefs->GetInt(MaxManager::kInterCountKey, -1), 2);
}

TEST_F(MaxManagerTest, ARewardedLoadFailureUnderAnInterstitialKeepsTheGameFrozen) {
    Load();
    Ads().SetReady(kInterId, true);
    Max().ShowInter("INTER");
    // A failed load is not the end of an ad. Restoring time here would let the game run under the
    // interstitial that is still open.
    services->Ads().rewarded.loadFailed.Raise(kRewardedId, AdErrorInfo{});
    EXPECT_EQ(TimeScale(), 0.0f);
    services->Ads().interstitial.hidden.Raise(kInterId, Info(kInterId));
    // With no ad open, the same failure leaves time at its normal speed.
    services->Ads().rewarded.loadFailed.Raise(kRewardedId, AdErrorInfo{});
    EXPECT_EQ(TimeScale(), 1.0f);
}

TEST_F(MaxManagerTest, TheBannerIsCreatedWithFullColourComponents) {
    Load();
    // Called directly, as start-up only asks to show the banner. The counts of one below therefore
    // come from this call alone.
    Max().InitializeBannerAds();
    ASSERT_EQ(Ads().bannerColors.size(), 1u);
    const AdColor c = Ads().bannerColors[0];
    // Components are handed over on a scale up to 255, not as fractions of 1.
    EXPECT_EQ(c.r, 255.0f);
    EXPECT_EQ(c.g, 255.0f);
    EXPECT_EQ(c.b, 255.0f);
    EXPECT_EQ(c.a, 255.0f);
    EXPECT_EQ(Calls("CreateBanner "), 1);
    EXPECT_EQ(Calls("LoadBanner "), 1);
}

TEST_F(MaxManagerTest, IsKeptAcrossLoadsAndASecondSceneKeepsOnlyTheFirst) {
    Load();
    MaxManager* first = &Max();
    // A recognisable value: it survives the second load only if the same manager is kept.
    first->retryAttempt = 3;
    RewardedStrings::Of(*rt).isRewardedDoubledState = true;
    // Left frozen and doubled on purpose, so that the load has something to reset.
    rt->time().SetTimeScale(0.0f);
    Load(test::AdScene(), 2);
    // Gives the second scene's own manager time to be removed before the search.
    test::RunFrames(*rt, 2);
    EXPECT_EQ(MaxManager::Instance(), first);
    EXPECT_EQ(first->retryAttempt, 3);
    // The kept manager is not part of the active scene, so finding none there means the newcomer
    // is gone as well.
    EXPECT_EQ(rt->activeScene()->FindObjectOfType<MaxManager>(), nullptr);
    // The load reset the time scale and the doubled flag; the handlers are those of the first only.
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_FALSE(RewardedStrings::Of(*rt).isRewardedDoubledState);
    // Still one handler and one start of the service: the second manager neither added its own nor
    // took away those of the first.
    EXPECT_EQ(services->Ads().interstitial.hidden.Count(), 1u);
    EXPECT_EQ(Calls("InitializeSdk"), 1);
}

// The impression id depends on the second alone, so two ads of different types within the same
// second share it. It cannot serve as a unique key.
TEST(AdEventInfoTest, ImpressionIdsOfOneSecondAreEqualAndTypesAreKept) {
    const AdEventInfo a("p", "interstitial", "u", int64_t{1700000000});
    const AdEventInfo b("p", "rewarded", "u", 0.5, int64_t{1700000000});
    EXPECT_EQ(a.GetEventProp().Find("AdImpressionId")->index(), 2u);
    // Compares the variants themselves, so both the held type and the value have to agree.
    EXPECT_EQ(*a.GetEventProp().Find("AdImpressionId"), *b.GetEventProp().Find("AdImpressionId"));
    EXPECT_EQ(std::get<double>(*b.GetEventProp().Find("Revenue")), 0.5);
    EXPECT_EQ(b.adUnitId, "u");
}

}  // namespace
}  // namespace fizz

namespace fizz {
namespace {

// The audio around an ad: what played is stopped and listed; a reward or an "INTER" close starts
// the list again from the beginning, a display failure leaves it stopped.
TEST_F(MaxManagerTest, AnAdStopsThePlayingAudioAndItsEndStartsItAgain) {
    // Two sources share one clip: "music" loops and plays from the start, while "late" stays
    // silent until the test plays it.
    nlohmann::json scene = test::AdScene();
    scene["assets"] = {{"song", {{"type", "AudioClip"}, {"fields", {{"length", 100.0}}}}}};
    scene["objects"].push_back({{"id", "music"},
                                {"behaviours",
                                 {{{"type", "AudioSource"},
                                   {"fields", {{"clip", "asset:song"}, {"loop", true}, {"playOnAwake", true}}}}}}});
    scene["objects"].push_back(
        {{"id", "late"}, {"behaviours", {{{"type", "AudioSource"}, {"fields", {{"clip", "asset:song"}}}}}}});
    Load(scene);
    AudioSource& music = *test::Find<AudioSource>(*rt, "music");
    AudioSource& late = *test::Find<AudioSource>(*rt, "late");
    ASSERT_TRUE(music.isPlaying());

    Ads().SetReady(kInterId, true);
    Max().ShowInter("Other");
    EXPECT_FALSE(music.isPlaying());
    services->Ads().interstitial.displayFailed.Raise(kInterId, AdErrorInfo{}, Info(kInterId));
    EXPECT_FALSE(music.isPlaying());  // stays stopped after a failed display
    // Only the music is listed, since "late" was not playing when the ad came up. The entry
    // outlives the failed display, so a later ad's end can still start it.
    EXPECT_EQ(Max().allAudioSourcesStopped.size(), 1u);

    ShowReadyRewarded("Other");
    late.Play();  // starts while the ad is up, still playing when it ends
    // The serial grows with each start, which tells a true restart from a source that simply kept
    // playing.
    const uint64_t starts = music.startSerial();
    // The music was stopped by the earlier interstitial, not by this ad, yet this reward brings it
    // back.
    services->Ads().rewarded.rewardReceived.Raise(kRewardedId, AdReward{}, Info(kRewardedId));
    EXPECT_TRUE(music.isPlaying());
    EXPECT_GT(music.startSerial(), starts);
    EXPECT_TRUE(late.isPlaying());
    // Its own Play was the first start, so a serial of 2 or more proves that the end of the ad
    // started it again.
    EXPECT_GE(late.startSerial(), 2u);  // started again from its beginning
    // The list is emptied once its sources are started, so the next ad begins with a clean one.
    EXPECT_TRUE(Max().allAudioSourcesStopped.empty());
}

}  // namespace
}  // namespace fizz
