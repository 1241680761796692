// The rich visitor: the gift from the current upgrade prices and its floor, the visit every 50
// seconds of game time with its stay of 20 real seconds, the tap that opens the offer, the reward
// through the ad layer's recorders with its delayed credit, and the coin fly's draws.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/widgets/Widgets.h"
#include "game/boosts/MonetizationManager.h"
#include "game/boosts/MonetizationObject.h"
#include "game/core/MoneyHandler.h"
#include "game/core/PlayStats.h"
#include "game/simulation/ScenePositionHandler.h"
#include "tests/game/services/AdTestScene.h"

namespace fizz {
namespace {

using nlohmann::json;
using test::kRewardedId;

// Controllers of different kinds: each kind saves its own track.
json Controller(const std::string& id, size_t kind) {
    // The index picks from both lists together, so it must stay below three, which limits
    // RichScene to three prices. The asset name is the controller's id, under which RichScene
    // stores the track data.
    const char* types[] = {"BurgerProcessorButton", "FriesProcessorButton", "CokeProcessor"};
    const char* kinds[] = {"Burger", "Fries", "Cola"};
    return {{"id", id},
            {"behaviours",
             {{{"type", types[kind]}, {"fields", {{"typeOfDemand", kinds[kind]}, {"upgData", "asset:" + id}}}}}}};
}

// The price is the one value that varies, so differences between the gifts come from it alone.
json TrackData(int price) {
    return {{"type", "UpgradeData"},
            {"fields",
             {{"ContentName", "Table"},
              {"baseRevenueAmount", 10},
              {"basePirce", price},
              {"baseWorkTime", 4},
              {"baseCustomerWorkTime", 3},
              {"MaxLevel", 5},
              {"TotalStarCount", 1},
              {"StarPositions", {5}},
              {"priceMultiplierByStarCount", {1.5, 1.5}},
              {"revenueMultiplierByStarCount", {2, 2}}}}};
}

// The visitor, its offer panel, two coins and the wallet icon; `prices` are the upgrade
// controllers' prices.
json RichScene(const std::vector<int>& prices = {}) {
    json scene = test::AdScene();
    // This reference stays valid when the "assets" key is added below, because nlohmann::json
    // keeps an object's members in a std::map, whose elements do not move.
    auto& objects = scene["objects"];
    scene["assets"] = json::object();
    objects.push_back({{"id", "wallet"}, {"behaviours", {{{"type", "MoneyHandler"}}}}});
    objects.push_back({{"id", "registry"}, {"behaviours", {{{"type", "ManagerHolder"}}}}});
    for (size_t i = 0; i < prices.size(); ++i) {
        const std::string id = "ctl" + std::to_string(i);
        scene["assets"][id] = TrackData(prices[i]);
        objects.push_back(Controller(id, i));
    }
    // The one anchor in the scene; the tests expect the visitor at exactly (3, 0, 2).
    objects.push_back(json::parse(R"({"id": "spot", "transform": {"position": [3, 0, 2]}})"));
    objects.push_back({{"id", "anchors"},
                       {"behaviours", {{{"type", "ScenePositionHandler"}, {"fields", {{"monetizationObjPositions", {"@spot"}}}}}}}});
    // Starts inactive, and Visiting reads this flag to tell whether the visitor is there.
    objects.push_back({{"id", "rich"},
                       {"active", false},
                       {"behaviours", {{{"type", "MonetizationObject"}, {"fields", {{"panel", "@offer"}}}}}}});
    // The watch button lies inside the inactive offer, so it takes no press until a tap has opened
    // the panel. Its binding names the manager, which is added further down the list.
    objects.push_back(json::parse(R"({"id": "offer", "active": false, "children": [
        {"id": "amount", "behaviours": [{"type": "Label"}]},
        {"id": "watch", "behaviours": [{"type": "Button", "fields": {"onClick": [{"target": "@manager/MonetizationManager", "call": "WatchAdd"}]}}]}]})"));
    objects.push_back(json::parse(R"({"id": "coin0", "active": false})"));
    objects.push_back(json::parse(R"({"id": "coin1", "active": false})"));
    objects.push_back(json::parse(R"({"id": "icon", "transform": {"position": [10, 20, 0]}})"));
    // rwpanel is the same offer panel the visitor opens, so the manager can close what the visitor
    // opened.
    objects.push_back(json::parse(R"({"id": "manager", "behaviours": [{"type": "MonetizationManager", "fields": {
        "richManOBJ": "@rich", "moneyText": "@amount/Label", "coins": ["@coin0", "@coin1"],
        "coinIconTransform": "@icon", "rwpanel": "@offer"}}]})"));
    return scene;
}

