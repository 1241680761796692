// The local ad mediation provider (loads, shows, failures, the ad on screen, banners) and the
// ad recorder.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/services/LocalAdMediation.h"
#include "engine/services/NetworkReachability.h"

namespace fizz {
namespace {

// Exercises the local ad provider on a queue whose clock the tests move by hand, so each delay can
// be checked on both sides of its limit. Requests go in through the provider, results come out as
// events when the queue advances, and Hook turns those events into log lines that are compared as
// a whole, which checks order and count together. An Advance of zero delivers what is already due
// without letting time pass. The recording service at the end takes the same Hook but has its
// events raised directly by the test.
const std::string kInter = "1111111111111111";
const std::string kRewarded = "2222222222222222";
const std::string kBanner = "3333333333333333";

// Every callback of the provider as one line, in the order they arrive.
void Hook(AdMediationService& ads, std::vector<std::string>& log) {
    // Each factory returns a handler that holds `log` by reference and `what` as a pointer. The
    // labels are string literals, so the pointer stays valid after Hook returns; a temporary
    // string's buffer would not.
    auto info = [&log](const char* what) {
        return [&log, what](const std::string& unit, const AdInfo&) {
            log.push_back(std::string(what) + " " + unit);
        };
    };
    // An empty unit leaves two spaces before the code, as in "interstitial.loadFailed  -5603",
    // which the expected lines below rely on.
    auto error = [&log](const char* what) {
        return [&log, what](const std::string& unit, const AdErrorInfo& e) {
            log.push_back(std::string(what) + " " + unit + " " + std::to_string(e.code));
        };
    };
    // The message is logged as well because code -23 stands for two cases here, a failed display
    // and a screen that is already taken, and only the text tells them apart.
    auto displayError = [&log](const char* what) {
        return [&log, what](const std::string& unit, const AdErrorInfo& e, const AdInfo&) {
            log.push_back(std::string(what) + " " + unit + " " + std::to_string(e.code) + " " + e.message);
        };
    };
    ads.sdkInitialized.Add([&log] { log.push_back("sdkInitialized"); });
    ads.interstitial.loaded.Add(info("interstitial.loaded"));
    ads.interstitial.loadFailed.Add(error("interstitial.loadFailed"));
    ads.interstitial.displayed.Add(info("interstitial.displayed"));
    ads.interstitial.clicked.Add(info("interstitial.clicked"));
    ads.interstitial.hidden.Add(info("interstitial.hidden"));
    ads.interstitial.displayFailed.Add(displayError("interstitial.displayFailed"));
    ads.rewarded.loaded.Add(info("rewarded.loaded"));
    ads.rewarded.loadFailed.Add(error("rewarded.loadFailed"));
    ads.rewarded.displayed.Add(info("rewarded.displayed"));
    ads.rewarded.clicked.Add(info("rewarded.clicked"));
    ads.rewarded.revenuePaid.Add(info("rewarded.revenuePaid"));
    ads.rewarded.hidden.Add(info("rewarded.hidden"));
    ads.rewarded.displayFailed.Add(displayError("rewarded.displayFailed"));
    ads.rewarded.rewardReceived.Add([&log](const std::string& unit, const AdReward& r, const AdInfo&) {
        log.push_back("rewarded.rewardReceived " + unit + " " + r.label + " " + std::to_string(r.amount));
    });
    ads.banner.loaded.Add(info("banner.loaded"));
    ads.banner.loadFailed.Add(error("banner.loadFailed"));
}

class LocalAdMediationTest : public ::testing::Test {
protected:
    // The delays all differ, so the moment a callback arrives shows which timer caused it. Both
    // failure rates are zero, so loads and displays succeed unless a test raises a rate before
    // calling Make.
    LocalAdMediationTest() {
        console.AddSink(sink);
        settings.initDelaySeconds = 1.0;
        settings.loadDelaySeconds = 2.0;
        settings.loadFailureRate = 0.0;
        settings.displayFailureRate = 0.0;
        settings.interstitialShowSeconds = 5.0;
        settings.rewardedShowSeconds = 15.0;
        settings.networkPlacement = "placement-7";
        settings.revenue = 0.25;
        settings.rewardLabel = "coins";
        settings.rewardAmount = 3;
    }

