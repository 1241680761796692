// simulate's bot: it buys station upgrades through the controller's tap and the panel's buy
// button while the arrow shows, and stops where a player would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/fizzwright/Autoplay.h"
#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/widgets/Widgets.h"
#include "game/GameTypes.h"
#include "game/core/MoneyHandler.h"
#include "game/core/PlayStats.h"
#include "game/presentation/InGameUIHandler.h"
#include "game/progression/ButtonBaseClass.h"
#include "game/progression/UpgradeProcessable.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;

// One burger controller: 100, 150, 225 and 338 buy levels 2 to 5, the last.
json ShopScene(int money) {
    // The price grows by 1.5 per level from 100: 150, 225, then 337.5, which is charged as 338.
    // The raw string is closed and reopened around the wallet's starting amount. Panel and arrow
    // start inactive, so a test that finds either active knows something switched it on.
    return json::parse(R"({
      "assets": {"data": {"type": "UpgradeData", "fields": {
        "ContentName": "Burger Table", "baseRevenueAmount": 10, "basePirce": 100, "baseWorkTime": 4,
        "MaxLevel": 5, "TotalStarCount": 1, "StarPositions": [5],
        "priceMultiplierByStarCount": [1.5, 1.5], "revenueMultiplierByStarCount": [1, 1]}}},
      "objects": [
        {"id": "bus", "behaviours": [{"type": "EventManager"}]},
        {"id": "wallet", "behaviours": [{"type": "MoneyHandler", "fields": {"firstTimeMoneyAmount": )" +
                       std::to_string(money) + R"(}}]},
        {"id": "registry", "behaviours": [{"type": "ManagerHolder"}]},
        {"id": "ui", "behaviours": [{"type": "InputHandler"},
          {"type": "InGameUIHandler", "fields": {"uiTransform": "@panel", "buyButton": "@buy"}}],
         "children": [{"id": "panel", "active": false,
                       "children": [{"id": "buy", "behaviours": [{"type": "Button", "fields": {"onClick": [
                         {"target": "@ui/InGameUIHandler", "call": "BuyButton"}]}}]}]}]},
        {"id": "arrow", "active": false},
        {"id": "burger", "transform": {"position": [3, 0, 4]}, "behaviours": [{"type": "BurgerProcessorButton",
          "fields": {"typeOfDemand": "Burger", "arrowUpIcon": "@arrow", "upgData": "asset:data"}}]}
      ]
    })");
}

// Owns a runtime with the shop scene and a bot that plays it. Load must come before Play, Obj and
// Track, which all use the runtime. The bot is declared after the runtime and so is destroyed
// before it.
class AutoplayTest : public ::testing::Test {
protected:
    void Load(int money) {
        RuntimeOptions options;
        options.registerTypes = RegisterGameTypes;
        rt = std::make_unique<Runtime>(options);
        // A failed assertion here returns from Load only, not from the test that called it.
        ASSERT_TRUE(test::LoadScene(*rt, ShopScene(money), "shop", 1));
    }
    void Play(int frames) {
        for (int i = 0; i < frames; ++i) {
            // The game advances before the bot acts, so the bot's taps take effect from the state
            // this frame produced.
            rt->Frame(test::kFrameStep);
            bot.Frame(*rt);
        }
    }
    GameObject* Obj(const char* id) { return rt->activeScene()->FindByFileId(id); }
    // The lookup names the base class, yet finds the scene's BurgerProcessorButton.
    UpgradeProcessable& Track() { return *Obj("burger")->GetComponent<ButtonBaseClass>()->processableData; }

    std::unique_ptr<Runtime> rt;
    Autoplay bot;
};

// Four purchases cost 100 + 150 + 225 + 338 = 813, leaving 187 of the 1000. Level 5 is the
// MaxLevel, so the arrow must be hidden although money remains.
TEST_F(AutoplayTest, BuysWhileTheArrowShowsUpToTheLastLevel) {
    Load(1000);
    Play(600);
    EXPECT_EQ(Track().Level.get(), 5);
    EXPECT_EQ(MoneyHandler::Instance()->Money(), 1000 - 100 - 150 - 225 - 338);
    EXPECT_EQ(PlayStats::Current()->upgrades, 4);
    EXPECT_EQ(PlayStats::Current()->levels.at("BurgerProcessor"), 5);
    EXPECT_FALSE(Obj("arrow")->activeSelf());
}

TEST_F(AutoplayTest, TapsTheControllerAndPressesTheButtonWidget) {
    Load(1000);
    // A buy button that does nothing when pressed: the bot cannot buy around it.
    Button& buy = *Obj("buy")->GetComponent<Button>();
    // The button has two sources of actions: listeners added in code and the onClick list from the
    // scene, which calls BuyButton. Both are emptied so that a press only counts.
    buy.RemoveAllListeners();
    buy.onClick.clear();
    int presses = 0;
    buy.AddListener([&] { ++presses; });
    Play(120);
    // With no purchase made the bot may press again, so the exact number is left open.
    EXPECT_GE(presses, 1);
    EXPECT_EQ(Track().Level.get(), 1);
    EXPECT_EQ(MoneyHandler::Instance()->Money(), 1000);
    // The panel opened over the controller on its track, as a tap opens it.
    EXPECT_EQ(InGameUIHandler::Instance()->data.get(), &Track());
    EXPECT_EQ(Obj("panel")->transform().position(), Obj("burger")->transform().position());
}

// The wallet is one short of the first price, 100. The panel would be active had the bot tapped
// the controller, so its inactive state shows that no tap was made.
TEST_F(AutoplayTest, WithoutTheMoneyForTheNextLevelItTapsNothing) {
    Load(99);
    Play(300);
    EXPECT_FALSE(Obj("panel")->activeSelf());
    EXPECT_EQ(Track().Level.get(), 1);
    EXPECT_EQ(PlayStats::Current()->upgrades, 0);
}

}  // namespace
}  // namespace fizz