class RichVisitorTest : public test::AdFixture {
protected:
    // Runs one frame after the load, so the tests begin with the scene already started.
    void LoadRich(const std::vector<int>& prices = {}) {
        Load(RichScene(prices));
        rt->Frame(test::kFrameStep);
    }
    // Starts over between the cases of one test: the Runtime goes first, then the store is
    // replaced by an empty one, and SetUp is called by hand because gtest calls it just once per
    // test.
    void Fresh() {
        rt.reset();
        prefs = std::make_shared<MemoryPrefsStore>();
        SetUp();
    }
    GameObject* Obj(const std::string& id) { return rt->activeScene()->FindByFileId(id); }
    // Dereferences the instance, so a scene must have been loaded with LoadRich first.
    MonetizationManager& Manager() { return *MonetizationManager::Instance(); }
    bool Visiting() { return Obj("rich")->activeSelf(); }
    int64_t Money() { return MoneyHandler::Instance()->Money(); }
    // Frames until the visitor shows; the seconds of real time that took.
    float UntilVisit() {
        int frames = 0;
        // Capped at 7200 frames, or 120 s, so a visitor that never comes makes the time check fail
        // instead of hanging the test. UntilGone has the same limit.
        while (!Visiting() && frames < 60 * 120) {
            rt->Frame(test::kFrameStep);
            ++frames;
        }
        return frames * test::kFrameStep;
    }
    float UntilGone() {
        int frames = 0;
        while (Visiting() && frames < 60 * 120) {
            rt->Frame(test::kFrameStep);
            ++frames;
        }
        return frames * test::kFrameStep;
    }
    // Raises the ad events by hand in the order of a watched ad: first the reward, then the ad
    // being hidden.
    void CompleteRewarded() {
        services->Ads().rewarded.rewardReceived.Raise(kRewardedId, AdReward{}, Info(kRewardedId));
        services->Ads().rewarded.hidden.Raise(kRewardedId, Info(kRewardedId));
    }
};