    // Tests change `settings` before this call. A second call destroys the former provider, so
    // references returned earlier must not be used after it, while the queue, console, network and
    // log carry on. With failure rates of 0 or 1 the outcome does not hang on the fixed 0.5 draw.
    LocalAdMediation& Make(RandomSource random = SequenceRandom({0.5f})) {
        ads = std::make_unique<LocalAdMediation>(settings, queue, std::move(random), console, &network);
        Hook(*ads, log);
        return *ads;
    }
    // Keyed, initialised and done loading `units` of each format.
    LocalAdMediation& Ready() {
        auto& a = Make();
        a.SetSdkKey(Secret(std::string(86, 'k')));
        a.InitializeSdk();
        a.LoadInterstitial(kInter);
        a.LoadRewardedAd(kRewarded);
        queue->Advance(1.0);  // the SDK is up; the loads start now
        queue->Advance(2.0);
        // Drops the initialisation and load lines, so a test that starts from Ready compares only
        // what it caused itself.
        log.clear();
        return a;
    }

    Console console;
    std::shared_ptr<CaptureSink> sink = std::make_shared<CaptureSink>();
    std::shared_ptr<CallbackQueue> queue = std::make_shared<CallbackQueue>();
    // The provider gets the address of this object. Members are destroyed in reverse order, so it
    // has to be declared before `ads` to outlive it.
    LocalReachability network{NetworkReachability::ReachableViaLocalAreaNetwork};
    LocalAdSettings settings;
    std::unique_ptr<LocalAdMediation> ads;
    std::vector<std::string> log;
};

TEST_F(LocalAdMediationTest, AnInterstitialLoadsAfterInitialisationAndHoldsTheScreenForRealSeconds) {
    auto& a = Make();
    a.SetSdkKey(Secret(std::string(86, 'k')));
    a.InitializeSdk();
    a.LoadInterstitial(kInter);  // asked before the SDK is up: it starts once it is
    a.LoadInterstitial(kInter);  // and asking again while it loads changes nothing
    // 0.99 + 0.01 reaches the 1.0 second initialisation delay, so the pair checks that nothing
    // comes early and that the callback is not late.
    queue->Advance(0.99);
    EXPECT_TRUE(log.empty());
    queue->Advance(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"sdkInitialized"}));
    // The load delay runs from the moment the SDK is up, not from the request: asked at 0, the ad
    // is ready at 1.0 + 2.0 = 3.0 seconds.
    queue->Advance(1.99);
    EXPECT_FALSE(a.IsInterstitialReady(kInter));
    queue->Advance(0.01);
    // There is a single loaded line although the load was requested twice.
    EXPECT_EQ(log, (std::vector<std::string>{"sdkInitialized", "interstitial.loaded " + kInter}));
    EXPECT_TRUE(a.IsInterstitialReady(kInter));
    EXPECT_FALSE(a.IsRewardedAdReady(kInter)) << "readiness belongs to a format";

    log.clear();
    // Showing uses up the ad inside the call, but the ad reaches the screen and raises its
    // displayed event only when the queue next advances.
    a.ShowInterstitial(kInter);
    EXPECT_FALSE(a.IsInterstitialReady(kInter)) << "a shown ad is used up";
    EXPECT_FALSE(a.OnScreen());
    queue->Advance(0.0);
    EXPECT_EQ(log, (std::vector<std::string>{"interstitial.displayed " + kInter}));
    ASSERT_TRUE(a.OnScreen());
    EXPECT_EQ(a.OnScreen()->format, AdFormat::Interstitial);
    // At 4.9 of 5.0 seconds the ad must still be up with no further event. The last 0.1 then hides
    // it without any close request.
    queue->Advance(4.9);
    EXPECT_NEAR(a.OnScreen()->secondsShown, 4.9, 1e-9);
    EXPECT_EQ(log.size(), 1u);
    queue->Advance(0.1);
    EXPECT_EQ(log.back(), "interstitial.hidden " + kInter);
    EXPECT_FALSE(a.OnScreen());
}

