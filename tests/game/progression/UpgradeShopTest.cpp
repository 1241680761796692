// The upgrade shop: the offers' texts and buttons, the purchase with money (in its order, once per
// offer however often it is pressed), by rewarded ad through the ad layer's recorders, the arrow
// scan, the purchases remembered per restaurant, and the flash opening.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/widgets/Widgets.h"
#include "game/core/EventManager.h"
#include "game/core/MoneyHandler.h"
#include "game/core/PlayStats.h"
#include "game/progression/UpgradePanel.h"
#include "game/progression/UpgradeParent.h"
#include "tests/game/services/AdTestScene.h"

namespace fizz {
namespace {

using nlohmann::json;
using test::kRewardedId;

json Offer(const std::string& id, int price, const std::string& action) {
    auto label = [&](const std::string& name) {
        return json{{"id", id + name}, {"behaviours", {{{"type", "Label"}}}}};
    };
    return {{"id", id},
            {"behaviours",
             {{{"type", "UpgradePanel"},
               {"fields",
                {{"buyButton", "@" + id + "Buy/Button"},
                 {"title", "@" + id + "Title/Label"},
                 {"description", "@" + id + "Text/Label"},
                 {"priceText", "@" + id + "Price/Label"},
                 {"icon", "@" + id + "Icon/Image"},
                 {"playerPrefky", id},
                 {"panelData",
                  {{"Title", "Quick Hands"},
                   {"Description", "Workers move faster"},
                   {"Price", price},
                   {"rendr", "icon_worker"},
                   {"buttonActions", {"asset:" + action}}}}}}}}},
            {"children",
             {label("Title"),
              label("Text"),
              label("Price"),
              {{"id", id + "Icon"}, {"behaviours", {{{"type", "Image"}}}}},
              {{"id", id + "Buy"}, {"behaviours", {{{"type", "Button"}}}}},
              {{"id", id + "Ad"},
               {"behaviours",
                {{{"type", "Button"},
                  {"fields", {{"onClick", {{{"target", "@" + id + "/UpgradePanel"}, {"call", "ShowRewarded"}}}}}}}}}}}}};
}

// Two offers (the cheaper second) on a closed shop screen, with the wallet, the shop's arrow and
// three tutorial steps, over the ad layer of the ad tests.
json UpgradeShopScene(int money, int priceA = 1500, int priceB = 400) {
    json scene = test::AdScene();
    scene["assets"] = {{"worker", {{"type", "UpgradeWorkerSpeed"}}}, {"customer", {{"type", "UpgradeCustomerSpeed"}}}};
    auto& objects = scene["objects"];
    objects.push_back({{"id", "wallet"},
                       {"behaviours", {{{"type", "MoneyHandler"}, {"fields", {{"firstTimeMoneyAmount", money}}}}}}});
    objects.push_back(json::parse(R"({"id": "tm", "behaviours": [{"type": "TutorialManager",
                                      "fields": {"tutorials": [{}, {}, {}]}}]})"));
    objects.push_back({{"id", "arrow"}, {"active", false}});
    objects.push_back({{"id", "screen"},
                       {"active", false},
                       {"children", {Offer("offerA", priceA, "worker"), Offer("offerB", priceB, "customer")}}});
    objects.push_back({{"id", "shop"},
                       {"behaviours",
                        {{{"type", "UpgradeParent"},
                          {"fields",
                           {{"panelz", {"@offerA/UpgradePanel", "@offerB/UpgradePanel"}},
                            {"uparrow", "@arrow"},
                            {"panelGo", "@screen"}}}}}}});
    return scene;
}