TEST_F(RichVisitorTest, TheGiftIsThreeTimesTheUpgradePricesAndNeverBelow124) {
    // Worked out: (60 + 40) * 3 = 300 and (1000 + 500) * 3 = 4500, which is shown shortened as
    // 4.5K. With no controllers the sum is 0 and the floor of 124 applies.
    struct Case {
        std::vector<int> prices;
        float gift;
        const char* text;
    } cases[] = {
        {{}, 124.0f, "124"},
        {{60, 40}, 300.0f, "300"},
        {{41}, 124.0f, "124"},  // 123 is below the floor
        {{1000, 500}, 4500.0f, "4.5K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gift);
        Fresh();
        LoadRich(c.prices);
        // Called directly, so the amount is checked without waiting for a visit.
        Manager().ComputeGift();
        EXPECT_EQ(Manager().moneyAmount, c.gift);
        EXPECT_EQ(Obj("amount")->GetComponent<Label>()->text, c.text);
    }
}

TEST_F(RichVisitorTest, AVisitorComesEvery50GameSecondsAndStays20RealSecondsAtTheAnchor) {
    struct Case {
        // The wait runs on game time, so at 1.5 times the speed 50 s pass in 50 / 1.5 = 33.33 real
        // seconds. The stay runs on real time and is 20 s in both cases.
        float timeScale, comesAfter;
    } cases[] = {{1.0f, 50.0f}, {1.5f, 33.33f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeScale);
        Fresh();
        LoadRich();
        rt->time().SetTimeScale(c.timeScale);
        // The tolerance of 0.05 s is three frames.
        EXPECT_NEAR(UntilVisit(), c.comesAfter, 0.05f);
        EXPECT_EQ(Obj("rich")->transform().position(), glm::vec3(3, 0, 2));
        EXPECT_EQ(PlayStats::Current()->richVisits, 1);
        EXPECT_NEAR(UntilGone(), 20.0f, 0.05f);
        // The visitor's entry is removed when it leaves, which frees the anchor.
        EXPECT_EQ(ScenePositionHandler::Instance()->monetizationObjDict.Count(), 0);
    }
}

TEST_F(RichVisitorTest, ATapOpensTheOfferAndAWatchedAdCreditsTheGiftThreeTenthsOfASecondLater) {
    // A single price of 100 makes the gift 300, above the floor, which is the amount credited
    // below.
    LoadRich({100});
    UntilVisit();
    Obj("rich")->GetComponent<MonetizationObject>()->OnClick();
    ASSERT_TRUE(Obj("offer")->activeSelf());
    // Made ready before the press, as the button starts the ad only when one is ready.
    Ads().SetReady(kRewardedId, true);
    EXPECT_TRUE(Obj("watch")->GetComponent<Button>()->Press());
    CompleteRewarded();
    // The panel and the visitor go as soon as the ad ends; just the money waits.
    EXPECT_FALSE(Obj("offer")->activeSelf());
    EXPECT_FALSE(Visiting());
    EXPECT_EQ(ScenePositionHandler::Instance()->monetizationObjDict.Count(), 0);
    const int64_t before = Money();
    test::RunFrames(*rt, 17);  // 0.283 s
    EXPECT_EQ(Money(), before);
    // Two more frames bring the time to 19 / 60 = 0.317 s, past the delay of 0.3 s.
    test::RunFrames(*rt, 2);
    EXPECT_EQ(Money(), before + 300);
    EXPECT_EQ(PlayStats::Current()->richGifts, 1);
    // The anchor is free again for the next visitor.
    EXPECT_NEAR(UntilVisit(), 50.0f - 0.35f, 0.05f);
    EXPECT_EQ(Obj("rich")->transform().position(), glm::vec3(3, 0, 2));
}

TEST_F(RichVisitorTest, WithNoAdReadyTheWatchButtonDoesNothingAndTheVisitorLeaves) {
    LoadRich();
    UntilVisit();
    Obj("rich")->GetComponent<MonetizationObject>()->OnClick();
    // No ad was made ready, so the press must change nothing: the offer stays open.
    Obj("watch")->GetComponent<Button>()->Press();
    EXPECT_TRUE(Obj("offer")->activeSelf());
    EXPECT_FALSE(Obj("notice")->activeSelf());  // no check, so no notice
    // No frame has run since the visitor appeared, so its full stay is still ahead; neither the
    // tap nor the press cuts it short.
    EXPECT_NEAR(UntilGone(), 20.0f, 0.05f);
    EXPECT_TRUE(Obj("offer")->activeSelf());  // a panel left open stays usable
}

TEST_F(RichVisitorTest, TheCoinsFlyFromAroundTheCentreWithTheirDrawsInOrder) {
    LoadRich();
    // The same seed replays the draws: per coin x, y, then the flight's duration and delay.
    Random replay(0);
    Random& live = rt->random();
    // The copy replaces the state from the seed of 0 and must be taken before the event, while
    // both generators stand at the same point.
    replay = live;
    Bus().GoldManWatched();
    for (const char* id : {"coin0", "coin1"}) {
        SCOPED_TRACE(id);
        const float x = replay.Range(-100.0f, 100.0f);
        const float y = replay.Range(-100.0f, 100.0f);
        // The results are not needed, but the two draws must be made so that the second coin's x
        // and y come from the right place in the sequence.
        replay.Range(0.3f, 0.4f);
        replay.Range(0.4f, 0.7f);
        EXPECT_TRUE(Obj(id)->activeSelf());
        // Checked before any frame runs: the coins are placed during the event itself, at scale
        // zero.
        EXPECT_EQ(Obj(id)->transform().position(), glm::vec3(x, y, 0.0f));
        EXPECT_EQ(Obj(id)->transform().localScale(), glm::vec3(0.0f));
    }
    // The longest delay of 0.7 s and flight of 0.4 s make 1.1 s, or 66 frames, plus two to spare.
    // The product comes before the division on purpose, since 11 / 10 in integers would be 1.
    test::RunFrames(*rt, 60 * 11 / 10 + 2);  // past the longest delay and flight
    for (const char* id : {"coin0", "coin1"}) {
        EXPECT_FALSE(Obj(id)->activeSelf()) << id;
        // The coin ends exactly on the icon's position from the scene and is switched off there.
        EXPECT_EQ(Obj(id)->transform().position(), glm::vec3(10, 20, 0)) << id;
    }
}

}  // namespace
}  // namespace fizz