TEST_F(LocalAdMediationTest, ARewardedAdPaysOnDisplayAndRewardsBeforeItHides) {
    auto& a = Ready();
    AdInfo paid;
    // The log line keeps only the unit, so this extra handler saves the payment's details for the
    // checks at the end.
    a.rewarded.revenuePaid.Add([&](const std::string&, const AdInfo& info) { paid = info; });
    a.ShowRewardedAd(kRewarded);
    queue->Advance(0.0);
    // Exactly the rewarded show time. Reward and hide fall due in the same step, and the expected
    // log fixes the reward first.
    queue->Advance(15.0);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "rewarded.displayed " + kRewarded, "rewarded.revenuePaid " + kRewarded,
                       "rewarded.rewardReceived " + kRewarded + " coins 3", "rewarded.hidden " + kRewarded}));
    EXPECT_EQ(paid.adUnitId, kRewarded);
    EXPECT_EQ(paid.networkPlacement, "placement-7");
    EXPECT_DOUBLE_EQ(paid.revenue, 0.25);
}

TEST_F(LocalAdMediationTest, ThePlayerCanCloseOrTapTheAdOnScreen) {
    auto& a = Ready();
    a.ShowRewardedAd(kRewarded);
    queue->Advance(0.0);
    queue->Advance(3.0);
    a.Click();
    // The close request marks the ad as closing at once, while the hidden event waits for the next
    // advance.
    a.RequestClose();
    EXPECT_TRUE(a.OnScreen()->closing);
    queue->Advance(0.0);
    // 3 + 20 seconds is well past the 15 second show time, so a hold timer that survived the close
    // would add a reward or a second hidden line here.
    queue->Advance(20.0);
    EXPECT_EQ(
        log, (std::vector<std::string>{"rewarded.displayed " + kRewarded, "rewarded.revenuePaid " + kRewarded,
                                       "rewarded.clicked " + kRewarded, "rewarded.hidden " + kRewarded}))
        << "closed before its time: no reward, and the hold timer is gone";

    log.clear();
    a.ShowInterstitial(kInter);
    queue->Advance(0.0);
    // Two close requests before the queue advances must give one hidden event, not two.
    a.RequestClose();
    a.RequestClose();
    queue->Advance(0.0);
    EXPECT_EQ(
        log, (std::vector<std::string>{"interstitial.displayed " + kInter, "interstitial.hidden " + kInter}));
}

// One row of the failure table. `setup` runs before the provider is built and `script` after it;
// `expected` is the complete log, so an additional callback fails the row as surely as a missing
// one.
struct FailureCase {
    const char* name;
    std::function<void(LocalAdSettings&, LocalReachability&)> setup;
    std::function<void(LocalAdMediation&)> script;
    std::vector<std::string> expected;
};