class UpgradeShopTest : public test::AdFixture {
protected:
    void LoadShop(const json& scene) {
        Load(scene);
        rt->Frame(test::kFrameStep);
        Subscribe();
    }
    // A new runtime on an empty store, for each case of a table.
    void Fresh() {
        rt.reset();
        prefs = std::make_shared<MemoryPrefsStore>();
        SetUp();
    }
    void Subscribe() {
        Bus().OnUpgradeWorkerSpeed.Subscribe(Handler<>::Make(this, 1, [this] { log.push_back("worker speed"); }));
        Bus().OnUpgradeCustomerSpeed.Subscribe(Handler<>::Make(this, 2, [this] { log.push_back("customer speed"); }));
        Bus().OnMoneyChanged.Subscribe(Handler<>::Make(this, 3, [this] {
            log.push_back(fmt::format("money {} arrow {}", Wallet().Money(), Arrow()));
        }));
    }
    GameObject* Obj(const std::string& id) { return rt->activeScene()->FindByFileId(id); }
    UpgradePanel& Offer(const std::string& id) { return *Obj(id)->GetComponent<UpgradePanel>(); }
    Button& Buy(const std::string& id) { return *Obj(id + "Buy")->GetComponent<Button>(); }
    Button& AdButton(const std::string& id) { return *Obj(id + "Ad")->GetComponent<Button>(); }
    std::string Text(const std::string& id) { return Obj(id)->GetComponent<Label>()->text; }
    UpgradeParent& Shop() { return *Obj("shop")->GetComponent<UpgradeParent>(); }
    MoneyHandler& Wallet() { return *MoneyHandler::Instance(); }
    bool Arrow() { return Obj("arrow")->activeSelf(); }
    void Open() {
        Shop().OpenUpgradeScreen();
        rt->Frame(test::kFrameStep);
    }

    std::vector<std::string> log;
};

TEST_F(UpgradeShopTest, AnOfferShowsItsContentAndTheScreenOpensWithAFlashFromNothing) {
    LoadShop(UpgradeShopScene(0));
    Shop().OpenUpgradeScreen();
    EXPECT_TRUE(Obj("screen")->activeSelf());
    EXPECT_EQ(Obj("screen")->transform().localScale(), glm::vec3(0.0f));
    EXPECT_EQ(Text("offerATitle"), "Quick Hands");
    EXPECT_EQ(Text("offerAText"), "Workers move faster");
    EXPECT_EQ(Text("offerAPrice"), "1.5K");
    EXPECT_EQ(Obj("offerAIcon")->GetComponent<Image>()->sprite, "icon_worker");
    test::RunFrames(*rt, 7);  // a little over 0.1 s
    EXPECT_EQ(Obj("screen")->transform().localScale(), glm::vec3(1.0f));
}

