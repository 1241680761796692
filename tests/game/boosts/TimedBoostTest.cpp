// The timed boosts: which button a scene start offers, the free first use, runs bought by ads
// through the ad layer's recorders, the extension, the countdown on real time and its label, and
// each boost's effect switched on for the run and exactly off after it.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/widgets/Widgets.h"
#include "game/boosts/TimedBoosts.h"
#include "game/core/PlayStats.h"
#include "game/core/RewardedStrings.h"
#include "tests/game/services/AdTestScene.h"

namespace fizz {
namespace {

using nlohmann::json;
using test::kRewardedId;

// Builds one boost object with all the children its fields refer to. Ids share a prefix, so for
// "speed" the children are speedAd, speedFree, speedIdle, speedLabel and speedTicket, and the
// fixture's helpers rely on that naming. The ticket starts inactive, so a test that finds it shown
// knows that the boost switched it on.
json Boost(const std::string& type, const std::string& id, bool firstFree) {
    // The click is wired through a scene reference to the boost's own behaviour: for "speed" the
    // Ad button targets "@speed/DoubledTimeRW" and calls OnAdButtonClicked. Pressing it therefore
    // exercises the same path as a tap.
    auto button = [&](const std::string& name, const std::string& call) {
        return json{{"id", id + name},
                    {"behaviours",
                     {{{"type", "Button"}, {"fields", {{"onClick", {{{"target", "@" + id + "/" + type}, {"call", call}}}}}}}}}};
    };
    return {{"id", id},
            {"behaviours",
             {{{"type", type},
               {"fields",
                {{"adButton", "@" + id + "Ad/Button"},
                 {"freeButton", "@" + id + "Free/Button"},
                 {"tmBoost", "@" + id + "Idle"},
                 {"tmpro", "@" + id + "Label/Label"},
                 {"ticket", "@" + id + "Ticket"},
                 {"firstFree", firstFree}}}}}},
            {"children",
             {button("Ad", "OnAdButtonClicked"),
              button("Free", "OnFreeButtonClicked"),
              {{"id", id + "Idle"}},
              {{"id", id + "Label"}, {"behaviours", {{{"type", "Label"}}}}},
              {{"id", id + "Ticket"}, {"active", false}}}}};
}

json BoostScene(bool firstFree = true) {
    json scene = test::AdScene();
    scene["objects"].push_back(Boost("DoubledTimeRW", "speed", firstFree));
    scene["objects"].push_back(Boost("DoubleIncomeRW", "income", firstFree));
    return scene;
}

class TimedBoostTest : public test::AdFixture {
protected:
    // Can be called twice in one test: the saved preferences carry over to the second load, which
    // is how the tests check that a used free run stays used. The single frame lets the new scene
    // settle before anything is asserted.
    void LoadBoosts(bool firstFree = true) {
        Load(BoostScene(firstFree));
        rt->Frame(test::kFrameStep);
    }
    GameObject* Obj(const std::string& id) { return rt->activeScene()->FindByFileId(id); }
    bool Shown(const std::string& id) { return Obj(id)->activeInHierarchy(); }
    std::string Label(const std::string& id) { return Obj(id + "Label")->GetComponent<fizz::Label>()->text; }
    // Looks the boost up by its base class, so one helper serves both boost types. Inside the
    // fixture this name hides the free function Boost that builds the JSON.
    TimedRWBaseClass& Boost(const std::string& id) { return *Obj(id)->GetComponent<TimedRWBaseClass>(); }
    bool Press(const std::string& id) { return Obj(id)->GetComponent<Button>()->Press(); }
    // Plays the end of a watched ad: the reward is raised first, then the ad is hidden.
    void CompleteRewarded() {
        services->Ads().rewarded.rewardReceived.Raise(kRewardedId, AdReward{}, Info(kRewardedId));
        services->Ads().rewarded.hidden.Raise(kRewardedId, Info(kRewardedId));
    }
    // Runs frames until the boost has at most `seconds` left.
    void RunUntilLeft(const std::string& id, float seconds) {
        // A fatal assertion leaves only this helper, not the calling test, so after a timeout the
        // test still runs on to its own checks.
        ASSERT_TRUE(test::RunUntil(*rt, [&] { return Boost(id).remainingTime <= seconds; }, 200.0f));
    }
};

// Fractions are cut, not rounded, so 59.98 reads 00:59. 3700 seconds are 1 h 1 min 40 s and read
// 01:40. Values just below zero must not print a minus sign.
TEST(CountdownText, MinutesAndWholeSecondsWithTheHoursDropped) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {
        {59.98f, "00:59"}, {149.98f, "02:29"}, {3700.0f, "01:40"}, {0.5f, "00:00"}, {-0.01f, "00:00"}, {600.0f, "10:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(TimedRWBaseClass::CountdownText(c.seconds), c.text) << c.seconds;
}

TEST_F(TimedBoostTest, TheFreeUseRunsSixtySecondsOnceAndItsButtonNeverReturns) {
    LoadBoosts();
    EXPECT_TRUE(Shown("speedFree"));
    EXPECT_FALSE(Shown("speedAd"));
    EXPECT_FALSE(Shown("speedLabel"));
    EXPECT_TRUE(Press("speedFree"));
    EXPECT_FALSE(Press("speedFree"));  // a second tap in the same frame finds it gone
    // No frame has run since the press, so the press itself has to fill in the label, which
    // already reads just under the full minute.
    EXPECT_EQ(Label("speed"), "00:59");
    EXPECT_TRUE(Shown("speedTicket"));
    EXPECT_TRUE(Shown("speedAd"));
    EXPECT_FALSE(Shown("speedIdle"));
    EXPECT_EQ(prefs->GetInt("FirstTimeDoubleTime"), 1);
    // Each boost keeps its own first-use key, so spending the speed boost's free run leaves the
    // income boost's on offer, as the reload below confirms.
    EXPECT_FALSE(prefs->HasKey("DoubleIncomeFirstTime"));
    LoadBoosts();
    EXPECT_FALSE(Shown("speedFree"));
    EXPECT_TRUE(Shown("speedAd"));
    EXPECT_TRUE(Shown("incomeFree"));
}

TEST_F(TimedBoostTest, WithoutTheDesignersFreeUseOnlyTheAdButtonShows) {
    LoadBoosts(false);
    EXPECT_FALSE(Shown("speedFree"));
    EXPECT_TRUE(Shown("speedAd"));
}

TEST_F(TimedBoostTest, ARunBoughtByAnAdAlsoMarksTheFirstUse) {
    LoadBoosts();
    Ads().SetReady(kRewardedId, true);
    // The handler is called directly because the ad button is hidden while the free use is still
    // on offer, and pressing a hidden button does nothing.
    Boost("income").OnAdButtonClicked();
    CompleteRewarded();
    EXPECT_TRUE(Boost("income").IsRunning());
    EXPECT_FLOAT_EQ(RewardedStrings::Of(*rt).PriceMultiplier, 2.0f);
    LoadBoosts();
    EXPECT_FALSE(Shown("incomeFree"));
}

TEST_F(TimedBoostTest, AnAdWithThirtySecondsLeftExtendsTheRunToAboutOneHundredAndFifty) {
    LoadBoosts();
    Press("speedFree");
    RunUntilLeft("speed", 30.0f);
    Ads().SetReady(kRewardedId, true);
    EXPECT_TRUE(Press("speedAd"));
    CompleteRewarded();
    rt->Frame(test::kFrameStep);
    EXPECT_EQ(Label("speed"), "02:29");
    // 30 seconds left plus the ad's 120 make 150. The tolerance covers the frame by which the wait
    // can overshoot and the one run after the ad, about 0.03 s together; that frame is also why
    // the label reads 02:29 and not 02:30.
    EXPECT_NEAR(Boost("speed").remainingTime, 150.0f, 0.1f);
}

TEST_F(TimedBoostTest, TheCountdownStandsStillWhileAnAdHoldsTheTimeScaleAtZero) {
    LoadBoosts();
    Press("incomeFree");
    test::RunFrames(*rt, 90);
    const float left = Boost("income").remainingTime;
    const std::string label = Label("income");
    Ads().SetReady(kRewardedId, true);
    // The ad is shown for another placement, so no boost is being bought and only the stopped time
    // scale can affect the countdown.
    Max().ShowRewarded("Other");
    // Fatal on purpose: if the scale were not zero, the frames below would say nothing about a
    // paused game.
    ASSERT_EQ(TimeScale(), 0.0f);
    test::RunFrames(*rt, 600);
    EXPECT_EQ(Boost("income").remainingTime, left);
    EXPECT_EQ(Label("income"), label);
}

TEST_F(TimedBoostTest, EachEffectHoldsForTheWholeRunAndEndsExactly) {
    LoadBoosts();
    Press("speedFree");
    Press("incomeFree");
    EXPECT_EQ(TimeScale(), 1.5f);
    EXPECT_TRUE(RewardedStrings::Of(*rt).isRewardedDoubledState);
    EXPECT_EQ(RewardedStrings::Of(*rt).PriceMultiplier, 2.0f);
    // The countdown runs on real time: 60 seconds at 1/60 s a frame, whatever the scale.
    test::RunFrames(*rt, 3590);
    // 3590 frames are about 59.8 real seconds. Had the countdown followed the 1.5 time scale, it
    // would have ended after 40 seconds, or 2400 frames, and this check would fail.
    EXPECT_TRUE(Boost("speed").IsRunning());
    EXPECT_EQ(TimeScale(), 1.5f);
    // 3610 frames in total are about 60.2 seconds, just past the end of both runs.
    test::RunFrames(*rt, 20);
    EXPECT_FALSE(Boost("speed").IsRunning());
    EXPECT_FALSE(Boost("income").IsRunning());
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_FALSE(RewardedStrings::Of(*rt).isRewardedDoubledState);
    EXPECT_EQ(RewardedStrings::Of(*rt).PriceMultiplier, 1.0f);
    EXPECT_TRUE(Shown("speedIdle"));
    EXPECT_FALSE(Shown("speedTicket"));
    EXPECT_FALSE(Shown("speedLabel"));
    // The statistics are keyed by type name and count real seconds: 60, not the 90 that the raised
    // time scale would give. The tolerance is three frames.
    EXPECT_NEAR(PlayStats::Current()->boostSeconds["DoubledTimeRW"], 60.0, 0.05);
    EXPECT_NEAR(PlayStats::Current()->boostSeconds["DoubleIncomeRW"], 60.0, 0.05);
}

TEST_F(TimedBoostTest, HidingARunningBoostSwitchesItsEffectOff) {
    LoadBoosts();
    Press("speedFree");
    Obj("speed")->SetActive(false);
    // Checked without running a frame, so the effect has to be undone by the deactivation itself.
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_FALSE(RewardedStrings::Of(*rt).isRewardedDoubledState);
    EXPECT_FALSE(Boost("speed").IsRunning());
}

TEST_F(TimedBoostTest, ABrokenRunLengthIsIgnored) {
    LoadBoosts();
    // The lengths are raised on the bus directly, without an ad or button. An infinite length
    // would never count down to zero, and every ordered comparison with NaN is false, so a test
    // for "time is up" would never succeed.
    Bus().TimeDoubled(std::numeric_limits<float>::infinity());
    Bus().ProfitMultiplied(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(Boost("speed").IsRunning());
    EXPECT_FALSE(Boost("income").IsRunning());
}

}  // namespace
}  // namespace fizz