TEST_F(LocalAdMediationTest, EveryFailureComesBackAsAFailureCallback) {
    const std::string key(86, 'k');
    auto keyed = [key](LocalAdMediation& a) {
        a.SetSdkKey(Secret(key));
        a.InitializeSdk();
    };
    const std::vector<FailureCase> cases = {
        {"no fill",
         [](LocalAdSettings& s, LocalReachability&) { s.loadFailureRate = 1.0; },
         [&](LocalAdMediation& a) {
             keyed(a);
             a.LoadRewardedAd(kRewarded);
         },
         {"sdkInitialized", "rewarded.loadFailed " + kRewarded + " 204"}},
        {"no network",
         [](LocalAdSettings&, LocalReachability& n) { n.SetReachability(NetworkReachability::NotReachable); },
         [&](LocalAdMediation& a) {
             // Lack of network does not stop initialisation: sdkInitialized still arrives and only
             // the load fails.
             keyed(a);
             a.LoadInterstitial(kInter);
         },
         {"sdkInitialized", "interstitial.loadFailed " + kInter + " -1009"}},
        {"no SDK key",
         [](LocalAdSettings&, LocalReachability&) {},
         [](LocalAdMediation& a) {
             // Without a key, sdkInitialized never arrives, and the load fails with the same -5601
             // as a load made before any initialisation.
             a.InitializeSdk();
             a.LoadInterstitial(kInter);
         },
         {"interstitial.loadFailed " + kInter + " -5601"}},
        {"load before initialising",
         [](LocalAdSettings&, LocalReachability&) {},
         [](LocalAdMediation& a) { a.LoadRewardedAd(kRewarded); },
         {"rewarded.loadFailed " + kRewarded + " -5601"}},
        {"empty ad unit id",
         [](LocalAdSettings&, LocalReachability&) {},
         [&](LocalAdMediation& a) {
             keyed(a);
             // An empty id is refused without waiting for the SDK, so its failure comes before
             // sdkInitialized in the expected log.
             a.LoadInterstitial("");
         },
         {"interstitial.loadFailed  -5603", "sdkInitialized"}},
        {"display failure",
         [](LocalAdSettings& s, LocalReachability&) { s.displayFailureRate = 1.0; },
         [&](LocalAdMediation& a) {
             keyed(a);
             a.LoadInterstitial(kInter);
             // Shows the ad from inside the loaded callback, so the provider has to accept a new
             // request while it is delivering an event.
             a.interstitial.loaded.Add(
                 [&a](const std::string& unit, const AdInfo&) { a.ShowInterstitial(unit); });
         },
         {"sdkInitialized", "interstitial.loaded " + kInter,
          "interstitial.displayFailed " + kInter + " -23 the ad could not be displayed"}},
        {"show with nothing loaded",
         [](LocalAdSettings&, LocalReachability&) {},
         [&](LocalAdMediation& a) {
             keyed(a);
             // Nothing has been loaded, so this fails with -24 ahead of sdkInitialized rather than
             // waiting for the SDK.
             a.ShowRewardedAd(kRewarded);
         },
         {"rewarded.displayFailed " + kRewarded + " -24 no ad is ready for this ad unit", "sdkInitialized"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Rates, network state and log are shared by all rows, so they are reset before `setup`;
        // otherwise the "no fill" rate of 1.0 would leak into the rows after it.
        settings.loadFailureRate = 0.0;
        settings.displayFailureRate = 0.0;
        network.SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        c.setup(settings, network);
        auto& a = Make();
        c.script(a);
        // Ten seconds cover the 1.0 second initialisation, the 2.0 second load and the show
        // started from the loaded handler, with time left for a stray callback to turn up.
        for (int i = 0; i < 10; ++i) queue->Advance(1.0);
        EXPECT_EQ(log, c.expected);
        // A failed display also uses up its ad, unlike a show refused because another ad holds the
        // screen, which keeps it.
        EXPECT_FALSE(a.IsInterstitialReady(kInter) || a.IsRewardedAdReady(kRewarded));
        EXPECT_FALSE(a.OnScreen());
    }
    // The services' configuration says once that no key is set; the provider adds no second line.
    EXPECT_FALSE(sink->Contains("SDK key")) << "the failures come back as callbacks, not console lines";
}

// Failures waiting at the same time each come back once, in the order they were caused, with
// their own unit and reason, also when a handler loads again and fails at once.
TEST_F(LocalAdMediationTest, FailuresWaitingTogetherComeBackInOrderEachWithItsOwnReason) {
    auto& a = Make();
    std::vector<std::string> reasons;
    bool loadedAgain = false;
    a.interstitial.loadFailed.Add([&](const std::string& unit, const AdErrorInfo& e) {
        reasons.push_back(unit + ": " + e.message);
        // The flag limits the handler to one reload. Without it each failure would request a load
        // that fails again, and the queue would never run empty.
        if (!loadedAgain && !unit.empty()) {
            loadedAgain = true;
            a.LoadInterstitial(kInter);
        }
    });
    a.LoadInterstitial(kInter);
    a.LoadInterstitial("");
    a.ShowRewardedAd(kRewarded);
    a.LoadRewardedAd(kRewarded);
    // The reload made inside the handler fails too, but its callback is left for the next advance,
    // so this step delivers exactly the four failures requested above.
    queue->Advance(0.0);
    EXPECT_EQ(log, (std::vector<std::string>{"interstitial.loadFailed " + kInter + " -5601", "interstitial.loadFailed  -5603",
                                             "rewarded.displayFailed " + kRewarded + " -24 no ad is ready for this ad unit",
                                             "rewarded.loadFailed " + kRewarded + " -5601"}));
    queue->Advance(0.0);
    EXPECT_EQ(log.back(), "interstitial.loadFailed " + kInter + " -5601");
    EXPECT_EQ(reasons, (std::vector<std::string>{kInter + ": the SDK is not initialised", ": the ad unit id is empty",
                                                 kInter + ": the SDK is not initialised"}));
    EXPECT_EQ(queue->Pending(), 0u);
}

TEST_F(LocalAdMediationTest, ASecondShowWhileAnAdIsOnScreenFailsAndLeavesTheFirst) {
    auto& a = Ready();
    a.ShowInterstitial(kInter);
    // The rewarded ad is loaded, yet it stops counting as ready as soon as another show has been
    // requested, even before that ad is on screen.
    EXPECT_FALSE(a.IsRewardedAdReady(kRewarded)) << "a show now could not display";
    a.ShowRewardedAd(
        kRewarded);  // asked before the first is even up: callbacks keep the order of the requests
    queue->Advance(0.0);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "interstitial.displayed " + kInter,
                       "rewarded.displayFailed " + kRewarded + " -23 another ad is on screen"}));
    log.clear();
    a.ShowRewardedAd(kRewarded);
    // One second is less than the 5.0 second show time, so the interstitial is still up and no
    // hidden line may appear.
    queue->Advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"rewarded.displayFailed " + kRewarded +
                                             " -23 another ad is on screen"}));
    ASSERT_TRUE(a.OnScreen());
    EXPECT_EQ(a.OnScreen()->format, AdFormat::Interstitial);
    EXPECT_FALSE(a.IsRewardedAdReady(kRewarded));

    a.RequestClose();
    bool readyWhenHidden = false;
    // Reads readiness inside the hidden handler, which requires the screen to be free before the
    // event is raised. A game can therefore show the next ad straight from this callback.
    a.interstitial.hidden.Add(
        [&](const std::string&, const AdInfo&) { readyWhenHidden = a.IsRewardedAdReady(kRewarded); });
    queue->Advance(0.0);
    EXPECT_TRUE(readyWhenHidden) << "the refused ad is still there once the screen is free";
}

