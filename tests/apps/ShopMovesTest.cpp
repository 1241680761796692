// simulate's shop and boost moves: the bot buys the offer the wallet covers through its button,
// takes each boost's free use once, and asks for ads through the features' own buttons.
#include <gtest/gtest.h>

#include <string>

#include "apps/fizzwright/bot/ShopMoves.h"
#include "game/boosts/TimedRWBaseClass.h"
#include "game/core/PlayStats.h"
#include "tests/game/services/AdTestScene.h"

namespace fizz {
namespace {

using nlohmann::json;

json Button(const std::string& id, const std::string& target, const std::string& call) {
    json b = {{"type", "Button"}};
    if (!target.empty()) b["fields"] = {{"onClick", {{{"target", target}, {"call", call}}}}};
    return {{"id", id}, {"behaviours", {b}}};
}

json Offer(const std::string& id, int price) {
    return {{"id", id},
            {"behaviours",
             {{{"type", "UpgradePanel"},
               {"fields", {{"buyButton", "@" + id + "Buy/Button"}, {"playerPrefky", id}, {"panelData", {{"Price", price}}}}}}}},
            {"children", {Button(id + "Buy", "", ""), Button(id + "Ad", "@" + id + "/UpgradePanel", "ShowRewarded")}}};
}

json Boost(const std::string& type, const std::string& id) {
    return {{"id", id},
            {"behaviours",
             {{{"type", type},
               {"fields", {{"adButton", "@" + id + "Ad/Button"}, {"freeButton", "@" + id + "Free/Button"}, {"firstFree", true}}}}}},
            {"children",
             {Button(id + "Ad", "@" + id + "/" + type, "OnAdButtonClicked"),
              Button(id + "Free", "@" + id + "/" + type, "OnFreeButtonClicked")}}};
}

json BotScene() {
    json scene = test::AdScene();
    auto& objects = scene["objects"];
    objects.push_back({{"id", "wallet"}, {"behaviours", {{{"type", "MoneyHandler"}, {"fields", {{"firstTimeMoneyAmount", 500}}}}}}});
    objects.push_back({{"id", "arrow"}, {"active", false}});
    objects.push_back({{"id", "screen"}, {"active", false}, {"children", {Offer("cheap", 300), Offer("dear", 9000)}}});
    objects.push_back({{"id", "shop"},
                       {"behaviours",
                        {{{"type", "UpgradeParent"},
                          {"fields", {{"panelz", {"@cheap/UpgradePanel", "@dear/UpgradePanel"}}, {"uparrow", "@arrow"}, {"panelGo", "@screen"}}}}}}});
    objects.push_back(Boost("DoubledTimeRW", "speed"));
    objects.push_back(Boost("DoubleIncomeRW", "income"));
    objects.push_back(json::parse(R"({"id": "rich", "active": false,
        "behaviours": [{"type": "MonetizationObject", "fields": {"panel": "@offer"}}]})"));
    objects.push_back({{"id", "offer"}, {"active", false}, {"children", {Button("watch", "@manager/MonetizationManager", "WatchAdd")}}});
    objects.push_back(json::parse(R"({"id": "manager", "behaviours": [{"type": "MonetizationManager",
        "fields": {"richManOBJ": "@rich", "rwpanel": "@offer"}}]})"));
    return scene;
}

class ShopMovesTest : public test::AdFixture {
protected:
    void Play(int frames) {
        for (int i = 0; i < frames; ++i) {
            rt->Frame(test::kFrameStep);
            moves.Frame(*rt);
        }
    }
    GameObject* Obj(const std::string& id) { return rt->activeScene()->FindByFileId(id); }
    TimedRWBaseClass& Boost(const std::string& id) { return *Obj(id)->GetComponent<TimedRWBaseClass>(); }
    // The shown ad closed before its reward, and the next one loaded.
    void CloseAndReload() {
        services->Ads().rewarded.hidden.Raise(test::kRewardedId, Info(test::kRewardedId));
        Ads().SetReady(test::kRewardedId, true);
    }

    ShopMoves moves;
};

TEST_F(ShopMovesTest, BuysTheOfferInReachThroughItsButtonAndTakesEachFreeBoostOnce) {
    Load(BotScene());
    Play(120);
    EXPECT_FALSE(Obj("cheap")->activeSelf());
    EXPECT_TRUE(Obj("dear")->activeSelf());
    EXPECT_EQ(PlayStats::Current()->shopBought, 1);
    EXPECT_FALSE(Obj("screen")->activeSelf());  // closed again
    EXPECT_TRUE(Boost("speed").IsRunning());
    EXPECT_TRUE(Boost("income").IsRunning());
    EXPECT_EQ(Calls("ShowRewardedAd"), 0);  // without the ad bot, never an ad
}

// The bot looks the boosts up once a scene comes in: one hidden then shown is still taken, and
// after a reload (a new scene, perhaps at the old one's address) the new scene's boosts are.
TEST_F(ShopMovesTest, FindsTheBoostsOfEachSceneThatComesInShownOrHiddenAtFirst) {
    json scene = BotScene();
    for (json& o : scene["objects"])
        if (o["id"] == "speed") o["active"] = false;
    Load(scene);
    Play(60);
    EXPECT_FALSE(Boost("speed").IsRunning());
    EXPECT_TRUE(Boost("income").IsRunning());
    Obj("speed")->SetActive(true);
    Play(60);
    EXPECT_TRUE(Boost("speed").IsRunning());

    prefs->DeleteKey(Boost("speed").firstTimeTag());
    prefs->DeleteKey(Boost("income").firstTimeTag());
    Load(BotScene());
    Play(60);
    EXPECT_TRUE(Boost("speed").IsRunning());
    EXPECT_TRUE(Boost("income").IsRunning());
}

TEST_F(ShopMovesTest, AsksForTheVisitorFirstThenAnIdleBoostThenAnOfferOutOfReach) {
    prefs->SetInt("FirstTimeDoubleTime", 1);  // double speed has had its free use; income not yet
    Load(BotScene());
    rt->Frame(test::kFrameStep);
    Ads().SetReady(test::kRewardedId, true);
    Obj("rich")->SetActive(true);
    EXPECT_TRUE(ShopMoves::VisitorWaiting(*rt));
    EXPECT_TRUE(ShopMoves::AskForVisitor(*rt));
    EXPECT_TRUE(Obj("offer")->activeSelf());  // the tap opened it
    EXPECT_EQ(Max().currentreward, "RichManRWTag");
    CloseAndReload();
    Obj("rich")->SetActive(false);
    EXPECT_FALSE(ShopMoves::AskForVisitor(*rt));
    EXPECT_TRUE(ShopMoves::AskForBoostOrOffer(*rt));
    EXPECT_EQ(Max().currentreward, "TimeFasterRW");
    CloseAndReload();
    Boost("speed").SliderWork(60);  // running now; income offers only its free button
    EXPECT_TRUE(ShopMoves::AskForBoostOrOffer(*rt));
    EXPECT_EQ(Max().currentreward, "UpgradePanelRW");
    EXPECT_FALSE(Obj("screen")->activeSelf());
}

}  // namespace
}  // namespace fizz
