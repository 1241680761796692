// The bot's unlock moves: the opening panel's button, then boxes and affordable ground markers,
// the cheaper thing first, each through the widget or tap a player uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "apps/fizzwright/bot/UnlockMoves.h"
#include "engine/core/Runtime.h"
#include "game/GameTypes.h"
#include "game/core/MoneyHandler.h"
#include "game/progression/UnlockerBaseClass.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;
// Passed as the cheapest upgrade's price when there is none. As the largest int64_t it is above
// either marker's price, so only the wallet decides whether a marker is bought.
constexpr int64_t kNoUpgrade = INT64_MAX;

// The opening offers marker1 (100), which offers a box and marker2 (300).
json UnlockScene(int money) {
    // Unlocks form a chain through toUnlockUnlockers: open leads to marker1, and marker1 to both
    // box and marker2. Only the opening is reachable at first, so a test must get through it
    // before a marker's price matters.
    json scene = json::parse(R"({"objects": [
        {"id": "bus", "behaviours": [{"type": "EventManager"}]},
        {"id": "wallet", "behaviours": [{"type": "MoneyHandler"}]},
        {"id": "ui", "behaviours": [{"type": "InputHandler"}, {"type": "InGameUIHandler", "fields":
          {"uiUnlockerTransform": "@unlockPanel", "priceUnlock": "@priceU", "buttonUnlock": "@buyU"}}],
         "children": [{"id": "unlockPanel", "active": false, "children": [
           {"id": "priceU", "behaviours": [{"type": "Label"}]},
           {"id": "buyU", "behaviours": [{"type": "Button"}]}]}]},
        {"id": "handler", "behaviours": [{"type": "UnlockerHandler", "fields": {"firstUnlocker": "@open"}}]},
        {"id": "open", "behaviours": [{"type": "UIUnlocker", "fields": {"prefKey": "BotOpen",
          "uiPanel": "@openPanel", "toUnlockUnlockers": ["@marker1"]}}],
         "children": [{"id": "openPanel", "active": false, "children": [{"id": "openButton", "behaviours": [
           {"type": "Button", "fields": {"onClick": [{"target": "@open/UIUnlocker", "call": "Unlock"}]}}]}]}]},
        {"id": "marker1", "behaviours": [{"type": "GroundUnlocker", "fields": {"prefKey": "BotMarker1",
          "price": 100, "toUnlockUnlockers": ["@box", "@marker2"]}}]},
        {"id": "marker2", "behaviours": [{"type": "GroundUnlocker", "fields": {"prefKey": "BotMarker2", "price": 300}}]},
        {"id": "box", "behaviours": [{"type": "BoxUnlocker", "fields": {"prefKey": "BotBox"}}]}
    ]})");
    // Found by position: index 1 is the wallet and its behaviour 0 the MoneyHandler. An object put
    // before the wallet in the list would receive the money instead, so keep the order or change
    // the index.
    scene["objects"][1]["behaviours"][0]["fields"] = {{"firstTimeMoneyAmount", money}};
    return scene;
}

class UnlockMovesTest : public ::testing::Test {
protected:
    // Replaces the runtime of an earlier call, so a test can start afresh for each of its cases.
    // The moves member is not reset and carries over.
    void Start(int money) {
        RuntimeOptions options;
        options.registerTypes = RegisterGameTypes;
        rt = std::make_unique<Runtime>(options);
        ASSERT_TRUE(test::LoadScene(*rt, UnlockScene(money), "unlocks", 1));
        // The scene runs one frame before the first bot step, since the opening panel is inactive
        // in the JSON.
        rt->Frame(test::kFrameStep);
    }
    // One bot step, then a frame; whether it moved.
    bool Step(int64_t cheapestUpgrade = kNoUpgrade) {
        // The result is taken before the frame runs, and the frame then lets the move take effect,
        // so State and Money can be read straight after a Step.
        const bool moved = moves.Step(*rt, cheapestUpgrade);
        rt->Frame(test::kFrameStep);
        return moved;
    }
    // Looks the component up by its base class, so one helper serves the UI, ground and box
    // unlockers alike. The id must name an object that has one, as nothing here checks for null.
    int State(const char* id) {
        return rt->activeScene()->FindByFileId(id)->GetComponent<UnlockerBaseClass>()->State();
    }
    int64_t Money() { return MoneyHandler::Instance()->Money(); }

    std::unique_ptr<Runtime> rt;
    UnlockMoves moves;
};

// The wallet goes from 500 to 400 with marker1, stays there for the free box and ends at 100 after
// marker2 at 300.
TEST_F(UnlockMovesTest, OpensTheRestaurantTapsTheBoxAndBuysMarkersCheapestFirst) {
    Start(500);
    ASSERT_TRUE(Step());  // the opening panel's button
    EXPECT_EQ(State("open"), 1);
    ASSERT_TRUE(Step());  // a tap on marker1 opens the unlock panel ...
    EXPECT_EQ(State("marker1"), 0);
    ASSERT_TRUE(Step());  // ... whose button buys it
    EXPECT_EQ(State("marker1"), 1);
    EXPECT_EQ(Money(), 400);
    ASSERT_TRUE(Step());  // the free box before the dearer marker
    EXPECT_EQ(State("box"), 1);
    // Like marker1, marker2 takes two steps: a tap to open the panel, then its button.
    ASSERT_TRUE(Step());
    ASSERT_TRUE(Step());
    EXPECT_EQ(State("marker2"), 1);
    EXPECT_EQ(Money(), 100);
    EXPECT_FALSE(Step()) << "nothing left to unlock";
}

TEST_F(UnlockMovesTest, AMarkerWaitsWhileItIsUnaffordableOrAnUpgradeIsCheaper) {
    struct Case {
        const char* name;
        int money;
        int64_t cheapestUpgrade;
        bool buys;
    };
    // Each row sits at an edge of the rule for marker1 at 100: 100 in hand is enough and 99 is
    // not, an upgrade at 50 goes first even with 150 in hand, and a tie at 100 goes to the marker.
    for (const Case& c : {Case{"affordable, no upgrade", 100, kNoUpgrade, true},
                          Case{"one short", 99, kNoUpgrade, false},
                          Case{"an upgrade at 50 first", 150, 50, false},
                          Case{"an upgrade at the same price: the marker", 150, 100, true}}) {
        SCOPED_TRACE(c.name);
        Start(c.money);
        ASSERT_TRUE(Step());  // the opening
        // This step only taps the marker; money moves on the next one. With 150 in hand and a
        // purchase, 50 is left.
        EXPECT_EQ(Step(c.cheapestUpgrade), c.buys);
        if (c.buys) Step(c.cheapestUpgrade);
        EXPECT_EQ(State("marker1"), c.buys ? 1 : 0);
        EXPECT_EQ(Money(), c.money - (c.buys ? 100 : 0));
    }
}

}  // namespace
}  // namespace fizz