TEST_F(LocalAdMediationTest, AFailedInitialisationIsTriedAgainOnceAKeyIsSet) {
    auto& a = Make();
    a.InitializeSdk();
    // The full delay passes without a key and the SDK stays down. The later attempt needs its own
    // 1.0 second before the 2.0 second load can start.
    queue->Advance(1.0);
    EXPECT_FALSE(a.IsSdkInitialized());
    a.SetSdkKey(Secret(std::string(86, 'k')));
    a.InitializeSdk();
    a.LoadRewardedAd(kRewarded);
    queue->Advance(1.0);
    queue->Advance(2.0);
    EXPECT_TRUE(a.IsSdkInitialized());
    EXPECT_TRUE(a.IsRewardedAdReady(kRewarded));
}

TEST_F(LocalAdMediationTest, TheSameSeedGivesTheSameRun) {
    // At a rate of one half the random draws decide each load, so the seed determines the log.
    settings.loadFailureRate = 0.5;
    auto run = [&] {
        log.clear();
        auto& a = Make(SeededRandom(42));
        a.SetSdkKey(Secret("k"));
        a.InitializeSdk();
        // The three handlers keep the provider busy: a failure loads again, a loaded ad is shown,
        // and a hidden ad leads to the next load.
        a.interstitial.loadFailed.Add(
            [&a](const std::string& unit, const AdErrorInfo&) { a.LoadInterstitial(unit); });
        a.interstitial.loaded.Add([&a](const std::string& unit, const AdInfo&) { a.ShowInterstitial(unit); });
        a.interstitial.hidden.Add([&a](const std::string& unit, const AdInfo&) { a.LoadInterstitial(unit); });
        a.LoadInterstitial(kInter);
        // 600 steps of 0.1 make 60 seconds. A successful round takes 2.0 to load and 5.0 to show,
        // so several fit.
        for (int i = 0; i < 600; ++i) queue->Advance(0.1);
        return log;
    };
    const auto first = run();
    // Requires at least one failure and one completed show, since two equal logs would prove
    // little if only one outcome had occurred.
    EXPECT_GT(std::count(first.begin(), first.end(), "interstitial.loadFailed " + kInter + " 204"), 0);
    EXPECT_GT(std::count(first.begin(), first.end(), "interstitial.hidden " + kInter), 0);
    EXPECT_EQ(run(), first);
}