TEST_F(UpgradeShopTest, TheButtonAndTheArrowFollowTheWalletAgainstEachPrice) {
    struct Case {
        int money;
        bool buyA, buyB, arrow;
    } cases[] = {
        {399, false, false, false},
        {400, false, true, true},  // exactly the price
        {1499, false, true, true},
        {1500, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        Fresh();
        LoadShop(UpgradeShopScene(c.money));
        EXPECT_EQ(Arrow(), c.arrow);  // with the screen still closed
        Open();
        EXPECT_EQ(Buy("offerA").interactable, c.buyA);
        EXPECT_EQ(Buy("offerB").interactable, c.buyB);
    }
}

TEST_F(UpgradeShopTest, AnAffordableOfferAsksForTheShopsFirstTutorialStepAndItsButtonForTheSecond) {
    prefs->SetInt("TutorialProgress1", 0);  // step 0 already shown
    LoadShop(UpgradeShopScene(400));
    test::RunFrames(*rt, 10);
    EXPECT_EQ(prefs->GetInt("TutorialProgress1", -1), 1);
    Shop().CallTutorial();
    test::RunFrames(*rt, 10);
    EXPECT_EQ(prefs->GetInt("TutorialProgress1", -1), 2);
}

TEST_F(UpgradeShopTest, BuyingWithMoneyRunsTheActionsPaysHidesAndRemembersOnceHoweverOftenPressed) {
    LoadShop(UpgradeShopScene(2000));
    Open();
    log.clear();
    EXPECT_TRUE(Buy("offerA").Press());
    EXPECT_FALSE(Buy("offerA").Press());  // the same frame: the offer is gone
    Offer("offerA").Action();             // and a second binding of the same button
    // The arrow is scanned inside the payment, while the bought offer still counts: 500 covers offer B.
    EXPECT_EQ(log, (std::vector<std::string>{"worker speed", "money 500 arrow true"}));
    EXPECT_FALSE(Obj("offerA")->activeSelf());
    EXPECT_EQ(prefs->GetInt("offerA1"), 1);
    EXPECT_EQ(PlayStats::Current()->shopBought, 1);
}

TEST_F(UpgradeShopTest, AfterAPurchaseTheArrowGoesAtOnceOnlyWhenNoOfferIsLeftInReach) {
    struct Case {
        int money, priceA;
        bool arrowAfter;
    } cases[] = {
        {500, 500, false},  // nothing left: off at once
        {1000, 500, true},  // 500 left still covers the offer just bought, so the scan keeps it on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        Fresh();
        LoadShop(UpgradeShopScene(c.money, c.priceA, 900));
        Open();
        Buy("offerA").Press();
        EXPECT_EQ(Arrow(), c.arrowAfter);
    }
}

TEST_F(UpgradeShopTest, AnOfferBoughtByAnAdIsHiddenAndRememberedAndTheWalletKeepsItsMoney) {
    LoadShop(UpgradeShopScene(100));
    Open();
    Ads().SetReady(kRewardedId, true);
    log.clear();
    EXPECT_TRUE(AdButton("offerB").Press());
    services->Ads().rewarded.rewardReceived.Raise(kRewardedId, AdReward{}, Info(kRewardedId));
    EXPECT_EQ(log, std::vector<std::string>{"customer speed"});
    EXPECT_FALSE(Obj("offerB")->activeSelf());
    EXPECT_EQ(prefs->GetInt("offerB1"), 1);
    EXPECT_EQ(Wallet().Money(), 100);
    // The ad layer keeps a callback when a later request found no ad ready; it runs again at the
    // next reward of the placement, and must not grant the offer twice.
    Ads().SetReady(kRewardedId, false);
    Offer("offerA").ShowRewarded();
    services->Ads().rewarded.rewardReceived.Raise(kRewardedId, AdReward{}, Info(kRewardedId));
    EXPECT_EQ(log, std::vector<std::string>{"customer speed"});
}

TEST_F(UpgradeShopTest, WithoutANetworkTheAdButtonShowsTheNoticeAndTheOfferStays) {
    LoadShop(UpgradeShopScene(100));
    Open();
    Ads().SetReady(kRewardedId, true);
    Network().reachability = NetworkReachability::NotReachable;
    AdButton("offerB").Press();
    EXPECT_TRUE(Obj("notice")->activeSelf());
    EXPECT_TRUE(Obj("offerB")->activeSelf());
    EXPECT_EQ(Calls("ShowRewardedAd"), 0);
}

TEST_F(UpgradeShopTest, AfterARestartBoughtOffersStayHiddenAndTheArrowCountsOnlyTheOthers) {
    LoadShop(UpgradeShopScene(2000, 1500, 400));
    Open();
    Buy("offerB").Press();  // 1600 left
    EXPECT_TRUE(Arrow());
    // The same restaurant again: offer B hidden; 1600 covers offer A.
    LoadShop(UpgradeShopScene(0, 1500, 400));
    EXPECT_FALSE(Obj("offerB")->activeSelf());
    EXPECT_TRUE(Arrow());
    Open();
    Buy("offerA").Press();
    EXPECT_FALSE(Arrow());
    // Another restaurant keeps its own purchases.
    Load(UpgradeShopScene(2000, 1500, 400), 2);
    EXPECT_TRUE(Obj("offerA")->activeSelf());
    EXPECT_TRUE(Obj("offerB")->activeSelf());
}

}  // namespace
}  // namespace fizz