TEST_F(LocalAdMediationTest, ABannerIsDrawnOnceCreatedLoadedAndShown) {
    auto& a = Ready();
    a.ShowBanner(kBanner);  // before it was created: nothing to show, quietly
    EXPECT_TRUE(a.Banners().empty());
    EXPECT_FALSE(sink->Contains(kBanner)) << "ad unit ids are masked in console lines";
    // Loading a banner that does not exist yet fails with -5603, the code also used for an empty
    // ad unit id. The load after CreateBanner succeeds.
    a.LoadBanner(kBanner);
    a.CreateBanner(kBanner, BannerPosition::BottomCenter);
    a.SetBannerBackgroundColor(kBanner, {255.0f, 255.0f, 255.0f, 255.0f});
    a.LoadBanner(kBanner);
    // Shown while still loading: the request is remembered, and two seconds later the banner is
    // both loaded and visible.
    a.ShowBanner(kBanner);
    queue->Advance(0.0);
    EXPECT_EQ(log, (std::vector<std::string>{"banner.loadFailed " + kBanner + " -5603"}));
    ASSERT_EQ(a.Banners().size(), 1u);
    EXPECT_FALSE(a.Banners()[0].loaded);
    queue->Advance(2.0);
    // A copy, so it does not depend on the provider's list.
    const BannerView view = a.Banners().at(0);
    EXPECT_TRUE(view.loaded && view.visible);
    EXPECT_EQ(view.position, BannerPosition::BottomCenter);
    EXPECT_EQ(view.color.a, 255.0f);
    a.DestroyBanner(kBanner);
    EXPECT_TRUE(a.Banners().empty());

    a.SetDataProcessingOptions({});
    EXPECT_TRUE(a.DataProcessingOptions().empty());
}

// The recorder notes calls as text and does no loading of its own: readiness changes when the test
// sets it and is cleared by a show. The key appears in the call list only as its length, while
// `sdkKey` keeps the value for comparison.
TEST(RecordingAdMediation, RecordsCallsHidesTheKeyAndUsesUpReadinessOnShow) {
    RecordingAdMediation ads;
    const std::string key(86, 'q');
    ads.SetSdkKey(Secret(key));
    ads.InitializeSdk();
    ads.SetDataProcessingOptions({});
    ads.LoadRewardedAd(kRewarded);
    EXPECT_FALSE(ads.IsRewardedAdReady(kRewarded));
    ads.SetReady(kRewarded, true);
    EXPECT_TRUE(ads.IsRewardedAdReady(kRewarded));
    ads.ShowRewardedAd(kRewarded);
    EXPECT_FALSE(ads.IsRewardedAdReady(kRewarded));
    ads.CreateBanner(kBanner, BannerPosition::BottomCenter);
    EXPECT_EQ(ads.calls, (std::vector<std::string>{
                             "SetSdkKey <set, 86 characters>", "InitializeSdk", "SetDataProcessingOptions 0",
                             "LoadRewardedAd " + kRewarded, "ShowRewardedAd " + kRewarded,
                             "CreateBanner " + kBanner + " bottom-centre"}));
    EXPECT_EQ(ads.sdkKey.Reveal(), key);
    // One entry that is itself empty: the call was made once, with no options.
    EXPECT_EQ(ads.dataProcessingOptions, (std::vector<std::vector<std::string>>{{}}));

    std::vector<std::string> log;
    Hook(ads, log);
    // Raised directly, without a queue, so the handler has already run when the log is checked on
    // the next line.
    ads.rewarded.rewardReceived.Raise(kRewarded, AdReward{"x", 1}, AdInfo{});
    EXPECT_EQ(log, (std::vector<std::string>{"rewarded.rewardReceived " + kRewarded + " x 1"}));
}

}  // namespace
}  // namespace fizz
